#pragma once

#include "controls/BarSlider.h"

/**
    The bar slider for the display level offset ("level", -30 to +10 dB). The label shows the
    whole dB the engine and the graph's scale use: the value truncated toward zero ("-12 dB" at
    -12.6). Message thread only.
*/
class LevelSlider final : public BarSlider
{
public:
    explicit LevelSlider (OstrelAudioProcessor& audioProcessor);
    ~LevelSlider() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelSlider)
};
