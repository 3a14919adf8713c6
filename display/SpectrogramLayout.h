#pragma once

#include "display/ViewSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

/**
    Where the live spectrogram lies in the graph and which rows of its history a pixel row
    shows. Pure geometry, no pixels; any thread.

    Below the bars the graph splits at a share of its height: bars above, a one-pixel handle
    line, the spectrogram below; each part keeps at least minimumPartHeight rows while the graph
    is tall enough for both. Over the whole window the spectrogram takes every row.

    Time runs down from the newest row at the top. The history's rows (one per interval) fall
    into time slots of one pixel row each: with R rows shown over H pixel rows, slot s holds the
    rows from floor (s R / H) on, up to the next slot's first row (at least one row, so when
    there are more pixel rows than rows a row fills several slots). Slots are counted from the
    first row ever added, so a pixel row, once drawn, keeps its slot as time moves on and the
    picture scrolls by whole slots.
*/
struct SpectrogramLayout
{
    static constexpr int minimumPartHeight = 60;

    /** How far from the handle line the pointer may grab it, in pixels. */
    static constexpr int handleReach = 3;

    /** Where the bars (with their scale and labels) go: the whole graph unless split; empty
        over the whole window. */
    juce::Rectangle<int> bars;

    /** Where the spectrogram goes; empty when it is off. */
    juce::Rectangle<int> spectrogram;

    /** The row of the handle line between the two; -1 unless split. */
    int handleY = -1;

    /** The areas of a graph of that size. */
    static SpectrogramLayout of (ViewSettings::Spectrogram mode, float split, int width, int height) noexcept;

    /** The split share that puts the handle line at row y, kept within the parts' limits. */
    static float splitAt (int y, int height) noexcept;

    /** Whether row y is close enough to the handle line to grab it. */
    bool isOnHandle (int y) const noexcept { return handleY >= 0 && std::abs (y - handleY) <= handleReach; }

    /** The colour legend's bar inside a spectrogram area: a narrow bar at its left (where the
        controls over the graph do not lie), away from the edges and from bottomMargin rows at
        the bottom, at most 240 rows high; empty when the area is too small. */
    static juce::Rectangle<int> legendBar (const juce::Rectangle<int>& area, int bottomMargin) noexcept;

    /** The history rows (absolute indices) of a time slot; first may be below 0 (no row yet). */
    struct Slot
    {
        std::int64_t first = 0;
        std::int64_t last = 0;
    };

    /** The rows slot s holds with rows shown over height pixel rows. */
    static Slot slot (std::int64_t s, int rows, int height) noexcept;

    /** The slot that holds the newest of rowsAdded rows (the top pixel row); -1 with none. */
    static std::int64_t newestSlot (std::int64_t rowsAdded, int rows, int height) noexcept;
};
