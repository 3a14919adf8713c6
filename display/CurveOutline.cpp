#include "display/CurveOutline.h"

#include "display/DrawnOffset.h"

#include <algorithm>
#include <cmath>

void CurveOutline::layout (const SpectrumCurve& curve, const ViewSettings& views, const BandPlan& plan,
                               const FrequencyAxis& axis, const LevelAxis& levels, std::vector<juce::Point<float>>& points)
{
    points.clear();
    const auto count = std::min (curve.frequencies.size(), curve.levelsDb.size());

    if (count == 0 || axis.getNumBands() <= 0)
        return;

    const auto& f = curve.frequencies;
    const auto x = [&] (double frequency) { return axis.frequencyX (frequency, plan); };

    // Edges between neighbours at their geometric mean; the ends half a step out (one band's
    // own width when the curve holds a single value).
    const auto edge = [&] (size_t k) -> float {
        if (k > 0 && k < count)
            return x (std::sqrt (f[k - 1] * f[k]));

        if (count == 1)
            return x (f[0]) + (k == 0 ? -0.5f : 0.5f) * axis.getPitch();

        return k == 0 ? 1.5f * x (f[0]) - 0.5f * x (f[1]) : 1.5f * x (f[count - 1]) - 0.5f * x (f[count - 2]);
    };

    auto left = edge (0);

    for (size_t k = 0; k < count; ++k)
    {
        auto y = levels.dbToY (curve.levelsDb[k] + DrawnOffset::dbAt (f[k], views));

        // Kept just outside the drawn area, so a value off the scale draws no line inside it.
        y = std::isnan (y) ? levels.getHeight() + 1.0f : juce::jlimit (-1.0f, levels.getHeight() + 1.0f, y);

        const auto right = edge (k + 1); // the next value's left edge
        points.emplace_back (left, y);
        points.emplace_back (right, y);
        left = right;
    }
}
