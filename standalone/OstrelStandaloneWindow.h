#pragma once

#include "standalone/NoInputHint.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

/**
    The Standalone application's window: the framework's Standalone window (title bar with the
    Options menu, audio device handling, the saved state) around the plug-in's editor, set up so
    that it analyses its input from the first start.

    - The processor it runs has no output (OstrelAudioProcessor::Output::none), so no feedback
      loop can form: the input is never muted and the framework shows no feedback banner.
    - The Options menu's audio settings offer the audio devices only: the analyser takes no MIDI.
    - While no audio input is open, a NoInputHint line lies over the lower part of the graph
      (put into the editor, also into the new one that "Reset to default state" makes).
    - The window size is remembered in the application's settings ("windowWidth",
      "windowHeight") whenever it changes, and restored at the next start; the framework
      remembers the position.

    Created and destroyed by OstrelStandaloneApp on the message thread.
*/
class OstrelStandaloneWindow final : public juce::StandaloneFilterWindow
{
public:
    /** Opens the audio input (the remembered device, else the system's default) and shows the
        editor at the remembered size. Message thread.
        @param settings  the application's settings; not owned, must outlive the window. */
    OstrelStandaloneWindow (const juce::String& title, juce::PropertySet& settings);

    /** The framework's window remembers its position and the audio device. Message thread. */
    ~OstrelStandaloneWindow() override;

    /** Lays out the window and remembers its size. Message thread. */
    void resized() override;

    /** Shows the audio settings (device type, input device and channels, rate, buffer size)
        in a dialog of their own. Message thread. */
    void showAudioSettings();

    /** Setting names of the remembered window size. */
    static constexpr const char* widthSetting = "windowWidth";
    static constexpr const char* heightSetting = "windowHeight";

    /** Title of the audio settings dialog and of its menu item. */
    static constexpr const char* audioSettingsTitle = "Audio Settings";

private:
    /** Puts the hint into the current editor. */
    void showHintInEditor();

    /** The Options button: the framework's menu, with the audio settings of showAudioSettings(). */
    void buttonClicked (juce::Button*) override;

    NoInputHint noInputHint;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelStandaloneWindow)
};
