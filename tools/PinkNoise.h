#pragma once

#include <juce_core/juce_core.h>

#include <complex>

/**
    Pink noise from a seeded generator: uniform white noise (-1 .. 1) through a sum of
    first-order low-passes whose poles are spread so that the sum falls by 3 dB per octave
    (within about 0.5 dB from 10 Hz to 20 kHz at 48 kHz). Any single thread.
*/
class PinkNoise
{
public:
    explicit PinkNoise (juce::int64 seed) : random (seed) {}

    /** The next sample. */
    float next() noexcept;

    /** The network's gain from the white noise to the output at a frequency, for a sample
        rate: the sum of the low-passes' responses, as next() computes it. */
    static std::complex<double> response (double frequency, double sampleRate) noexcept;

private:
    juce::Random random;
    float state[6] {}; ///< the low-passes' outputs
    float delayed = 0.0f;
};
