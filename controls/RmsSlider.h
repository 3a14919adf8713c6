#pragma once

#include "controls/BarSlider.h"

/**
    The bar slider for the averaging time of the band levels ("time", 10 to 500 ms), shown
    rounded to whole ms; the engine takes the value as it is. Message thread only.
*/
class RmsSlider final : public BarSlider
{
public:
    explicit RmsSlider (OstrelAudioProcessor& audioProcessor);
    ~RmsSlider() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RmsSlider)
};
