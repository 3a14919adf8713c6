#pragma once

#include "controls/OctaveSelect.h"
#include "controls/SliderLabel.h"
#include "plugin/OstrelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A horizontal bar slider of the settings panel, bound to one parameter, with its value
    printed over it by a SliderLabel and the white outline of the panel's controls. A drag sets
    the parameter through the attachment; the processor takes it to the engine from there.

    The value reads as the whole number the subclass gives for it plus the unit suffix
    ("-12 dB", "50 ms"). Message thread only.
*/
class BarSlider : public juce::Component
{
public:
    ~BarSlider() override
    {
        attachment.reset();
    }

    /** Draws the white rounded outline. */
    void paint (juce::Graphics& g) override
    {
        OctaveSelect::paintOutline (g, getWidth(), getHeight());
    }

    /** Slider and label both fill the area less 3 pixels on every side. */
    void resized() override
    {
        const juce::Rectangle<int> inner (3, 3, juce::jmax (0, getWidth() - 6), juce::jmax (0, getHeight() - 6));
        slider.setBounds (inner);
        label.setBounds (inner);
    }

protected:
    /** The whole number the text shows for a slider value. */
    using WholeValue = int (*) (double value);

    /** Binds a new slider to the parameter `parameterID` of the processor; the text shows
        `wholeValue` of the value followed by `suffix`. */
    BarSlider (OstrelAudioProcessor& audioProcessor,
               const char* parameterID,
               const juce::String& suffix,
               WholeValue wholeValue)
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            audioProcessor.parameters, parameterID, slider);

        // The attachment installs the parameter's own text conversion, which gives hosts the
        // normalised value; the bar shows the plain whole value instead.
        slider.textFromValueFunction = [wholeValue] (double value) { return juce::String (wholeValue (value)); };

        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 1, 1);
        slider.setTextValueSuffix (suffix);

        addAndMakeVisible (slider);
        label.setSlider (&slider);
        addAndMakeVisible (label);
    }

private:
    juce::Slider slider;
    SliderLabel label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarSlider)
};
