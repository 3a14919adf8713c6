/*
 * Builds this track's curve by pairing each plan band's frequency with that band's level converted
 * to dB with the band weight.
 */
#include "display/GraphContent.h"

#include "engine/LevelScaling.h"

#include <algorithm>

SpectrumCurve GraphContent::levelsCurve() const
{
    SpectrumCurve curve;
    curve.resolution = plan.resolution;
    // Levels or bands beyond the shorter of the two lists are dropped.
    const auto count = std::min (levels.size(), plan.bands.size());

    for (size_t i = 0; i < count; ++i)
    {
        curve.frequencies.push_back (plan.bands[i].frequency);
        curve.levelsDb.push_back (LevelScaling::levelToDb (levels[i], weight));
    }

    return curve;
}
