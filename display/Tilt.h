#pragma once

#include "engine/BandPlan.h"

#include <vector>

/**
    The display tilt: dB per octave added to everything drawn (bars, held peaks, the reference),
    pivoting at 1 kHz, so that a spectrum falling at that slope reads flat. Never added to a
    measured level. Pure functions; any thread.
*/
struct Tilt
{
    /** The tilt at a frequency: dbPerOctave per octave above 1 kHz (negative below), 0 at
        1 kHz, and 0 for a frequency that is not above 0. */
    static float dbAt (double frequency, float dbPerOctave) noexcept;

    /** The tilt of each band of the plan, numValues of them (0 for values past the plan's
        bands), so that drawing adds a number instead of taking a logarithm. The vector keeps
        its capacity. */
    static void forBands (const BandPlan& plan, size_t numValues, float dbPerOctave, std::vector<float>& tiltDb);
};
