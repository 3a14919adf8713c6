#include "engine/HalfBandDesign.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;

/** The zeroth-order modified Bessel function of the first kind, by its power series. */
double besselI0 (double x) noexcept
{
    double sum = 1.0, term = 1.0;

    for (int k = 1; k < 100 && term > 1.0e-17 * sum; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }

    return sum;
}

/** Points per region at which a candidate's response is checked. */
constexpr int checkedPoints = 512;

/** The longest filter tried, in odd taps per side. */
constexpr int maxOddTaps = 256;
} // namespace

double HalfBandDesign::response (const std::vector<double>& oddTaps, double frequency) noexcept
{
    double sum = 0.5;

    for (size_t i = 0; i < oddTaps.size(); ++i)
        sum += 2.0 * oddTaps[i] * std::cos (2.0 * pi * frequency * (double) (2 * i + 1));

    return sum;
}

std::vector<double> HalfBandDesign::design (double passEdge, double maxRippleDb, double stopAttenuationDb)
{
    // Kaiser's estimate of the window's shape for the attenuation, with a margin, since the
    // length is then searched for rather than estimated.
    const double beta = 0.1102 * (stopAttenuationDb + 5.0 - 8.7);
    const double stopEdge = 0.5 - passEdge;
    const double maxRipple = std::pow (10.0, maxRippleDb / 20.0) - 1.0;
    const double maxStop = std::pow (10.0, -stopAttenuationDb / 20.0);
    std::vector<double> taps;

    for (int count = 1; count <= maxOddTaps; ++count)
    {
        const int m = 2 * count - 1;
        taps.assign ((size_t) count, 0.0);

        for (int i = 0; i < count; ++i)
        {
            const double n = 2 * i + 1;
            const double ratio = n / (m + 1.0);
            const double window = besselI0 (beta * std::sqrt (1.0 - ratio * ratio)) / besselI0 (beta);
            taps[(size_t) i] = std::sin (pi * n / 2.0) / (pi * n) * window;
        }

        bool meets = true;

        for (int k = 0; k <= checkedPoints && meets; ++k)
        {
            const double pass = response (taps, passEdge * k / checkedPoints);
            const double stop = response (taps, stopEdge + (0.5 - stopEdge) * k / checkedPoints);
            meets = std::abs (pass - 1.0) <= maxRipple && std::abs (stop) <= maxStop;
        }

        if (meets)
            return taps;
    }

    return taps;
}
