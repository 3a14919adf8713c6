#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Prints a bar slider's value text, centred, over the slider: black over the filled part of
    the bar, white over the empty part. It takes no clicks, so the slider below gets them all.
    It must have the same bounds as its slider (positions are shared). Message thread only.
*/
class SliderLabel final : public juce::Component
{
public:
    SliderLabel();
    ~SliderLabel() override;

    /** Sets the slider whose value is printed; null paints nothing. Not owned. */
    void setSlider (juce::Slider* sliderToShow);

    /** Draws the slider's getTextFromValue in two colours split where the bar's fill ends. */
    void paint (juce::Graphics& g) override;

private:
    juce::Slider* slider = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderLabel)
};
