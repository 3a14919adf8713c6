#pragma once

#include "controls/OctaveSelect.h"
#include "controls/SliderLabel.h"
#include "plugin/OstrelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    A horizontal bar slider of the settings panel, bound to one parameter, with its value
    printed over it by a SliderLabel and the white outline of the panel's controls. Every value
    the slider takes, from a drag or from the parameter, is also pushed into the engine by the
    subclass's engine setter; the first value (the one the attachment applies on creation) is
    not, so opening the editor leaves the engine as it is.

    The value reads as the value rounded to an integer plus the unit suffix ("-13 dB", "50 ms").
    Message thread only.
*/
class BarSlider : public juce::Component,
                  public juce::Slider::Listener
{
public:
    ~BarSlider() override
    {
        slider.removeListener (this);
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

    /** Applies the new value to the engine. */
    void sliderValueChanged (juce::Slider* s) override
    {
        applyToEngine (*processor->engine, s->getValue());
    }

    /** Applies the final value of a drag to the engine once more. */
    void sliderDragEnded (juce::Slider* s) override
    {
        applyToEngine (*processor->engine, s->getValue());
    }

protected:
    /** Passes a slider value to the engine (message thread). */
    using EngineSetter = void (*) (EQOptimizedProcessor& engine, double value);

    /** Binds a new slider to the parameter `parameterID` of the processor; `suffix` follows the
        rounded value in the printed text and `setter` applies each value to the engine. */
    BarSlider (OstrelAudioProcessor& audioProcessor,
               const char* parameterID,
               const juce::String& suffix,
               EngineSetter setter)
        : processor (&audioProcessor),
          applyToEngine (setter)
    {
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            processor->parameters, parameterID, slider);

        // The attachment installs the parameter's own text conversion, which gives hosts the
        // normalised value; the bar shows the plain rounded value instead.
        slider.textFromValueFunction = nullptr;

        slider.setSliderStyle (juce::Slider::LinearBar);
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 1, 1);
        slider.setTextValueSuffix (suffix);
        slider.setNumDecimalPlacesToDisplay (0);

        // Registered after the attachment's initial update, so that update stays out of the engine.
        slider.addListener (this);

        addAndMakeVisible (slider);
        label.setSlider (&slider);
        addAndMakeVisible (label);
    }

private:
    OstrelAudioProcessor* processor;
    EngineSetter applyToEngine;
    juce::Slider slider;
    SliderLabel label;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarSlider)
};
