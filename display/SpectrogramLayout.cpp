#include "display/SpectrogramLayout.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The bars' height for a split share: the handle line lies right under them. */
int barsHeightFor (float split, int height) noexcept
{
    const auto lowest = SpectrogramLayout::minimumPartHeight;
    const auto highest = height - 1 - SpectrogramLayout::minimumPartHeight;

    // Too small for both parts at their least: halves.
    if (highest < lowest)
        return height / 2;

    const auto share = std::isfinite (split) ? split : 0.5f;
    return juce::jlimit (lowest, highest, (int) std::lround (share * (float) height));
}
} // namespace

SpectrogramLayout SpectrogramLayout::of (ViewSettings::Spectrogram mode, float split, int width, int height) noexcept
{
    SpectrogramLayout layout;
    width = std::max (0, width);
    height = std::max (0, height);

    switch (mode)
    {
        case ViewSettings::Spectrogram::fullWindow:
            layout.spectrogram = { 0, 0, width, height };
            break;

        case ViewSettings::Spectrogram::belowBars:
        {
            const auto barsHeight = barsHeightFor (split, height);
            layout.bars = { 0, 0, width, barsHeight };
            layout.handleY = barsHeight;
            layout.spectrogram = { 0, barsHeight + 1, width, std::max (0, height - barsHeight - 1) };
            break;
        }

        case ViewSettings::Spectrogram::off:
        default:
            layout.bars = { 0, 0, width, height };
            break;
    }

    return layout;
}

float SpectrogramLayout::splitAt (int y, int height) noexcept
{
    if (height <= 0)
        return 0.5f;

    const auto highest = height - 1 - minimumPartHeight;
    const auto row = highest < minimumPartHeight ? height / 2 : juce::jlimit (minimumPartHeight, highest, y);
    return (float) row / (float) height;
}

juce::Rectangle<int> SpectrogramLayout::legendBar (const juce::Rectangle<int>& area, int bottomMargin) noexcept
{
    constexpr int margin = 8, width = 8, tallest = 240;
    const auto height = std::min (tallest, area.getHeight() - 2 * margin - std::max (0, bottomMargin));

    if (height < 20 || area.getWidth() < 120)
        return {};

    return { area.getX() + margin, area.getY() + margin, width, height };
}

SpectrogramLayout::Slot SpectrogramLayout::slot (std::int64_t s, int rows, int height) noexcept
{
    if (rows <= 0 || height <= 0)
        return { -1, -1 };

    const auto floorDiv = [] (std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const auto first = floorDiv (s * rows, height);
    const auto next = floorDiv ((s + 1) * rows, height);
    return { first, std::max (first, next - 1) };
}

std::int64_t SpectrogramLayout::newestSlot (std::int64_t rowsAdded, int rows, int height) noexcept
{
    if (rowsAdded <= 0 || rows <= 0 || height <= 0)
        return -1;

    // The last slot whose first row is at most the newest row rowsAdded - 1.
    return (rowsAdded * height - 1) / rows;
}
