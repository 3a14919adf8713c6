/*
 * Binds a bar slider to the level parameter and labels it through wholeParameterValue with " dB".
 */
#include "controls/LevelSlider.h"

#include "plugin/ParameterLayout.h"

LevelSlider::LevelSlider (OstrelAudioProcessor& audioProcessor)
    : BarSlider (audioProcessor, ParameterIDs::level, " dB",
                 [] (double value) { return wholeParameterValue (ParameterIDs::level, value); })
{
}

LevelSlider::~LevelSlider() = default;
