#include "display/FrequencyAxis.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float minPixelsPerBand = 4.0f;
constexpr float gapFraction = 0.2f;
} // namespace

FrequencyAxis::FrequencyAxis (int bands, int widthInPixels) noexcept
    : numBands (std::max (0, bands)), width (widthInPixels)
{
    if (numBands == 0)
        return;

    const auto w = (float) width;
    const auto n = (float) numBands;

    columnMode = ! (w / n >= minPixelsPerBand);
    gap = columnMode ? 0.0f : w * gapFraction / n;
    barWidth = std::max (0.0f, (w - (n - 1.0f) * gap) / n);
    pitch = barWidth + gap;
}

FrequencyAxis::FrequencyAxis (int bands, int widthInPixels, Span span) noexcept
    : FrequencyAxis (bands, widthInPixels)
{
    const auto bandsShown = span.last - span.first;

    if (numBands == 0 || width <= 0 || ! std::isfinite (bandsShown) || ! (bandsShown > 0.0))
        return;

    // Band centres one pitch apart, the span's first index at x = 0 and its last at the width.
    zoomed = true;
    first = span.first;
    pitch = (float) ((double) width / bandsShown);
    columnMode = ! (pitch >= minPixelsPerBand);
    gap = columnMode ? 0.0f : pitch * gapFraction;
    barWidth = pitch - gap;
}

FrequencyAxis::Span FrequencyAxis::getSpan() const noexcept
{
    return { indexAt (0.0f), indexAt ((float) width) };
}

int FrequencyAxis::firstVisibleBand() const noexcept
{
    if (! zoomed)
        return 0;

    // The first bar whose right edge lies right of x = 0.
    return std::clamp ((int) std::floor (first - 0.5 * (double) barWidth / (double) pitch) + 1, 0, numBands);
}

int FrequencyAxis::endVisibleBand() const noexcept
{
    if (! zoomed)
        return numBands;

    // After the last bar whose left edge lies left of the width.
    return std::clamp ((int) std::ceil (first + ((double) width + 0.5 * (double) barWidth) / (double) pitch), 0, numBands);
}

int FrequencyAxis::bandAt (float x) const noexcept
{
    if (numBands <= 0)
        return -1;

    if (zoomed)
    {
        // The band whose bar (or column, a pitch wide) covers x; std::floor keeps the far
        // sides of both ends apart before clamping.
        const auto index = std::floor (first + (double) x / (double) pitch + 0.5);
        return (int) std::clamp (index, 0.0, (double) (numBands - 1));
    }

    // x · (1 / W) · n in this order: the columns have always been drawn with exactly these
    // roundings. A pointer can lie left of the graph (over the editor's margin) when the event
    // comes from the overlay, so the band is clamped at both ends.
    const auto band = (int) (x * (1.0f / (float) std::max (width, 1)) * (float) numBands);
    return std::clamp (band, 0, numBands - 1);
}

double FrequencyAxis::bandsPerOctave (const BandPlan& plan, int bands) noexcept
{
    const auto n = std::min (bands, (int) plan.bands.size());
    return n > 1 ? (double) (n - 1) / (std::log2 (plan.bands[(size_t) n - 1].frequency) - std::log2 (plan.bands.front().frequency))
                 : (double) BandPlan::bandsPerOctave (plan.resolution);
}

double FrequencyAxis::bandIndex (double frequency, const BandPlan& plan, int bands) noexcept
{
    return (std::log2 (frequency) - std::log2 (plan.bands.front().frequency)) * bandsPerOctave (plan, bands);
}

double FrequencyAxis::indexFrequency (double index, const BandPlan& plan, int bands) noexcept
{
    return plan.bands.front().frequency * std::exp2 (index / bandsPerOctave (plan, bands));
}

float FrequencyAxis::frequencyX (double frequency, const BandPlan& plan) const noexcept
{
    const auto n = std::min (numBands, (int) plan.bands.size());

    if (n <= 0 || ! (frequency > 0.0) || ! std::isfinite (frequency))
        return 0.0f;

    // Fractional band index: log-linear between the first and the last band drawn, or by the
    // plan's bands per octave when there is only one.
    const auto index = bandIndex (frequency, plan, n);

    if (zoomed)
        return (float) ((index - first) * (double) pitch);

    return (float) (index * (double) pitch + (double) barWidth * 0.5);
}

double FrequencyAxis::indexAt (float x) const noexcept
{
    if (numBands <= 0 || ! (pitch > 0.0f))
        return 0.0;

    return zoomed ? first + (double) x / (double) pitch : ((double) x - (double) barWidth * 0.5) / (double) pitch;
}

double FrequencyAxis::frequencyAt (float x, const BandPlan& plan) const noexcept
{
    const auto n = std::min (numBands, (int) plan.bands.size());
    return n > 0 ? indexFrequency (indexAt (x), plan, n) : 0.0;
}
