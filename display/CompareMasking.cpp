#include "display/CompareMasking.h"

bool CompareMasking::masks (float ownDb, float otherDb, float bottomDb) noexcept
{
    const auto floor = bottomDb + quietDb;

    // Written so that a NaN on either side fails every comparison.
    return ownDb > floor && otherDb > floor && otherDb >= ownDb - marginDb;
}
