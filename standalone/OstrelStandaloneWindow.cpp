#include "standalone/OstrelStandaloneWindow.h"

#include "style/Palette.h"

OstrelStandaloneWindow::OstrelStandaloneWindow (const juce::String& title, juce::PropertySet& settings)
    : StandaloneFilterWindow (title, juce::Colour (Palette::background), &settings, false),
      noInputHint (getDeviceManager())
{
    // The framework mutes the input of any processor with inputs and outputs, and remembers
    // that choice; this one plays nothing, so its input is always heard.
    pluginHolder->getMuteInputValue().setValue (false);

    const auto width = settings.getIntValue (widthSetting, 0);
    const auto height = settings.getIntValue (heightSetting, 0);

    // Through the constrainers, so a remembered size below the editor's minimum or beyond the
    // screen is corrected.
    if (width > 0 && height > 0)
        setBoundsConstrained (getBounds().withSize (width, height));

    showHintInEditor();
}

OstrelStandaloneWindow::~OstrelStandaloneWindow() = default;

void OstrelStandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();

    // Resizes while the framework's window is being built reach only its own resized(), so the
    // editor's default size is never taken for the user's.
    auto* settings = pluginHolder != nullptr ? pluginHolder->settings.get() : nullptr;

    if (settings != nullptr && ! isMinimised() && ! isFullScreen())
    {
        settings->setValue (widthSetting, getWidth());
        settings->setValue (heightSetting, getHeight());
    }
}

void OstrelStandaloneWindow::showHintInEditor()
{
    // Inside the editor: an OpenGL editor covers the window's own drawing.
    if (auto* editor = getAudioProcessor()->getActiveEditor())
        editor->addChildComponent (noInputHint);
}

void OstrelStandaloneWindow::buttonClicked (juce::Button*)
{
    // The framework's menu and item numbers; only the first item is ours.
    juce::PopupMenu menu;
    menu.addItem (1, juce::String (audioSettingsTitle) + "...");
    menu.addSeparator();
    menu.addItem (2, TRANS ("Save current state..."));
    menu.addItem (3, TRANS ("Load a saved state..."));
    menu.addSeparator();
    menu.addItem (4, TRANS ("Reset to default state"));

    menu.showMenuAsync ({}, [window = juce::Component::SafePointer<OstrelStandaloneWindow> (this)] (int result) {
        if (window == nullptr || result == 0)
            return;

        if (result == 1)
        {
            window->showAudioSettings();
        }
        else
        {
            // A reset replaces the editor.
            window->handleMenuResult (result);
            window->showHintInEditor();
        }
    });
}

void OstrelStandaloneWindow::showAudioSettings()
{
    int maxInputs = 0;

    if (auto* bus = getAudioProcessor()->getBus (true, 0))
        maxInputs = bus->getDefaultLayout().size();

    // No outputs (the processor has none) and no MIDI inputs or output: the analyser takes no
    // MIDI, so offering MIDI devices would only suggest otherwise.
    auto selector = std::make_unique<juce::AudioDeviceSelectorComponent> (getDeviceManager(), 0, maxInputs, 0, 0,
                                                                          false, false, true, false);
    // The selector works out its own height for the width it is given.
    selector->setSize (500, 400);

    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (selector.release());
    options.dialogTitle = audioSettingsTitle;
    options.dialogBackgroundColour = options.content->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.launchAsync();
}
