#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>

/**
    The spectrogram's colour map: 256 opaque colours interpolated in RGB between a few anchor
    colours spread evenly along it, the first anchor at index 0 and the last at 255, and the
    index of a level on a dB range. With anchors of rising luma (the palette's spectrogram
    colours) a higher level always looks lighter, also in grey print and to colour-blind eyes.

    Built once from its anchors, then read-only: any thread.
*/
class ColourMap
{
public:
    static constexpr int size = 256;

    /** The map through these ARGB anchors (their alpha is ignored), lowest level first; at
        least two. */
    template <size_t numAnchors>
    explicit ColourMap (const juce::uint32 (&anchors)[numAnchors]) : ColourMap (anchors, (int) numAnchors)
    {
        static_assert (numAnchors >= 2, "a colour map runs between at least two colours");
    }

    ColourMap (const juce::uint32* anchors, int numAnchors);

    /** The colour of an index, clamped to 0 .. size - 1. */
    juce::Colour colour (int index) const noexcept;

    /** The index of a level in dB on a range from low (index 0) to high (index size - 1),
        rounded to the nearest; levels outside the range, and NaN, take the nearer end (NaN the
        low one). */
    static int indexFor (float dB, float low, float high) noexcept;

private:
    std::array<juce::Colour, size> table;
};
