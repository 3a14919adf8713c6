#pragma once

#include "display/ViewSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

/**
    Where the live spectrogram lies in the graph and which time a pixel row shows. Pure
    geometry, no pixels; any thread.

    Below the bars the graph splits at a share of its height: bars above, a one-pixel handle
    line, the spectrogram below; each part keeps at least minimumPartHeight rows while the graph
    is tall enough for both. Over the whole window the spectrogram takes every row. Where a
    title lies over the top of the graph (reservedTop rows), the views make room for it: the
    full-window picture starts below it, and the bars above a spectrogram keep at least
    minimumPartHeight rows below it.

    Time runs down from now at the top. Each pixel row stands for a slot of slotSeconds (the
    history's time over the picture's height); slots are counted on the display's clock, so a
    pixel row, once drawn, keeps its slot as time moves on and the picture scrolls by whole
    slots, also while no audio arrives.
*/
struct SpectrogramLayout
{
    static constexpr int minimumPartHeight = 60;

    /** How far from the handle line the pointer may grab it, in pixels. */
    static constexpr int handleReach = 3;

    /** The width the time axis takes at the picture's left, at text scale 1. */
    static constexpr int timeAxisWidth = 40;

    /** Where the bars (with their scale) go: the whole graph unless split; empty over the
        whole window. */
    juce::Rectangle<int> bars;

    /** Where the spectrogram goes; empty when it is off. */
    juce::Rectangle<int> spectrogram;

    /** The row of the handle line between the two; -1 unless split. */
    int handleY = -1;

    /** The areas of a graph of that size with reservedTop rows under a title. */
    static SpectrogramLayout of (ViewSettings::Spectrogram mode, float split, int width, int height,
                                 int reservedTop = 0) noexcept;

    /** The split share that puts the handle line at row y, kept within the parts' limits. */
    static float splitAt (int y, int height, int reservedTop = 0) noexcept;

    /** Whether row y is close enough to the handle line to grab it. */
    bool isOnHandle (int y) const noexcept { return handleY >= 0 && std::abs (y - handleY) <= handleReach; }

    /** The colour legend's bar inside a spectrogram area: a narrow bar right of the time axis
        (where the controls over the graph do not lie), away from the edges and from
        bottomMargin rows at the bottom, at most 240 rows high; empty when the area is too
        small. */
    static juce::Rectangle<int> legendBar (const juce::Rectangle<int>& area, int bottomMargin) noexcept;

    /** The time one pixel row stands for with seconds shown over height rows. */
    static double slotSeconds (double seconds, int height) noexcept;

    /** The slot a time (display clock, seconds) falls in. */
    static std::int64_t slotOf (double time, double slotSeconds) noexcept;

    /** A mark of the time axis: seconds ago, and the pixel row (from the picture's top). */
    struct TimeMark
    {
        double secondsAgo;
        int y;
    };

    /** Marks every 1, 2 or 5 times a power of ten seconds, at least minimumSpacing rows apart,
        from the first step down to the picture's bottom (the top row is now). Cleared first. */
    static void timeMarks (double seconds, int height, double minimumSpacing, std::vector<TimeMark>& marks);
};
