#include "display/LevelAxis.h"

#include <algorithm>

LevelAxis::LevelAxis (int levelOffset, int heightInPixels) noexcept
    : top ((float) levelOffset + headroomDb),
      height ((float) std::max (heightInPixels, 2))
{
    pixelsPerDb = (height - 1.0f) / rangeDb;
}
