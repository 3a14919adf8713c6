#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The colours of compared tracks whose host names no colour: eight hues that stay apart from
    each other, from the bars' dark greys and from the reference outline's light grey on the
    near-black background. Instances take them in the order they appear, the ninth the first
    again. Constants only; any thread.
*/
struct ComparePalette
{
    static constexpr int size = 8;

    static constexpr juce::uint32 colours[size] = { 0xff4fc3f7, 0xffffb74d, 0xff81c784, 0xfff06292,
                                                    0xffba68c8, 0xfffff176, 0xff4db6ac, 0xffe57373 };

    /** The colour of the index-th instance (0 the first), repeating after size. */
    static juce::Colour colour (int index) noexcept
    {
        return juce::Colour (colours[((index % size) + size) % size]);
    }
};
