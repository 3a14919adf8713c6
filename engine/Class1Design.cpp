#include "engine/Class1Design.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <iterator>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** Highest prewarped edge, as a share of the Nyquist frequency. */
constexpr double highestEdge = 0.98;

/** Nodes and weights of 8-point Gauss-Legendre quadrature on [-1, 1] (positive half). */
constexpr double gaussNodes[] = { 0.1834346424956498, 0.5255324099163290, 0.7966664774136267, 0.9602898564975363 };
constexpr double gaussWeights[] = { 0.3626837833783620, 0.3137066458778873, 0.2223810344533745, 0.1012285362903763 };

/** Panel edges of the quadrature in t = 2 Q sinh u (positive half): fine where the Butterworth
    shape 1 / (1 + t^2N) turns, growing where it falls as t^-2N; beyond the last, less than 1e-9
    of the integral. */
constexpr double panelEdges[] = { 0.0, 0.5, 1.0, 1.5, 2.0, 3.0, 4.5, 7.0, 12.0, 24.0, 48.0 };

/** Analogue edges W1 < W2 (W = tan (w / 2)) of a band at a stage rate. An upper edge beyond
    highestEdge of the Nyquist frequency is held there, and the lower edge then kept at least the
    band's width below it. */
std::pair<double, double> analogueEdges (double rate, double frequency, double octaveFraction, double widthScale) noexcept
{
    const double ratio = std::exp2 (widthScale * octaveFraction);
    const double upper = std::min (2.0 * pi * frequency * std::sqrt (ratio) / rate, highestEdge * pi);
    const double lower = std::min (2.0 * pi * frequency / std::sqrt (ratio) / rate, upper / ratio);
    return { std::tan (lower * 0.5), std::tan (upper * 0.5) };
}

/** 1 / (1 + a W + W^2) form of an analogue section s^2 + a s + b through the bilinear transform
    s = (1 - z^-1) / (1 + z^-1), with numerator c s. */
BandPassCoefficients bilinearSection (double c, double a, double b) noexcept
{
    const double a0 = 1.0 + a + b;
    return { c / a0, 2.0 * (b - 1.0) / a0, (1.0 - a + b) / a0 };
}
} // namespace

double Class1Design::gain (const Sections& sections, double omega) noexcept
{
    double g = 1.0;

    for (const auto& s : sections)
        g *= std::sqrt (s.powerGain (omega));

    return g;
}

Class1Design::Sections Class1Design::design (double rate, double frequency, double octaveFraction, double widthScale, int order) noexcept
{
    const auto [w1, w2] = analogueEdges (rate, frequency, octaveFraction, widthScale);
    const double centreSquared = w1 * w2;
    const double width = w2 - w1;
    Sections result;

    // Prototype poles exp (j pi (2k + N + 1) / (2N)); those in the upper half plane stand for
    // their conjugates too. A prototype pole p becomes the roots of s^2 - p B s + W0^2: a real
    // pole's two are a conjugate pair (one section), a complex pole's two each pair with a root
    // of its conjugate's (two sections).
    for (int k = 0; k < order && result.numSections < maxSections; ++k)
    {
        const auto p = std::polar (1.0, pi * (2.0 * k + order + 1.0) / (2.0 * order));

        if (p.imag() < -1.0e-12)
            continue;

        const bool real = std::abs (p.imag()) <= 1.0e-12;
        const std::complex<double> prototypePole = real ? std::complex<double> (p.real(), 0.0) : p;
        const auto root = std::sqrt (prototypePole * prototypePole * width * width - 4.0 * centreSquared);

        for (const auto& pole : { (prototypePole * width + root) * 0.5, (prototypePole * width - root) * 0.5 })
        {
            if (real && pole.imag() < 0.0)
                continue;

            // The section of the pole and its conjugate: s^2 - 2 Re(s) s + |s|^2.
            result.sections[(size_t) result.numSections++] = bilinearSection (width, -2.0 * pole.real(), std::norm (pole));
        }
    }

    // 0 dB at the band's own centre, shared equally between the sections.
    const double correction = std::pow (1.0 / gain (result, 2.0 * pi * frequency / rate), 1.0 / result.numSections);

    for (int i = 0; i < result.numSections; ++i)
        result.sections[(size_t) i].b0 *= correction;

    return result;
}

