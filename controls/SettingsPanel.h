#pragma once

#include "controls/LevelSlider.h"
#include "controls/OctaveSelect.h"
#include "controls/RmsSlider.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OstrelAudioProcessor;

/**
    The fold-out settings strip at the right edge of the editor. It is a toggle button bound to
    the "showsettings" parameter: open, it shows the level slider, the averaging-time slider and
    the resolution selector one above the other, centred vertically, with a right-pointing
    triangle at its right edge; closed, only a left-pointing triangle. A click anywhere on it
    that no visible control takes flips the state. It paints no background of its own.
    Message thread only.
*/
class SettingsPanel final : public juce::Button
{
public:
    /** Builds the three controls on the processor and binds the toggle to "showsettings", which
        at once opens or closes the panel. */
    explicit SettingsPanel (OstrelAudioProcessor& audioProcessor);
    ~SettingsPanel() override;

    /** Draws nothing. */
    void paint (juce::Graphics& g) override;

    /** Rows of 28 pixels with 4-pixel gaps inside a 12-pixel margin; triangles 4 pixels from
        the right edge, centred vertically. */
    void resized() override;

    /** Shows or hides the controls to match the toggle state. Runs for user clicks and for
        every value the attachment applies from the parameter. */
    void clicked() override;
    using juce::Button::clicked;

    /** Draws nothing. */
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

    /** Where the panel draws, in its own coordinates: the visible controls and the triangle of
        the state it is in. */
    juce::RectangleList<int> getControlsArea() const;

private:
    void updateVisibility();

    bool shown = true; // the toggle state last applied to the children
    OstrelAudioProcessor& processor;
    OctaveSelect resolutionSelector;
    RmsSlider timeSlider;
    LevelSlider levelSlider;
    juce::DrawablePath openIcon;
    juce::DrawablePath closedIcon;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsPanel)
};
