#include "engine/Class1Mask.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace
{
/** One row of the table: the octave-band point G^exponent and its class 1 limit in dB. */
struct Point
{
    double exponent;
    double limitDb;
};

// IEC 61260-1:2014, Table 1, class 1 column, upper half (Omega >= 1): the pass band's maximum
// relative attenuation up to the band edge G^(1/2) (its minimum is -0.4 dB throughout), and the
// stop band's minimum from just above the edge on (its maximum is unbounded). Transcribed from
// the standard as published in the open-source phonometry library
// (jmrplens/phonometry, src/phonometry/filters/compliance.py, "BS EN 61260-1:2014 Table 1") and
// checked against a second, independent transcription that agrees value for value.
constexpr Point passBandMaximum[] = { { 0.0, 0.4 }, { 0.125, 0.5 }, { 0.25, 0.7 }, { 0.375, 1.4 }, { 0.5, 5.3 } };
constexpr double passBandMinimumDb = -0.4;
constexpr Point stopBandMinimum[] = { { 0.5, 1.2 }, { 1.0, 16.6 }, { 2.0, 40.5 }, { 3.0, 60.0 }, { 4.0, 70.0 } };

/** The octave ratio of the bands: base two. */
constexpr double octaveRatio = 2.0;

/** Linear interpolation of a column in lg Omega, held at its ends. */
template <size_t Size>
double interpolate (const Point (&points)[Size], int b, double omega) noexcept
{
    if (omega <= Class1Mask::breakpoint (b, points[0].exponent))
        return points[0].limitDb;

    for (size_t i = 1; i < Size; ++i)
    {
        const double lower = Class1Mask::breakpoint (b, points[i - 1].exponent);
        const double upper = Class1Mask::breakpoint (b, points[i].exponent);

        if (omega <= upper)
        {
            const double t = std::log10 (omega / lower) / std::log10 (upper / lower);
            return points[i - 1].limitDb + t * (points[i].limitDb - points[i - 1].limitDb);
        }
    }

    return points[Size - 1].limitDb;
}
} // namespace

double Class1Mask::breakpoint (int b, double exponent) noexcept
{
    const double scale = (std::pow (octaveRatio, 1.0 / (2.0 * b)) - 1.0) / (std::sqrt (octaveRatio) - 1.0);
    return 1.0 + scale * (std::pow (octaveRatio, exponent) - 1.0);
}

Class1Mask::Limits Class1Mask::limits (int b, double omega) noexcept
{
    // Formula (10): below the mid-band frequency the limits mirror those above.
    const double above = omega < 1.0 ? 1.0 / omega : omega;

    if (above <= breakpoint (b, 0.5))
        return { passBandMinimumDb, interpolate (passBandMaximum, b, above) };

    return { interpolate (stopBandMinimum, b, above), std::numeric_limits<double>::infinity() };
}
