#include "tools/ColourMap.h"

#include <array>
#include <cmath>

namespace
{
struct Anchor
{
    juce::uint8 red, green, blue;
};

// Evenly spaced along the map; luma (0.2126 R + 0.7152 G + 0.0722 B) rises by about 33 from
// one anchor to the next.
constexpr Anchor anchors[] = {
    { 40, 10, 60 }, { 60, 40, 130 }, { 40, 90, 160 }, { 30, 135, 145 },
    { 60, 175, 110 }, { 150, 205, 60 }, { 250, 230, 40 },
};

constexpr int numAnchors = (int) std::size (anchors);

std::array<juce::Colour, ColourMap::size> buildTable()
{
    std::array<juce::Colour, ColourMap::size> table;

    for (int i = 0; i < ColourMap::size; ++i)
    {
        const auto position = (float) i * (float) (numAnchors - 1) / (float) (ColourMap::size - 1);
        const auto low = std::min ((int) position, numAnchors - 2);
        const auto t = position - (float) low;
        const auto mix = [t] (juce::uint8 a, juce::uint8 b) {
            return (juce::uint8) juce::roundToInt ((float) a + ((float) b - (float) a) * t);
        };
        const auto& a = anchors[low];
        const auto& b = anchors[low + 1];
        table[(size_t) i] = juce::Colour (mix (a.red, b.red), mix (a.green, b.green), mix (a.blue, b.blue));
    }

    return table;
}
} // namespace

juce::Colour ColourMap::colour (int index) noexcept
{
    static const auto table = buildTable();
    return table[(size_t) juce::jlimit (0, size - 1, index)];
}

int ColourMap::indexFor (float dB, float low, float high) noexcept
{
    const auto position = (dB - low) / (high - low) * (float) (size - 1);

    if (! (position > 0.0f))
        return 0;

    if (position >= (float) (size - 1))
        return size - 1;

    return (int) std::lround (position);
}
