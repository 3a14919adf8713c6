#include "engine/BandPlan.h"

#include <algorithm>
#include <cmath>
#include <deque>

double octaveFractionQ (double octaveFraction)
{
    const auto ratio = std::pow (2.0, octaveFraction);
    return std::sqrt (ratio) / (ratio - 1.0);
}

int BandPlan::bandsPerOctave (int res) noexcept
{
    return resolutions[std::clamp (res, 0, maxResolution)].bandsPerOctave;
}

void BandPlan::build (double newSampleRate)
{
    sampleRate = newSampleRate;
    bands.clear();

    // Between 440 Hz and minSampleRate the anchor itself lies above Nyquist and its biquad would be
    // unstable; above resolution 7 there is no bank to hold the bands.
    if (! (newSampleRate >= minSampleRate) || resolution > maxResolution)
        return;

    const int b = bandsPerOctave (resolution);

    // The octave fraction is deliberately computed in single precision and widened afterwards:
    // every frequency and Q follows from this exact value.
    const double x = (double) (1.0f / (float) b);

    const double cappedRate = std::min (newSampleRate, 44100.0);
    const double topLimit = cappedRate * 0.5;
    const double d = std::log2 (cappedRate * 0.5 / 440.0) * b;
    const int h = std::max (0, (int) d);
    const int count = 2 * h + 1;

    const double q = octaveFractionQ (x);
    const double r = std::pow (2.0, x);

    auto makeBand = [&] (double f) {
        const auto bandQ = BandPassCoefficients::bandwidthKeepingQ (newSampleRate, f, q, x);
        const auto exact = BandPassCoefficients::design (newSampleRate, f, bandQ);
        const auto centre = juce::MathConstants<double>::twoPi * f / newSampleRate;
        return Band { f, bandQ, exact.toSinglePrecision(), exact, exact.needsDoublePrecision (centre, x) };
    };

    std::deque<Band> sequence;
    sequence.push_back (makeBand (440.0));
    int i = 1;

    if (h >= 1)
    {
        while (i < h + 1)
        {
            const double f = sequence.back().frequency * r;

            if (f >= topLimit)
                break;

            sequence.push_back (makeBand (f));
            ++i;
        }
    }

    // No lower limit: bands the upward run could not place are added below instead.
    while (i < count)
    {
        sequence.push_front (makeBand (sequence.front().frequency / r));
        ++i;
    }

    bands.reserve ((size_t) count);
    bands.assign (sequence.begin(), sequence.end());
}
