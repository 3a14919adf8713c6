/*
 * Finds which curve value's log-frequency step covers a frequency, using a binary search over the
 * ascending band frequencies.
 */
#include "display/SpectrumCurve.h"

#include <algorithm>
#include <cmath>

int SpectrumCurve::stepAt (double frequency) const noexcept
{
    const auto& f = frequencies;
    // Using the shorter of the two vectors means a length mismatch never indexes past either one.
    const auto n = std::min (f.size(), levelsDb.size());

    if (n == 0 || ! (frequency > 0.0))
        return -1;

    static const auto sixthOctave = std::pow (2.0, 1.0 / 6.0);
    // k is the first frequency not below the input. For example, 150 Hz between bands at 100 and
    // 200 gives k = 1, and since 150 ≥ √20000 ≈ 141.4, index 1 is returned.
    const auto k = (size_t) (std::lower_bound (f.begin(), f.begin() + (std::ptrdiff_t) n, frequency) - f.begin());

    if (k == n)
    {
        const auto upper = n == 1 ? f[0] * sixthOctave : f[n - 1] * std::sqrt (f[n - 1] / f[n - 2]);
        return frequency < upper ? (int) n - 1 : -1;
    }

    if (k == 0)
    {
        const auto lower = n == 1 ? f[0] / sixthOctave : f[0] * std::sqrt (f[0] / f[1]);
        return frequency >= lower ? 0 : -1;
    }

    return frequency < std::sqrt (f[k - 1] * f[k]) ? (int) k - 1 : (int) k;
}
