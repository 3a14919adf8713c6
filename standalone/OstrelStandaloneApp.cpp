#include "standalone/OstrelStandaloneApp.h"

#include "standalone/SettingsFile.h"

#include <dlfcn.h>
#include <iostream>

namespace
{
constexpr const char* programName = "ostrel";

constexpr const char* usage =
    "Usage: ostrel [-h | --help | --version]\n"
    "\n"
    "The Standalone application of the Ostrel analyser: a real-time fractional-octave\n"
    "spectrum analyser of the audio input chosen under Options > Audio Settings (ALSA\n"
    "or JACK). It opens a window, so it needs an X display. Its settings are kept in\n"
    "~/.config/Ostrel.settings.\n"
    "\n"
    "  -h, --help  show this help and exit\n"
    "  --version   show the version and exit\n";

/** Keeps libjack from writing to standard error, as the framework keeps ALSA quiet: where no
    JACK server runs, the device scan at every start would make libjack report four lines of
    failed connection attempts there. The framework opens the same library when it scans for
    JACK devices, so the handle stays open for the whole run. */
void quietenJack()
{
    using Report = void (*) (const char*);
    using SetReport = void (*) (Report);

    if (auto* jack = dlopen ("libjack.so.0", RTLD_LAZY))
        for (const auto* setter : { "jack_set_error_function", "jack_set_info_function" })
            if (const auto set = reinterpret_cast<SetReport> (dlsym (jack, setter)))
                set ([] (const char*) {});
}

/** Where the settings are kept: the framework's place for them, ~/.config/Ostrel.settings. */
juce::File settingsPath()
{
    juce::PropertiesFile::Options options;
    options.applicationName = JucePlugin_Name;
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
   #if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
   #endif
    return options.getDefaultFile();
}
} // namespace

OstrelStandaloneApp::OstrelStandaloneApp() : settings (std::make_unique<SettingsFile> (settingsPath()))
{
    settings->onSaveFailed = [] (const juce::String& reason) {
        std::cerr << programName << ": the settings cannot be saved: " << reason << std::endl;
    };
}

OstrelStandaloneApp::~OstrelStandaloneApp() = default;

const juce::String OstrelStandaloneApp::getApplicationName() { return JucePlugin_Name; }
const juce::String OstrelStandaloneApp::getApplicationVersion() { return JucePlugin_VersionString; }
bool OstrelStandaloneApp::moreThanOneInstanceAllowed() { return true; }
void OstrelStandaloneApp::anotherInstanceStarted (const juce::String&) {}

void OstrelStandaloneApp::initialise (const juce::String&)
{
    const auto arguments = getCommandLineParameterArray();

    if (arguments.contains ("--help") || arguments.contains ("-h"))
    {
        std::cout << usage << std::flush;
        return quitEarly (0);
    }

    if (arguments.contains ("--version"))
    {
        std::cout << programName << ' ' << getApplicationVersion() << std::endl;
        return quitEarly (0);
    }

    if (! arguments.isEmpty())
    {
        std::cerr << programName << ": unknown argument '" << arguments[0] << "' (see ostrel --help)" << std::endl;
        return quitEarly (2);
    }

    // The framework's window would dereference the missing display and crash.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << programName << ": no display to open the window on (DISPLAY is not set, or its X server cannot be reached)" << std::endl;
        return quitEarly (1);
    }

    quietenJack();
    window = std::make_unique<OstrelStandaloneWindow> (getApplicationName(), openSettings());
    window->setVisible (true);
}

juce::PropertySet& OstrelStandaloneApp::openSettings()
{
    const auto damage = settings->load();

    if (damage.isEmpty())
        return *settings;

    const auto file = settings->getFile();
    std::cerr << programName << ": the settings file " << file.getFullPathName() << " cannot be used (" << damage << ")";

    if (const auto aside = settings->setAside(); aside != juce::File())
    {
        std::cerr << "; it was renamed to " << aside.getFullPathName() << " and Ostrel starts with the default settings" << std::endl;
        return *settings;
    }

    std::cerr << " and cannot be renamed; Ostrel starts with the default settings and will not save them" << std::endl;
    settings->setSavingEnabled (false);
    return *settings;
}

void OstrelStandaloneApp::quitEarly (int status)
{
    setApplicationReturnValue (status);
    quit();
}

void OstrelStandaloneApp::shutdown()
{
    window = nullptr;
    settings->save();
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
