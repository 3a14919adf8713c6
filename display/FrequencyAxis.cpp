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

int FrequencyAxis::bandAt (float x) const noexcept
{
    if (numBands <= 0)
        return -1;

    // x · (1 / W) · n in this order: the columns have always been drawn with exactly these
    // roundings. A pointer can lie left of the graph (over the editor's margin) when the event
    // comes from the overlay, so the band is clamped at both ends.
    const auto band = (int) (x * (1.0f / (float) std::max (width, 1)) * (float) numBands);
    return std::clamp (band, 0, numBands - 1);
}

float FrequencyAxis::frequencyX (double frequency, const BandPlan& plan) const noexcept
{
    const auto n = std::min (numBands, (int) plan.bands.size());

    if (n <= 0 || ! (frequency > 0.0) || ! std::isfinite (frequency))
        return 0.0f;

    // Fractional band index: log-linear between the first and the last band drawn, or by the
    // plan's bands per octave when there is only one.
    const auto first = std::log2 (plan.bands.front().frequency);
    const auto bandsPerOctave = n > 1 ? (double) (n - 1) / (std::log2 (plan.bands[(size_t) n - 1].frequency) - first)
                                      : (double) BandPlan::bandsPerOctave (plan.resolution);
    const auto index = (std::log2 (frequency) - first) * bandsPerOctave;
    return (float) (index * (double) pitch + (double) barWidth * 0.5);
}
