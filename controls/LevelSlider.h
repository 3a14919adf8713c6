#pragma once

#include "controls/BarSlider.h"

/**
    The bar slider for the display level offset ("level", -30 to +10 dB). Each value goes to the
    engine truncated toward zero to whole dB, while the label shows it rounded ("-13 dB" at
    -12.6, where the engine gets -12). Message thread only.
*/
class LevelSlider final : public BarSlider
{
public:
    explicit LevelSlider (OstrelAudioProcessor& audioProcessor);
    ~LevelSlider() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelSlider)
};
