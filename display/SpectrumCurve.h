#pragma once

#include "engine/Resolution.h"

#include <vector>

/**
    A spectrum as the display keeps it apart from the live bars: the band frequencies of the
    plan it was measured in and each band's level in dB (the band weight applied, the level
    offset not), so that it moves with the scale as the bars do. A captured reference, another
    instance's published levels and a compared file's are all one. Empty: none.
*/
struct SpectrumCurve
{
    /** The most values a curve may hold: the band count of the finest resolution. */
    static constexpr int maxValues = resolutions[numResolutions - 1].bankSize;

    int resolution = 0;
    std::vector<double> frequencies; ///< Hz, ascending
    std::vector<float> levelsDb;     ///< one per frequency

    bool empty() const noexcept { return levelsDb.empty(); }

    /** The index of the value whose step spans the frequency: steps end at the geometric means
        between neighbours and half a step (in log frequency) beyond the ends; a single value
        spans a sixth of an octave either way. -1 outside, or when the frequency is not positive. */
    int stepAt (double frequency) const noexcept;

    bool operator== (const SpectrumCurve& other) const noexcept
    {
        return resolution == other.resolution && frequencies == other.frequencies && levelsDb == other.levelsDb;
    }

    bool operator!= (const SpectrumCurve& other) const noexcept { return ! operator== (other); }
};
