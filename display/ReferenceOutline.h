#pragma once

#include "display/FrequencyAxis.h"
#include "display/LevelAxis.h"
#include "display/ReferenceCurve.h"
#include "display/ViewSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    How a reference curve is drawn: a thin outline of steps, one per reference value, at the
    reference's own frequencies on the current axis (so a reference captured at another
    resolution or sample rate lies where its bands were), with the views' offset (DrawnOffset:
    tilt and weighting) added at those frequencies. Holds the points of the last outline so that
    drawing does not allocate once they have grown. Message thread or rendering thread.
*/
class ReferenceOutline
{
public:
    /** The outline's points in drawing order: a step along the level of each reference value
        over the span between the geometric means with its neighbours (half a step beyond the
        ends). A level off the scale lies just outside it. The vector is cleared first and keeps
        its capacity; no bands lay out nothing. */
    static void layout (const ReferenceCurve& reference, const ViewSettings& views, const BandPlan& plan,
                        const FrequencyAxis& axis, const LevelAxis& levels, std::vector<juce::Point<float>>& points);

    /** Draws the outline in one-pixel lines of the colour given; an empty reference draws
        nothing. */
    void draw (juce::Graphics& g, const ReferenceCurve& reference, const ViewSettings& views, const BandPlan& plan,
               const FrequencyAxis& axis, const LevelAxis& levels, juce::Colour colour);

private:
    std::vector<juce::Point<float>> points;
};
