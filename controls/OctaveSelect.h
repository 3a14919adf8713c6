#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class OstrelAudioProcessor;

/**
    The drop-down list of the eight analysis resolutions, "1/1 octave" to "1/192 octave", bound
    to the "res" parameter (item ID = "res" value + 1); a pick sets the parameter, which the
    processor takes to the engine. Message thread only.
*/
class OctaveSelect final : public juce::Component
{
public:
    /** Fills the list, then binds it to the processor's "res" parameter. */
    explicit OctaveSelect (OstrelAudioProcessor& audioProcessor);
    ~OctaveSelect() override;

    /** Draws the white rounded outline around the list. */
    void paint (juce::Graphics& g) override;

    /** The list fills the area less 4 pixels on every side. */
    void resized() override;

    /** The white rounded frame shared by every control of the settings panel: a 2-pixel line
        on a rectangle inset by 2 pixels, corner size 6. */
    static void paintOutline (juce::Graphics& g, int width, int height);

private:
    juce::ComboBox comboBox;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OctaveSelect)
};
