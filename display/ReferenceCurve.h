#pragma once

#include "engine/Resolution.h"

#include <vector>

/**
    A captured spectrum shown behind the live bars: the band frequencies of the plan it was
    captured in and each band's level in dB (the band weight applied, the level offset not), so
    that it moves with the scale as the bars do. Empty: no reference.
*/
struct ReferenceCurve
{
    /** The most values a reference may hold: the band count of the finest resolution. */
    static constexpr int maxValues = resolutions[numResolutions - 1].bankSize;

    int resolution = 0;
    std::vector<double> frequencies; ///< Hz, ascending
    std::vector<float> levelsDb;     ///< one per frequency

    bool empty() const noexcept { return levelsDb.empty(); }

    bool operator== (const ReferenceCurve& other) const noexcept
    {
        return resolution == other.resolution && frequencies == other.frequencies && levelsDb == other.levelsDb;
    }
};