double Class1Design::pinkNoisePower (double rate, double frequency, double octaveFraction, double widthScale, int order) noexcept
{
    // As in BandPassCoefficients::pinkNoisePower: the bilinear transform maps the analogue
    // prototype, |H_a|^2 = g^2 / (1 + (2 Q sinh u)^2N) in u = ln (W / W0) with Q = W0 / B, onto
    // the digital axis, and the weight dw / w becomes s (W) du with s (W) = W / ((1 + W^2) atan W).
    // In t = 2 Q sinh u the integrand is g^2 s (W) / ((1 + t^2N) sqrt (4 Q^2 + t^2)).
    const auto [w1, w2] = analogueEdges (rate, frequency, octaveFraction, widthScale);
    const double centre = std::sqrt (w1 * w2);
    const double q = centre / (w2 - w1);
    const double fourQSquared = 4.0 * q * q;
    const auto sections = design (rate, frequency, octaveFraction, widthScale, order);

    // The prototype's gain at its own centre is 1; the design's scaling moves it.
    const double analogueCentreGain = gain (sections, 2.0 * std::atan (centre));
    double sum = 0.0;

    for (const double side : { -1.0, 1.0 })
    {
        for (size_t p = 1; p < std::size (panelEdges); ++p)
        {
            const double middle = 0.5 * (panelEdges[p - 1] + panelEdges[p]);
            const double halfWidth = 0.5 * (panelEdges[p] - panelEdges[p - 1]);

            for (size_t i = 0; i < std::size (gaussNodes); ++i)
            {
                for (const double sign : { -1.0, 1.0 })
                {
                    const double t = side * (middle + sign * gaussNodes[i] * halfWidth);
                    const double w = centre * std::exp (std::asinh (t / (2.0 * q)));
                    const double warp = w / ((1.0 + w * w) * std::atan (w));
                    const double power = std::pow (t * t, order);
                    sum += gaussWeights[i] * halfWidth * warp / ((1.0 + power) * std::sqrt (fourQSquared + t * t));
                }
            }
        }
    }

    return sum * analogueCentreGain * analogueCentreGain;
}

Class1Design::Sections Class1Design::normalisedDesign (double stageRate, double inputRate, double frequency, double octaveFraction, int order) noexcept
{
    const double lowEdge = frequency * std::exp2 (-0.5 * octaveFraction);
    const double highEdge = frequency * std::exp2 (0.5 * octaveFraction);
    const double share = std::clamp (std::log (inputRate * 0.5 / lowEdge) / std::log (highEdge / lowEdge), 0.0, 1.0);
    const double target = octaveFraction * std::log (2.0) * share;
    const auto errorOf = [&] (double logScale) {
        return std::log (pinkNoisePower (stageRate, frequency, octaveFraction, std::exp (logScale), order) / target);
    };

    // A narrow Butterworth band of order N reads (pi / 2N) / sin (pi / 2N) times its -3 dB width;
    // from there, Newton's method on the logarithms with a measured slope (about 1).
    double logScale = std::log (std::sin (pi / (2.0 * order)) / (pi / (2.0 * order)));
    double error = errorOf (logScale), slope = 1.0;

    // A band at the very top, held below the Nyquist frequency, cannot always reach its share:
    // its width stays within a factor of four of the nominal one.
    constexpr double widestLogScale = 1.4;

    for (int step = 0; step < 30 && std::abs (error) > 1.0e-7; ++step)
    {
        const double next = std::clamp (logScale - error / slope, -widestLogScale, widestLogScale);
        const double nextError = errorOf (next);

        if (! std::isfinite (nextError) || next == logScale)
            break;

        if (next != logScale && nextError != error)
            slope = std::clamp ((nextError - error) / (next - logScale), 0.2, 5.0);

        logScale = next;
        error = nextError;
    }

    return design (stageRate, frequency, octaveFraction, std::exp (logScale), order);
}

int Class1Design::stageOf (double inputRate, double frequency, double octaveFraction) noexcept
{
    const double upperEdge = frequency * std::exp2 (0.5 * octaveFraction);
    int stage = 0;

    while (inputRate / std::exp2 (stage + 1) >= lowestStageRate && upperEdge <= stagePassEdge (inputRate / std::exp2 (stage + 1)))
        ++stage;

    return stage;
}

bool Class1Design::needsDoublePrecision (const Sections& sections, double stageRate, double frequency, double octaveFraction) noexcept
{
    const double centre = 2.0 * pi * frequency / stageRate;
    return std::any_of (sections.begin(), sections.end(), [&] (const BandPassCoefficients& s) {
        return s.needsDoublePrecision (centre, octaveFraction);
    });
}
