#pragma once

#include "engine/BandPlan.h"

#include <vector>

/** The analysis engine as the rest of the plug-in sees it: fed by the audio thread, polled by
    the display, reconfigured from the message thread. The readers are const, so a const
    reference hands out reading without the setters. */
class EQProcessor
{
public:
    virtual ~EQProcessor() = default;

    /** Sets the averaging time of the band levels in ms (10 to 500 in normal use). */
    virtual void setAveragingTime (float ms) = 0;

    /** Copies the per-band levels (linear RMS) and level changes into two vectors that already
        hold one element per band; leaves them untouched otherwise. */
    virtual void getLevels (std::vector<float>& levels, std::vector<float>& changes) const = 0;

    /** Switches to a resolution index (0 = 1/1 ... 7 = 1/192 octave) and rebuilds. */
    virtual void setResolution (int resolution) = 0;
    virtual int getResolution() const = 0;

    /** Number of bands in the current plan (lock-free). */
    virtual int getNumBands() const = 0;

    /** A copy of the current band plan. */
    virtual BandPlan getBandPlan() const = 0;

    /** Display level offset in whole dB; stored for the display, not used by the analysis. */
    virtual void setLevelOffset (int dB) = 0;
    virtual int getLevelOffset() const = 0;
};
