#pragma once

#include "display/ViewSettings.h"
#include "engine/BandPlan.h"

#include <vector>

/**
    What the views add to a level before it is drawn, at a frequency: the tilt plus the
    frequency weighting. Every drawn view (bars, held peaks, the reference outline, and any view
    to come) takes its offset from here, so they all move together; measured levels never do.
    With both at their defaults it is exactly 0. Pure functions; any thread.
*/
struct DrawnOffset
{
    /** The offset in dB at a frequency (0 for a frequency that is not above 0). */
    static float dbAt (double frequency, const ViewSettings& views) noexcept;

    /** The offset of each band of the plan, numValues of them (0 for values past the plan's
        bands), so that drawing adds one number per band. The vector keeps its capacity. */
    static void forBands (const BandPlan& plan, size_t numValues, const ViewSettings& views, std::vector<float>& offsetDb);
};
