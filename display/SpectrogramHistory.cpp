/*
 * Stores spectrogram rows in a ring of 16-bit hundredths of a dB, one value per band plus each
 * row's end time. Rows keep absolute indices counted by rowsAdded, and a row's slot is its index
 * modulo numRows. addIntervals turns a running interval count into rows, setSize carries kept rows
 * over to new bands, and the time queries search end times, which never decrease.
 */
#include "display/SpectrogramHistory.h"

#include <algorithm>
#include <cmath>

int SpectrogramHistory::rowsFor (double seconds) noexcept
{
    // Whole intervals; a count below 1 or above a million falls back to 1.
    const auto rows = std::lround (seconds / intervalSeconds);
    return rows >= 1 && rows <= 1000000 ? (int) rows : 1;
}

bool SpectrogramHistory::setSize (int rows, const std::vector<double>& bandFrequencies)
{
    rows = std::max (0, rows);

    // Same size and bands: nothing is rebuilt, and false reports that.
    if (rows == numRows && bandFrequencies == frequencies)
        return false;

    const auto newBands = bandFrequencies.size();
    std::vector<std::int16_t> newCells ((size_t) rows * newBands, 0);
    std::vector<double> newEnds ((size_t) rows, 0.0);
    // Keeps the newest rows, at most the new row count; with no old bands there is nothing to
    // read.
    const auto kept = (int) std::min<std::int64_t> (rows, frequencies.empty() ? 0 : getNumFilled());

    if (kept > 0 && newBands > 0)
    {
        // Each new band reads the old band nearest to it in log frequency.
        std::vector<size_t> from (newBands);

        for (size_t j = 0; j < newBands; ++j)
        {
            const auto f = bandFrequencies[j];
            const auto upper = (size_t) (std::lower_bound (frequencies.begin(), frequencies.end(), f) - frequencies.begin());

            // Nearest old band in log frequency, clamped at the ends; a tie goes to the upper
            // band, e.g. 150 Hz between 100 and 225 (ratio 1.5 each) takes 225.
            if (upper == 0)
                from[j] = 0;
            else if (upper == frequencies.size())
                from[j] = upper - 1;
            else
                from[j] = std::log (f / frequencies[upper - 1]) < std::log (frequencies[upper] / f) ? upper - 1 : upper;
        }

        const auto oldBands = frequencies.size();

        // E.g. 100 rows added, going from 10 rows to 4: rows 96 to 99 move from slots 6 to 9 into
        // slots 0 to 3.
        for (auto r = rowsAdded - kept; r < rowsAdded; ++r)
        {
            const auto* source = cells.data() + (size_t) (r % numRows) * oldBands;
            auto* target = newCells.data() + (size_t) (r % rows) * newBands;

            for (size_t j = 0; j < newBands; ++j)
                target[j] = source[from[j]];

            newEnds[(size_t) (r % rows)] = ends[(size_t) (r % numRows)];
        }
    }

    // The kept rows keep their absolute indices, so a reader's slots stay where they were.
    numRows = rows;
    frequencies = bandFrequencies;
    cells = std::move (newCells);
    ends = std::move (newEnds);
    filled = kept;
    return true;
}

void SpectrogramHistory::release()
{
    numRows = 0;
    frequencies = {};
    cells = {};
    ends = {};
    // Frees the storage as well; empty() alone only resets the counts and keeps the buffers.
    empty();
}

void SpectrogramHistory::empty() noexcept
{
    rowsAdded = 0;
    filled = 0;
    countSeen = false;
}

std::int16_t SpectrogramHistory::toStored (float dB) noexcept
{
    // -inf (a silent band) and NaN take the lowest value.
    if (! (dB > -327.0f))
        return -32700;

    // Clamped to ±327 dB so hundredths fit int16, e.g. -12.34 dB stores -1234.
    return (std::int16_t) std::lround (std::min (dB, 327.0f) * 100.0f);
}

void SpectrogramHistory::addRows (int count, const float* levelsDb, double nowSeconds) noexcept
{
    if (count <= 0 || numRows <= 0)
        return;

    // Rows that would be overwritten within this call are skipped, not written twice.
    const auto written = std::min (count, numRows);
    const auto numBands = frequencies.size();
    // -HUGE_VAL lets the first rows keep their own times.
    const auto lastEnd = getNumFilled() > 0 ? endOf (rowsAdded - 1) : -HUGE_VAL;
    // Skipped rows still advance rowsAdded, so indices follow the interval count, e.g. 12 rows
    // into a ring of 10 skip 2 and write the last 10.
    rowsAdded += count - written;

    for (int k = 0; k < written; ++k, ++rowsAdded)
    {
        const auto slot = (size_t) (rowsAdded % numRows);
        auto* row = cells.data() + slot * numBands;

        for (size_t b = 0; b < numBands; ++b)
            row[b] = toStored (levelsDb[b]);

        // Intervals seen late ended one interval apart before now, never before the last row.
        ends[slot] = std::max (lastEnd, nowSeconds - (double) (written - 1 - k) * intervalSeconds);
    }

    filled = (int) std::min<std::int64_t> ((std::int64_t) filled + count, numRows);
}

int SpectrogramHistory::addIntervals (std::uint32_t completedIntervals, const float* levelsDb, double nowSeconds) noexcept
{
    // Unsigned subtraction stays right across a wrap of the 32-bit count.
    const auto passed = (std::uint32_t) (completedIntervals - lastIntervals);
    const auto first = ! countSeen;
    countSeen = true;
    lastIntervals = completedIntervals;

    // A count that went back reads as a huge step forward; a new bank starts its own count.
    if (first || passed >= 0x80000000u)
        return 0;

    const auto rows = (int) std::min<std::uint32_t> (passed, 0x7fffffffu);
    addRows (rows, levelsDb, nowSeconds);
    return rows;
}

float SpectrogramHistory::dbAt (std::int64_t row, int band) const noexcept
{
    return (float) cells[(size_t) (row % numRows) * frequencies.size() + (size_t) band] * 0.01f;
}

double SpectrogramHistory::endOf (std::int64_t row) const noexcept
{
    return ends[(size_t) (row % numRows)];
}

double SpectrogramHistory::startOf (std::int64_t row) const noexcept
{
    const auto end = endOf (row);

    // A row starts where the previous one ended when the gap is under gapSeconds; otherwise it
    // spans one interval before its end.
    if (holds (row - 1))
        if (const auto previous = endOf (row - 1); end - previous < gapSeconds)
            return previous;

    return end - intervalSeconds;
}

std::int64_t SpectrogramHistory::firstEndingAtOrAfter (double time) const noexcept
{
    // Binary search over the held rows, relying on ends never decreasing; gives rowsAdded when
    // every row ends before time.
    auto low = getOldestRow(), high = rowsAdded;

    while (low < high)
    {
        const auto middle = low + (high - low) / 2;

        if (endOf (middle) < time)
            low = middle + 1;
        else
            high = middle;
    }

    return low;
}
