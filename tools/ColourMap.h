#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The spectrogram's colour map: 256 colours from a dark violet through blue, teal and green
    to yellow, each brighter than the one before, so that a higher level always looks lighter
    (also in grey print and to colour-blind eyes).

    The colours are interpolated in RGB between a few anchor colours chosen for evenly rising
    luma. Any thread.
*/
class ColourMap
{
public:
    static constexpr int size = 256;

    /** The colour of an index, clamped to 0 .. size - 1. */
    static juce::Colour colour (int index) noexcept;

    /** The index of a level in dB on a range from low (index 0) to high (index size - 1),
        rounded to the nearest; levels outside the range, and NaN, take the nearer end (NaN the
        low one). */
    static int indexFor (float dB, float low, float high) noexcept;
};
