#include "engine/BandPassCoefficients.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
/** The largest change in dB that one unit in the last place may cause (half the tolerance). */
constexpr double sensitivityLimitDb = 0.05;

/** Distance from |value| to the next larger single-precision number. */
double singlePrecisionUlp (double value) noexcept
{
    const auto f = (float) std::abs (value);
    return (double) std::nextafter (f, std::numeric_limits<float>::infinity()) - (double) f;
}

/** |H|^2 from sin(omega / 2) and sin(omega). The denominator is written around 1 + a1 + a2, so
    that it keeps its accuracy where the poles lie near z = 1 and the terms nearly cancel. */
double powerGainFrom (const BandPassCoefficients& c, double sinHalf, double sinFull) noexcept
{
    const double re = (1.0 + c.a1 + c.a2) - (1.0 + c.a2) * 2.0 * sinHalf * sinHalf;
    const double im = (1.0 - c.a2) * sinFull;
    return c.b0 * c.b0 * 4.0 * sinFull * sinFull / (re * re + im * im);
}
} // namespace

BandPassCoefficients BandPassCoefficients::design (double sampleRate, double frequency, double q) noexcept
{
    const auto n = 1.0 / std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    const auto nSquared = n * n;
    const auto c1 = 1.0 / (1.0 + 1.0 / q * n + nSquared);
    return { c1 * n / q, c1 * 2.0 * (1.0 - nSquared), c1 * (1.0 - 1.0 / q * n + nSquared) };
}

juce::IIRCoefficients BandPassCoefficients::toSinglePrecision() const noexcept
{
    return juce::IIRCoefficients (b0, 0.0, -b0, 1.0, a1, a2);
}

bool BandPassCoefficients::isStable() const noexcept
{
    return std::abs (a2) < 1.0 && std::abs (a1) < 1.0 + a2;
}

double BandPassCoefficients::noisePower() const noexcept
{
    return 2.0 * b0 * b0 / (1.0 - a2);
}

double BandPassCoefficients::powerGain (double omega) const noexcept
{
    return powerGainFrom (*this, std::sin (omega * 0.5), std::sin (omega));
}

bool BandPassCoefficients::needsDoublePrecision (double centre, double octaveFraction) const noexcept
{
    // Tones at the centre, a quarter and half a step either side (where a shifted centre shows
    // most) and one and two steps out (where a changed bandwidth shows most).
    constexpr double offsets[] = { -2.0, -1.0, -0.5, -0.25, 0.0, 0.25, 0.5, 1.0, 2.0 };
    constexpr int maxTones = (int) std::size (offsets);
    double sinHalf[maxTones], sinFull[maxTones], exactGain[maxTones];
    int numTones = 0;

    for (const auto offset : offsets)
    {
        const auto omega = centre * std::exp2 (offset * octaveFraction);

        // Above Nyquist there is no tone to read.
        if (omega >= juce::MathConstants<double>::pi)
            break;

        sinHalf[numTones] = std::sin (omega * 0.5);
        sinFull[numTones] = std::sin (omega);
        exactGain[numTones] = powerGainFrom (*this, sinHalf[numTones], sinFull[numTones]);
        ++numTones;
    }

    const auto limit = std::pow (10.0, sensitivityLimitDb / 10.0);
    const auto within = [limit] (double ratio) { return ratio <= limit && ratio >= 1.0 / limit; };
    const auto da1 = singlePrecisionUlp (a1), da2 = singlePrecisionUlp (a2);

    // The response is smooth in a1 and a2 over one unit, so its extremes lie at the corners.
    for (const auto s1 : { -1.0, 1.0 })
    {
        for (const auto s2 : { -1.0, 1.0 })
        {
            const BandPassCoefficients moved { b0, a1 + s1 * da1, a2 + s2 * da2 };

            if (! moved.isStable() || ! within (moved.noisePower() / noisePower()))
                return true;

            for (int i = 0; i < numTones; ++i)
                if (! within (powerGainFrom (moved, sinHalf[i], sinFull[i]) / exactGain[i]))
                    return true;
        }
    }

    return false;
}
