#include "standalone/OstrelStandaloneApp.h"

OstrelStandaloneApp::OstrelStandaloneApp()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #endif
    properties.setStorageParameters (options);
}

const juce::String OstrelStandaloneApp::getApplicationName() { return JucePlugin_Name; }
const juce::String OstrelStandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }
bool OstrelStandaloneApp::moreThanOneInstanceAllowed() { return true; }
void OstrelStandaloneApp::anotherInstanceStarted (const juce::String&) {}

void OstrelStandaloneApp::initialise (const juce::String&)
{
    window = std::make_unique<OstrelStandaloneWindow> (getApplicationName(), *properties.getUserSettings());
    window->setVisible (true);
}

void OstrelStandaloneApp::shutdown()
{
    window = nullptr;
    properties.saveIfNeeded();
}

void OstrelStandaloneApp::systemRequestedQuit()
{
    if (window != nullptr)
        window->pluginHolder->savePluginState();

    // A dialog still open (the audio settings, a file chooser) is closed first; its owner must
    // not outlive the window.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

JUCE_CREATE_APPLICATION_DEFINE (OstrelStandaloneApp)
