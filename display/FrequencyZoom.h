#pragma once

#include "display/FrequencyAxis.h"

#include <optional>

/**
    The frequency region the graph is zoomed on, and the rules it keeps: at least an octave wide
    and never beyond the plan's ends (the outer edges of its first and last bands). The region is
    kept in Hz, so that it means the same frequencies after a change of resolution or sample
    rate; the axis gets it as a span of band indices of the plan shown. Pure functions; any
    thread.
*/
class FrequencyZoom
{
public:
    /** Low and high edge in Hz; both 0: not zoomed, the whole plan. */
    struct Region
    {
        double low = 0.0;
        double high = 0.0;

        bool isWhole() const noexcept { return low == 0.0 && high == 0.0; }
        bool operator== (const Region& other) const noexcept { return low == other.low && high == other.high; }
        bool operator!= (const Region& other) const noexcept { return ! operator== (other); }
    };

    /** The narrowest region, in octaves. */
    static constexpr double minOctaves = 1.0;

    /** Whether a region read from elsewhere can be kept: the whole plan, or finite positive
        edges at least an octave apart (give or take the rounding of a region made here). */
    static bool isValid (const Region& region) noexcept;

    /** The region a span of band indices of the plan's first numBands bands asks for: widened
        about its middle to an octave, moved inside the plan's ends, and the whole plan when it
        covers that. */
    static Region limit (FrequencyAxis::Span wanted, const BandPlan& plan, int numBands) noexcept;

    /** The span of band indices the axis shows for a region on that plan (after limit()); none
        for the whole plan or a plan without bands. */
    static std::optional<FrequencyAxis::Span> spanOf (const Region& region, const BandPlan& plan, int numBands) noexcept;

    /** A span scaled by factor (below 1 zooms in) about a band index, which stays where it is. */
    static FrequencyAxis::Span scaledAbout (FrequencyAxis::Span span, double index, double factor) noexcept;
};
