#include "controls/LevelSlider.h"

#include "plugin/ParameterLayout.h"

LevelSlider::LevelSlider (OstrelAudioProcessor& audioProcessor)
    : BarSlider (audioProcessor, ParameterIDs::level, " dB",
                 [] (EQOptimizedProcessor& engine, double value) { engine.setLevelOffset (wholeParameterValue (ParameterIDs::level, value)); })
{
}

LevelSlider::~LevelSlider() = default;
