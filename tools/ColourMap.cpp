/*
 * Maps spectrogram levels to colours: a 256-entry table is built once by linear RGB interpolation
 * between the palette's anchor colours, and indexFor turns a dB level into an index into it.
 */
#include "tools/ColourMap.h"

#include "style/Palette.h"

#include <array>
#include <cmath>

namespace
{
constexpr int numAnchors = (int) std::size (Palette::spectrogramAnchors);

std::array<juce::Colour, ColourMap::size> buildTable()
{
    std::array<juce::Colour, ColourMap::size> table;

    for (int i = 0; i < ColourMap::size; ++i)
    {
        // Index 0 lands on the first anchor and index size - 1 on the last; clamping low to
        // numAnchors - 2 keeps low + 1 in range, so the last entry takes t = 1 and the code needs
        // at least two anchors.
        const auto position = (float) i * (float) (numAnchors - 1) / (float) (ColourMap::size - 1);
        const auto low = std::min ((int) position, numAnchors - 2);
        const auto t = position - (float) low;
        const auto mix = [t] (juce::uint8 a, juce::uint8 b) {
            return (juce::uint8) juce::roundToInt ((float) a + ((float) b - (float) a) * t);
        };
        const juce::Colour a (Palette::spectrogramAnchors[low]), b (Palette::spectrogramAnchors[low + 1]);
        table[(size_t) i] = juce::Colour (mix (a.getRed(), b.getRed()), mix (a.getGreen(), b.getGreen()),
                                          mix (a.getBlue(), b.getBlue()));
    }

    return table;
}
} // namespace

juce::Colour ColourMap::colour (int index) noexcept
{
    // Built on the first call; the language makes this static's initialisation thread-safe.
    static const auto table = buildTable();
    return table[(size_t) juce::jlimit (0, size - 1, index)];
}

int ColourMap::indexFor (float dB, float low, float high) noexcept
{
    // Example: low -60, high 0 and dB -30 give 127.5, which lround takes away from zero to 128.
    const auto position = (dB - low) / (high - low) * (float) (size - 1);

    // Written as a negated test so that NaN, for which every comparison is false, lands on index
    // 0.
    if (! (position > 0.0f))
        return 0;

    if (position >= (float) (size - 1))
        return size - 1;

    return (int) std::lround (position);
}
