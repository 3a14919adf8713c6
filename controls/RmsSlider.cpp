#include "controls/RmsSlider.h"

#include "plugin/ParameterLayout.h"

RmsSlider::RmsSlider (OstrelAudioProcessor& audioProcessor)
    : BarSlider (audioProcessor, ParameterIDs::time, " ms",
                 [] (EQOptimizedProcessor& engine, double value) { engine.setAveragingTime ((float) value); })
{
}

RmsSlider::~RmsSlider() = default;
