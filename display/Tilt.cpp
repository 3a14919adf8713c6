/*
 * Turns a dB-per-octave slope into level offsets, either for one frequency or filled in for each
 * band.
 */
#include "display/Tilt.h"

#include <cmath>

float Tilt::dbAt (double frequency, float dbPerOctave) noexcept
{
    if (dbPerOctave == 0.0f || ! (frequency > 0.0))
        return 0.0f;

    // For example, 4 kHz at 3 dB/octave gives log2(4) × 3 = 6 dB.
    return (float) ((double) dbPerOctave * std::log2 (frequency / 1000.0));
}

void Tilt::forBands (const BandPlan& plan, size_t numValues, float dbPerOctave, std::vector<float>& tiltDb)
{
    tiltDb.resize (numValues);

    for (size_t i = 0; i < numValues; ++i)
        tiltDb[i] = i < plan.bands.size() ? dbAt (plan.bands[i].frequency, dbPerOctave) : 0.0f;
}
