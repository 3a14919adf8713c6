#include "display/SpectrogramHistory.h"

#include <algorithm>
#include <cmath>

int SpectrogramHistory::rowsFor (double seconds) noexcept
{
    const auto rows = std::lround (seconds / intervalSeconds);
    return rows >= 1 && rows <= 1000000 ? (int) rows : 1;
}

bool SpectrogramHistory::setSize (int rows, int bands)
{
    rows = std::max (0, rows);
    bands = std::max (0, bands);

    if (rows == numRows && bands == numBands)
        return false;

    numRows = rows;
    numBands = bands;
    cells.assign ((size_t) rows * (size_t) bands, 0);
    cells.shrink_to_fit();
    rowsAdded = 0;
    countSeen = false;
    return true;
}

void SpectrogramHistory::release()
{
    numRows = 0;
    numBands = 0;
    cells = {};
    rowsAdded = 0;
    countSeen = false;
}

int SpectrogramHistory::getNumFilled() const noexcept
{
    return (int) std::min<std::int64_t> (rowsAdded, numRows);
}

std::int16_t SpectrogramHistory::toStored (float dB) noexcept
{
    // -inf (a silent band) and NaN take the lowest value.
    if (! (dB > -327.0f))
        return -32700;

    return (std::int16_t) std::lround (std::min (dB, 327.0f) * 100.0f);
}

void SpectrogramHistory::addRows (int count, const float* levelsDb) noexcept
{
    if (count <= 0 || numRows <= 0)
        return;

    // Rows that would be overwritten within this call are skipped, not written twice.
    const auto written = std::min (count, numRows);
    rowsAdded += count - written;

    for (int k = 0; k < written; ++k, ++rowsAdded)
    {
        auto* row = cells.data() + (size_t) (rowsAdded % numRows) * (size_t) numBands;

        for (int b = 0; b < numBands; ++b)
            row[b] = toStored (levelsDb[b]);
    }
}

int SpectrogramHistory::addIntervals (std::uint32_t completedIntervals, const float* levelsDb) noexcept
{
    const auto passed = (std::uint32_t) (completedIntervals - lastIntervals);
    const auto first = ! countSeen;
    countSeen = true;
    lastIntervals = completedIntervals;

    // A count that went back reads as a huge step forward; a new bank starts its own count.
    if (first || passed >= 0x80000000u)
        return 0;

    const auto rows = (int) std::min<std::uint32_t> (passed, 0x7fffffffu);
    addRows (rows, levelsDb);
    return rows;
}

float SpectrogramHistory::dbAt (std::int64_t row, int band) const noexcept
{
    return (float) cells[(size_t) (row % numRows) * (size_t) numBands + (size_t) band] * 0.01f;
}
