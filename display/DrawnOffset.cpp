/*
 * Adds the tilt and the frequency weighting at one frequency, or at each band of a plan into a
 * resized vector, giving 0 past the plan's bands.
 */
#include "display/DrawnOffset.h"

#include "display/Tilt.h"

float DrawnOffset::dbAt (double frequency, const ViewSettings& views) noexcept
{
    return Tilt::dbAt (frequency, views.tiltDbPerOctave) + FrequencyWeighting::dbAt (frequency, views.weighting);
}

void DrawnOffset::forBands (const BandPlan& plan, size_t numValues, const ViewSettings& views, std::vector<float>& offsetDb)
{
    offsetDb.resize (numValues);

    for (size_t i = 0; i < numValues; ++i)
        offsetDb[i] = i < plan.bands.size() ? dbAt (plan.bands[i].frequency, views) : 0.0f;
}
