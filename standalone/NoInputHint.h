#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    One line over the Standalone window's graph while no audio input is open, saying so and
    where to choose one; hidden whenever an input channel is active. Without it, a window
    without an input shows an empty graph whose only hint is inside the audio settings.

    It is put into the editor, whose OpenGL context draws it with the editor's own components,
    and places itself in the lower part of it: its bottom hintBottomGap pixels above the
    editor's bottom, clear of the frequency labels, and hintSideGap pixels in from the sides,
    clear of the level labels. Every mouse event passes through it to the graph below.

    It follows the device manager's change messages (a device opened, closed or changed, JACK
    ports connected or disconnected), so it costs nothing while nothing changes. Created,
    updated and destroyed on the message thread.
*/
class NoInputHint final : public juce::Component,
                          private juce::ChangeListener
{
public:
    /** @param devices  the Standalone's device manager; not owned, must outlive the hint. */
    explicit NoInputHint (juce::AudioDeviceManager& devices);
    ~NoInputHint() override;

    /** True when the device manager has a device open with at least one input channel active. */
    static bool hasOpenInput (juce::AudioDeviceManager& devices);

    /** The line it shows. */
    static constexpr const char* text = "No audio input: choose one under Options > Audio Settings";

    /** Height of the line's area and of its font, in pixels. */
    static constexpr int height = 20;
    static constexpr float fontHeight = 14.0f;

    /** The narrowest it lets its text become before eliding it, as a share of its natural width. */
    static constexpr float minimumHorizontalScale = 0.7f;

    /** Its place in its parent, in pixels: see the class description. */
    static constexpr int hintBottomGap = 50;
    static constexpr int hintSideGap = 60;

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::AudioDeviceManager& deviceManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoInputHint)
};
