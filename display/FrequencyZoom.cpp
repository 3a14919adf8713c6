/*
 * Converts between a zoom region in Hz and a span of fractional band indices of a plan. limit()
 * widens a wanted span to minOctaves, shifts it inside the plan's ends and turns it back into Hz.
 * spanOf() runs a stored region through limit() again, so it fits the plan now shown.
 */
#include "display/FrequencyZoom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
/** Rounding left by taking a region to band indices and back. */
constexpr double octaveTolerance = 1.0e-9;
} // namespace

bool FrequencyZoom::isValid (const Region& region) noexcept
{
    if (region.isWhole())
        return true;

    // The tolerance lets a region made by limit(), exactly an octave wide in band indices, pass
    // after rounding through log2 and exp2.
    return std::isfinite (region.low) && std::isfinite (region.high) && region.low > 0.0
           && std::log2 (region.high / region.low) >= minOctaves - octaveTolerance;
}

FrequencyZoom::Region FrequencyZoom::limit (FrequencyAxis::Span wanted, const BandPlan& plan, int numBands) noexcept
{
    const auto n = std::min (numBands, (int) plan.bands.size());

    if (n <= 0 || ! std::isfinite (wanted.first) || ! std::isfinite (wanted.last))
        return {};

    auto low = std::min (wanted.first, wanted.last);
    auto high = std::max (wanted.first, wanted.last);
    // minOctaves in band indices: at 3 bands per octave, a span from 10 to 11 becomes 9 to 12.
    const auto octave = minOctaves * FrequencyAxis::bandsPerOctave (plan, n);

    if (high - low < octave)
    {
        const auto middle = 0.5 * (low + high);
        low = middle - 0.5 * octave;
        high = middle + 0.5 * octave;
    }

    const auto lowEnd = -0.5, highEnd = (double) n - 0.5;

    // A span at least as wide as the plan means the whole plan, so both edges are returned as 0.
    if (high - low >= highEnd - lowEnd)
        return {};

    // The shift keeps the width unchanged, so the span stays at least an octave wide.
    const auto shift = low < lowEnd ? lowEnd - low : (high > highEnd ? highEnd - high : 0.0);
    low += shift;
    high += shift;
    return { FrequencyAxis::indexFrequency (low, plan, n), FrequencyAxis::indexFrequency (high, plan, n) };
}

std::optional<FrequencyAxis::Span> FrequencyZoom::spanOf (const Region& region, const BandPlan& plan, int numBands) noexcept
{
    const auto n = std::min (numBands, (int) plan.bands.size());

    if (region.isWhole() || n <= 0 || ! isValid (region))
        return std::nullopt;

    const auto limited = limit ({ FrequencyAxis::bandIndex (region.low, plan, n), FrequencyAxis::bandIndex (region.high, plan, n) },
                                plan, n);

    if (limited.isWhole())
        return std::nullopt;

    return FrequencyAxis::Span { FrequencyAxis::bandIndex (limited.low, plan, n), FrequencyAxis::bandIndex (limited.high, plan, n) };
}

FrequencyAxis::Span FrequencyZoom::scaledAbout (FrequencyAxis::Span span, double index, double factor) noexcept
{
    return { index + (span.first - index) * factor, index + (span.last - index) * factor };
}
