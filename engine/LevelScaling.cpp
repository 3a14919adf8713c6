/*
 * Turns measured band levels into shown dB: a weight from the resolution table, a floored dB
 * conversion and the offset's linear gain.
 */
#include "engine/LevelScaling.h"

#include "engine/Resolution.h"

#include <algorithm>
#include <cmath>

float LevelScaling::bandWeight (int resolution) noexcept
{
    if (resolution < 0 || resolution >= numResolutions)
        return 1.0f;

    return std::sqrt ((float) resolutions[resolution].bandsPerOctave);
}

float LevelScaling::levelToDb (float level, float weight) noexcept
{
    const auto v = level * weight;

    // Written negated so that NaN, zero and negatives all give the floor.
    if (! (v > 0.0f))
        return floorDb;

    return std::max ((float) (20.0 * std::log10 ((double) v)), floorDb);
}

float LevelScaling::offsetGain (int levelOffset) noexcept
{
    return levelOffset > -100 ? std::pow (10.0f, (float) levelOffset * 0.05f) : 0.0f;
}
