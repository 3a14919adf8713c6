#pragma once

#include "engine/BandPlan.h"

/** The band plan of a resolution index built for a sample rate in Hz. */
inline BandPlan planAt (int resolution, double sampleRate)
{
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (sampleRate);
    return plan;
}
