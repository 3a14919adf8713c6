/*
 * Builds the 256-entry table by linear RGB interpolation between evenly spaced anchors, and maps
 * dB levels onto table indices.
 */
#include "display/ColourMap.h"

#include <algorithm>
#include <cmath>

ColourMap::ColourMap (const juce::uint32* anchors, int numAnchors)
{
    jassert (numAnchors >= 2);

    for (int i = 0; i < size; ++i)
    {
        // With 3 anchors, index 128 gives 128 * 2 / 255 ≈ 1.004, so low is 1 and t ≈ 0.004. Index
        // 255 gives exactly 2, which is clamped to low 1 with t 1, giving the last anchor.
        const auto position = (float) i * (float) (numAnchors - 1) / (float) (size - 1);
        const auto low = std::min ((int) position, numAnchors - 2);
        const auto t = position - (float) low;
        const auto mix = [t] (juce::uint8 a, juce::uint8 b) {
            return (juce::uint8) juce::roundToInt ((float) a + ((float) b - (float) a) * t);
        };
        const juce::Colour a (anchors[low]), b (anchors[low + 1]);
        table[(size_t) i] = juce::Colour (mix (a.getRed(), b.getRed()), mix (a.getGreen(), b.getGreen()),
                                          mix (a.getBlue(), b.getBlue()));
    }
}

juce::Colour ColourMap::colour (int index) const noexcept
{
    return table[(size_t) juce::jlimit (0, size - 1, index)];
}

int ColourMap::indexFor (float dB, float low, float high) noexcept
{
    const auto position = (dB - low) / (high - low) * (float) (size - 1);

    // Negated so that a NaN position, which fails every comparison, also lands here.
    if (! (position > 0.0f))
        return 0;

    if (position >= (float) (size - 1))
        return size - 1;

    return (int) std::lround (position);
}
