/*
 * Binds a bar slider to the time parameter and labels it rounded to whole milliseconds with " ms".
 */
#include "controls/RmsSlider.h"

#include "plugin/ParameterLayout.h"

RmsSlider::RmsSlider (OstrelAudioProcessor& audioProcessor)
    : BarSlider (audioProcessor, ParameterIDs::time, " ms",
                 [] (double value) { return juce::roundToInt (value); })
{
}

RmsSlider::~RmsSlider() = default;
