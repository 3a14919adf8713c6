#include "display/RoundFrequencies.h"

#include <cmath>
#include <iterator>

namespace
{
/** One set: values m · 10^k / 100 for the multipliers m of each decade k. The 1-2-5 set names
    its multipliers; the others step through the decade (step 0: no list, use multipliers). */
struct StepSet
{
    int step;            ///< hundredths of the decade between values; 0: the listed multipliers
    int multipliers[3];  ///< hundredths of the decade, for step 0
    int count;
};

constexpr StepSet sets[] = {
    { 0, { 100 }, 1 },          // decades
    { 0, { 100, 200, 500 }, 3 }, // 1-2-5
    { 100, {}, 0 },
    { 50, {}, 0 },
    { 20, {}, 0 },
    { 10, {}, 0 },
    { 5, {}, 0 },
    { 2, {}, 0 },
    { 1, {}, 0 },
};

/** The set's values in [low, high]; false when one of them is not whole hertz. */
bool valuesOf (const StepSet& set, double low, double high, std::vector<double>& values)
{
    values.clear();

    // A value's relative rounding is far below any step; the ends are widened by as much so
    // that an end lying exactly on a round value keeps it.
    const auto lowest = low * (1.0 - 1.0e-12), highest = high * (1.0 + 1.0e-12);

    for (auto k = (int) std::floor (std::log10 (lowest)); k <= (int) std::floor (std::log10 (highest)); ++k)
    {
        const auto unit = std::pow (10.0, k) / 100.0; // one hundredth of the decade
        const auto add = [&] (int m) {
            const auto value = m * unit;

            if (value < lowest || value > highest)
                return true;

            const auto whole = std::round (value);

            if (std::abs (value - whole) > 1.0e-9 * value || whole < 1.0)
                return false;

            values.push_back (whole);
            return true;
        };

        if (set.step == 0)
        {
            for (int i = 0; i < set.count; ++i)
                if (! add (set.multipliers[i]))
                    return false;
        }
        else
        {
            for (int m = 100; m < 1000; m += set.step)
                if (! add (m))
                    return false;
        }
    }

    return true;
}

bool apart (const std::vector<double>& values, double minOctaves)
{
    for (size_t i = 1; i < values.size(); ++i)
        if (std::log2 (values[i] / values[i - 1]) < minOctaves)
            return false;

    return true;
}
} // namespace

void RoundFrequencies::between (double low, double high, double minOctaves, std::vector<double>& values)
{
    values.clear();

    if (! (low > 0.0) || ! std::isfinite (high) || ! (high >= low) || ! (minOctaves > 0.0) || ! std::isfinite (minOctaves))
        return;

    std::vector<double> candidate;
    auto found = false;

    for (const auto& set : sets)
    {
        if (! valuesOf (set, low, high, candidate) || ! apart (candidate, minOctaves))
            break;

        values.swap (candidate);
        found = true;
    }

    if (found)
        return;

    // Not even the decades fit: every decade far enough above the last one kept.
    valuesOf (sets[0], low, high, candidate);

    for (const auto value : candidate)
        if (values.empty() || std::log2 (value / values.back()) >= minOctaves)
            values.push_back (value);
}
