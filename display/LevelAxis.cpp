/*
 * Builds the vertical dB scale from an offset, height and range; any range not listed falls back
 * to the default one.
 */
#include "display/LevelAxis.h"

#include <algorithm>
#include <iterator>

LevelAxis::LevelAxis (int levelOffset, int heightInPixels, int rangeDb) noexcept
    : range (rangeOrDefault (rangeDb)),
      top ((float) levelOffset + headroomDb),
      height ((float) std::max (heightInPixels, 2))
{
    // Dividing height - 1 puts the bottom row on offset minus range, e.g. range 70 at height 321
    // gives 320 / 80 = 4 pixels per dB.
    pixelsPerDb = (height - 1.0f) / ((float) range.rangeDb + headroomDb);
}

const LevelAxis::Range* LevelAxis::findRange (int rangeDb) noexcept
{
    const auto found = std::find_if (std::begin (ranges), std::end (ranges),
                                     [rangeDb] (const Range& r) { return r.rangeDb == rangeDb; });
    return found != std::end (ranges) ? found : nullptr;
}

const LevelAxis::Range& LevelAxis::rangeOrDefault (int rangeDb) noexcept
{
    const auto* found = findRange (rangeDb);
    // The default, 70, is in ranges, so this lookup finds it.
    return found != nullptr ? *found : *findRange (defaultRangeDb);
}
