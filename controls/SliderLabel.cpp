/*
 * Draws a bar slider's value text twice, each pass clipped to one side of where the fill ends, so
 * the text changes colour at that point; it lets every click through to the slider.
 */
#include "controls/SliderLabel.h"

#include "style/Palette.h"

namespace
{
constexpr float fontHeight = 12.0f;
}

SliderLabel::SliderLabel()
{
    setInterceptsMouseClicks (false, false);
}

SliderLabel::~SliderLabel() = default;

void SliderLabel::setSlider (juce::Slider* sliderToShow)
{
    slider = sliderToShow;
    repaint();
}

void SliderLabel::paint (juce::Graphics& g)
{
    if (slider == nullptr)
        return;

    const auto value = slider->getValue();
    const auto text = slider->getTextFromValue (value);
    const auto width = getWidth();
    const auto height = getHeight();

    // Where the bar's fill ends, in slider coordinates, which are also ours.
    const auto split = juce::jmin ((int) slider->getPositionOfValue (value), width);

    g.setFont (fontHeight);

    // The first pass uses the foreground colour with the filled part clipped away; restoring the
    // state lets the second pass start from the full area.
    g.saveState();
    g.setColour (juce::Colour (Palette::foreground));
    g.excludeClipRegion ({ 0, 0, split, height });
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
    g.restoreState();

    g.setColour (juce::Colour (Palette::textOnForeground));
    // The second pass draws only over the filled part, from 0 to split.
    g.excludeClipRegion ({ split, 0, width - split, height });
    g.drawText (text, 0, 0, width, height, juce::Justification::centred, true);
}
