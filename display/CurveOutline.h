#pragma once

#include "display/FrequencyAxis.h"
#include "display/LevelAxis.h"
#include "display/SpectrumCurve.h"
#include "display/ViewSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Where a curve's outline lies on the graph (the reference's and every compared track's): a
    step per value at the curve's own frequencies on the current axis (so a curve measured at
    another resolution or sample rate lies where its bands were), with the views' offset
    (DrawnOffset: tilt and weighting) added at those frequencies. GraphPainter draws the steps.
    Pure; any thread.
*/
struct CurveOutline
{
    /** The outline's points in drawing order: a step along the level of each value over the
        span between the geometric means with its neighbours (half a step beyond the ends). A
        level off the scale lies just outside it. The vector is cleared first and keeps its
        capacity; no bands lay out nothing. */
    static void layout (const SpectrumCurve& curve, const ViewSettings& views, const BandPlan& plan,
                        const FrequencyAxis& axis, const LevelAxis& levels, std::vector<juce::Point<float>>& points);
};
