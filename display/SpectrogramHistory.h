#pragma once

#include <cstdint>
#include <vector>

/**
    The live spectrogram's memory: a fixed ring of rows, one per measurement interval of the
    engine, each holding every band's displayed level in dB (band weight applied; no level
    offset, tilt or weighting, so that those can change under it). Levels are kept to 0.01 dB in
    16 bits: a minute at 1/192 octave (6000 rows of 2169 bands) takes 26 MB.

    Memory is taken only by setSize() when the row or band count changes; adding rows never
    allocates. Rows follow the engine's count of ended intervals, so rows for intervals the
    reader did not see (a late timer) are added too, repeating the latest levels.

    Any single thread (the graph's message thread).
*/
class SpectrogramHistory
{
public:
    /** The engine's measurement interval, in seconds: the time one row stands for. */
    static constexpr double intervalSeconds = 0.01;

    /** Rows for a time in seconds: one per interval, at least 1. */
    static int rowsFor (double seconds) noexcept;

    /** Sizes the ring; when rows or bands differ from the current ones it allocates, empties
        the ring and forgets the interval count. Returns whether it did. */
    bool setSize (int rows, int bands);

    /** Frees the memory: no rows, no bands. */
    void release();

    int getNumRows() const noexcept { return numRows; }
    int getNumBands() const noexcept { return numBands; }

    /** Rows added since the last setSize() (not limited to the ring's size): the absolute index
        of the next row. */
    std::int64_t getRowsAdded() const noexcept { return rowsAdded; }

    /** Rows that hold levels: at most the ring's size. */
    int getNumFilled() const noexcept;

    /** Adds count rows of the same levels (dB, getNumBands() of them); only the last
        getNumRows() of them are written. */
    void addRows (int count, const float* levelsDb) noexcept;

    /** Adds a row for each interval ended since the count seen at the last call (the engine's
        count of ended intervals, which wraps at 2^32), repeating these levels. The first call
        after setSize(), and a count that went back (a new filter bank), only remember the
        count. Returns the rows added. */
    int addIntervals (std::uint32_t completedIntervals, const float* levelsDb) noexcept;

    /** The level of a band in the row with that absolute index (getRowsAdded() - 1 is the
        newest); the row must still be held. */
    float dbAt (std::int64_t row, int band) const noexcept;

    /** Whether the row with that absolute index is still held. */
    bool holds (std::int64_t row) const noexcept { return row >= 0 && row < rowsAdded && row >= rowsAdded - numRows; }

private:
    static std::int16_t toStored (float dB) noexcept;

    int numRows = 0;
    int numBands = 0;
    std::vector<std::int16_t> cells; ///< row after row, numBands each; absolute row r at r % numRows
    std::int64_t rowsAdded = 0;
    std::uint32_t lastIntervals = 0;
    bool countSeen = false;
};
