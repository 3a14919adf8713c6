#pragma once

#include "display/FrequencyAxis.h"
#include "display/LevelAxis.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    How held peaks are drawn: a short line over each bar at its peak's level, or, in column mode,
    one line along the tops of the columns, joined upright where neighbouring columns differ.
    Message thread or rendering thread.
*/
struct PeakLines
{
    /** Thickness of a line, in pixels. */
    static constexpr float lineHeight = 2.0f;

    /** The line of a peak at dB over a bar from x = left, width wide: its top at the peak's
        level, kept inside the top edge; empty when the peak lies below the scale. */
    static juce::Rectangle<float> line (float dB, float left, float width, const LevelAxis& levels) noexcept;

    /** Draws the peaks in dB, each plus the offset drawn with its band (the tilt), in the
        colour given. Draws nothing unless both vectors hold one value per band of the axis. */
    static void draw (juce::Graphics& g, const std::vector<float>& peaksDb, const std::vector<float>& offsetsDb,
                      const FrequencyAxis& axis, const LevelAxis& levels, juce::Colour colour);
};
