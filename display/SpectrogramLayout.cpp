#include "display/SpectrogramLayout.h"

#include "display/SpectrogramGeometry.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The rows the bars' part may take: from its least (minimumPartHeight below a reserved top)
    to the graph less the spectrogram's least; none (highest < lowest) when both do not fit. */
struct Heights
{
    int lowest, highest;
};

Heights barsHeights (int height, int reservedTop) noexcept
{
    return { SpectrogramLayout::minimumPartHeight + std::max (0, reservedTop), height - 1 - SpectrogramLayout::minimumPartHeight };
}

/** The bars' height for a split share: the handle line lies right under them. */
int barsHeightFor (float split, int height, int reservedTop) noexcept
{
    auto limits = barsHeights (height, reservedTop);

    // A title too tall for both parts gives way first; then the parts take halves.
    if (limits.highest < limits.lowest)
        limits = barsHeights (height, 0);

    if (limits.highest < limits.lowest)
        return height / 2;

    const auto share = std::isfinite (split) ? split : 0.5f;
    return juce::jlimit (limits.lowest, limits.highest, (int) std::lround (share * (float) height));
}
} // namespace

SpectrogramLayout SpectrogramLayout::of (ViewSettings::Spectrogram mode, float split, int width, int height,
                                         int reservedTop) noexcept
{
    SpectrogramLayout layout;
    width = std::max (0, width);
    height = std::max (0, height);
    reservedTop = juce::jlimit (0, height, reservedTop);

    switch (mode)
    {
        case ViewSettings::Spectrogram::fullWindow:
        {
            // The newest rows start below the title, unless that would leave too little.
            const auto top = height - reservedTop >= minimumPartHeight ? reservedTop : 0;
            layout.spectrogram = { 0, top, width, height - top };
            break;
        }

        case ViewSettings::Spectrogram::belowBars:
        {
            const auto barsHeight = barsHeightFor (split, height, reservedTop);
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

float SpectrogramLayout::splitAt (int y, int height, int reservedTop) noexcept
{
    if (height <= 0)
        return 0.5f;

    // The row the share gives back (barsHeightFor) is the row the pointer asked for, limited.
    const auto row = barsHeightFor ((float) y / (float) height, height, juce::jlimit (0, height, reservedTop));
    return (float) row / (float) height;
}

juce::Rectangle<int> SpectrogramLayout::legendBar (const juce::Rectangle<int>& area, int bottomMargin) noexcept
{
    constexpr int margin = 8, width = 8, tallest = 240;
    const auto height = std::min (tallest, area.getHeight() - 2 * margin - std::max (0, bottomMargin));

    if (height < 20 || area.getWidth() < 120 + timeAxisWidth)
        return {};

    return { area.getX() + timeAxisWidth + margin, area.getY() + margin, width, height };
}

double SpectrogramLayout::slotSeconds (double seconds, int height) noexcept
{
    return height > 0 && seconds > 0.0 ? seconds / (double) height : 1.0;
}

std::int64_t SpectrogramLayout::slotOf (double time, double slotSeconds) noexcept
{
    return (std::int64_t) std::floor (time / slotSeconds);
}

void SpectrogramLayout::timeMarks (double seconds, int height, double minimumSpacing, std::vector<TimeMark>& marks)
{
    marks.clear();

    if (height <= 1 || ! (seconds > 0.0) || ! (minimumSpacing > 0.0))
        return;

    const auto rowsPerSecond = (double) height / seconds;
    const auto step = SpectrogramGeometry::niceStep (minimumSpacing / rowsPerSecond);

    for (auto k = 1; ; ++k)
    {
        const auto y = (int) std::lround ((double) k * step * rowsPerSecond);

        if (y >= height)
            break;

        marks.push_back ({ (double) k * step, y });
    }
}
