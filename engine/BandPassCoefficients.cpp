#include "engine/BandPassCoefficients.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
/** The largest change in dB that one unit in the last place may cause (half the tolerance). */
constexpr double sensitivityLimitDb = 0.05;

/** How far a band's reading may move before its nominal design is replaced, in dB. */
constexpr double bandwidthToleranceDb = 0.05;

/** Nodes and weights of 8-point Gauss-Legendre quadrature on [-1, 1] (positive half). */
constexpr double gaussNodes[] = { 0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363 };
constexpr double gaussWeights[] = { 0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763 };

/** Panels of the quadrature on each side of the centre: they shrink by a factor of four towards
    either end, where the integrand falls to zero within about 1 / (2 Q); the sliver left at the
    end holds less than 1e-6 of the integral. */
constexpr int quadraturePanels = 10;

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

double BandPassCoefficients::pinkNoisePower (double sampleRate, double frequency, double q) noexcept
{
    // The transform maps the analogue prototype H_a(j W), centred on W0 = tan (pi f / fs), onto
    // the digital axis by W = tan (w / 2), so that |H(e^jw)| = |H_a(j W)| and
    //     dw / w = W / ((1 + W^2) atan W) dW / W.
    // In u = ln (W / W0), |H_a|^2 = 1 / (1 + (2 Q sinh u)^2); with 2 Q sinh u = tan t the
    // integral becomes one over t in (-pi/2, pi/2) of
    //     s (W) / sqrt (4 Q^2 + tan^2 t),   s (W) = W / ((1 + W^2) atan W),
    // a smooth function that falls to zero at both ends.
    const double halfPi = juce::MathConstants<double>::halfPi;
    const double centre = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
    const double fourQSquared = 4.0 * q * q;
    double sum = 0.0;

    for (const double side : { -1.0, 1.0 })
    {
        double start = 0.0, remaining = halfPi;

        for (int p = 0; p < quadraturePanels; ++p)
        {
            const double width = remaining * 0.75;
            const double middle = start + width * 0.5;
            double panelSum = 0.0;

            for (int i = 0; i < (int) std::size (gaussNodes); ++i)
            {
                for (const double sign : { -1.0, 1.0 })
                {
                    const double tangent = side * std::tan (middle + sign * gaussNodes[i] * width * 0.5);
                    const double w = centre * std::exp (std::asinh (tangent / (2.0 * q)));
                    const double warp = w / ((1.0 + w * w) * std::atan (w));
                    panelSum += gaussWeights[i] * warp / std::sqrt (fourQSquared + tangent * tangent);
                }
            }

            sum += panelSum * width * 0.5;
            start += width;
            remaining -= width;
        }
    }

    return sum;
}

double BandPassCoefficients::analoguePinkNoisePower (double q) noexcept
{
    // The integral above with s = 1: the integral of cos t / sqrt (4 Q^2 cos^2 t + sin^2 t).
    const double k = std::sqrt (4.0 * q * q - 1.0);
    return 2.0 * std::asin (k / (2.0 * q)) / k;
}

double BandPassCoefficients::bandwidthKeepingQ (double sampleRate, double frequency, double q, double octaveFraction) noexcept
{
    const double nyquist = sampleRate * 0.5;
    const double lowEdge = frequency * std::exp2 (-0.5 * octaveFraction);
    const double highEdge = frequency * std::exp2 (0.5 * octaveFraction);
    const double share = std::clamp (std::log (nyquist / lowEdge) / std::log (highEdge / lowEdge), 0.0, 1.0);
    const double target = analoguePinkNoisePower (q) * share;
    const auto errorDb = [&] (double candidate) { return 10.0 * std::log10 (pinkNoisePower (sampleRate, frequency, candidate) / target); };

    double error = errorDb (q);

    if (! (std::abs (error) >= bandwidthToleranceDb))
        return q;

    // The power falls about as 1 / Q: Newton's method on ln Q against the error in dB, with the
    // slope measured between the last two steps.
    double logQ = std::log (q), slope = -10.0 / std::log (10.0);

    for (int step = 0; step < 30 && std::abs (error) > 1.0e-6; ++step)
    {
        const double nextLogQ = logQ - error / slope;
        const double nextError = errorDb (std::exp (nextLogQ));

        if (nextError != error && nextLogQ != logQ)
            slope = std::clamp ((nextError - error) / (nextLogQ - logQ), -20.0, -1.0);

        logQ = nextLogQ;
        error = nextError;
    }

    return std::exp (logQ);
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
