#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Geometry that every spectrogram picture shares, whichever way its time runs: the steps of
    its axes' marks and its colour legend, a bar of the colour map with the loudest colour at the
    top and marks in dB beside it. Pure functions without fonts; the texts' sizes are the caller's.
    Any thread.
*/
struct SpectrogramGeometry
{
    /** One mark of the legend: a level and the row it stands at (not rounded). */
    struct LegendMark
    {
        double dB;
        float y;
    };

    /** The marks of a legend and how many decimals their texts need. */
    struct LegendScale
    {
        int decimals = 0;
        std::vector<LegendMark> marks; ///< from the lowest level (the bottom) up
    };

    /** The smallest of 1, 2, 5 times a power of ten that is at least minimum (above 0). */
    static double niceStep (double minimum);

    /** Decimals that tell apart the multiples of a 1-2-5 step. */
    static int decimalsFor (double step);

    /** The colour index of row y (0 = top) of a legend bar legendHeight rows high: the map's
        last index at the top, 0 at the bottom. */
    static int legendIndex (int y, int legendHeight) noexcept;

    /** Marks at a 1-2-5 spacing of at least minimumSpacing pixels for a legend bar whose rows
        run from highDb (top row) to lowDb (bottom row); none unless highDb is above lowDb. */
    static LegendScale legendScale (float lowDb, float highDb, const juce::Rectangle<int>& bar, double minimumSpacing);
};
