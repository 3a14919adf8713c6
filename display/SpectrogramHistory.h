#pragma once

#include <cstdint>
#include <vector>

/**
    The live spectrogram's memory: a fixed ring of rows, one per measurement interval of the
    engine, each holding every band's displayed level in dB (band weight applied; no level
    offset, tilt or weighting, so that those can change under it) and the time it was measured
    on the display's clock (seconds). Levels are kept to 0.01 dB in 16 bits: a minute at 1/192
    octave (6000 rows of 2169 bands) takes 26 MB.

    Time is what places a row: rows measured close after each other (less than gapSeconds
    apart) cover the time between them, so a running analysis shows as one unbroken stretch
    whatever the host's block size; a row after a longer pause covers one interval only, and
    the pause shows as a gap (no audio reached the analyser).

    Memory is taken only by setSize() when the row count or the bands change; adding rows never
    allocates. A new size keeps the newest rows that fit, and new bands take each row's level
    at the old band nearest in frequency, so a change of history length or resolution keeps
    what was seen. Rows follow the engine's count of ended intervals, so rows for intervals the
    reader did not see (a late timer) are added too, repeating the latest levels, one interval
    apart before the time they were seen.
    Any single thread (the graph's message thread).
*/
class SpectrogramHistory
{
public:
    /** The engine's measurement interval, in seconds: the time one row stands for at least. */
    static constexpr double intervalSeconds = 0.01;

    /** Rows measured further apart than this lie either side of a gap. Longer than any host
        block (8192 samples at 44.1 kHz are 0.19 s), so only a real pause shows as one. */
    static constexpr double gapSeconds = 0.25;

    /** Rows for a time in seconds: one per interval, at least 1. */
    static int rowsFor (double seconds) noexcept;

    /** Sizes the ring for rows of the bands at these frequencies (Hz, ascending). When the row
        count or the bands differ from the current ones it allocates, keeps the newest rows that
        fit and carries their levels over to the new bands (each takes the old band nearest to
        it in log frequency). Returns whether it changed anything. */
    bool setSize (int rows, const std::vector<double>& bandFrequencies);

    /** Frees the memory: no rows, no bands. */
    void release();

    int getNumRows() const noexcept { return numRows; }
    int getNumBands() const noexcept { return (int) frequencies.size(); }

    /** Rows added since the ring was empty (not limited to the ring's size): the absolute index
        of the next row. */
    std::int64_t getRowsAdded() const noexcept { return rowsAdded; }

    /** The oldest row still held (equal to getRowsAdded() when none is). */
    std::int64_t getOldestRow() const noexcept { return rowsAdded - getNumFilled(); }

    /** Rows that hold levels: at most the ring's size. */
    int getNumFilled() const noexcept { return filled; }

    /** Adds count rows of the same levels (dB, getNumBands() of them), measured one interval
        apart, the last at nowSeconds (which must not go back); only the last getNumRows() of
        them are written. */
    void addRows (int count, const float* levelsDb, double nowSeconds) noexcept;

    /** Adds a row for each interval ended since the count seen at the last call (the engine's
        count of ended intervals, which wraps at 2^32), repeating these levels, the last
        measured at nowSeconds. The first call after the ring was emptied, and a count that went
        back (a new filter bank), only remember the count. Returns the rows added. */
    int addIntervals (std::uint32_t completedIntervals, const float* levelsDb, double nowSeconds) noexcept;

    /** The level of a band in the row with that absolute index; the row must still be held. */
    float dbAt (std::int64_t row, int band) const noexcept;

    /** When the row was measured: the end of the time it covers. The row must be held. */
    double endOf (std::int64_t row) const noexcept;

    /** Where the time the row covers begins: the previous row's end when that was less than
        gapSeconds before, else one interval before its own end. The row must be held. */
    double startOf (std::int64_t row) const noexcept;

    /** The first held row that ends at or after a time; getRowsAdded() when none does. */
    std::int64_t firstEndingAtOrAfter (double time) const noexcept;

    /** Whether the row with that absolute index is still held. */
    bool holds (std::int64_t row) const noexcept { return row >= getOldestRow() && row < rowsAdded; }

    /** The frequencies of the bands the rows hold. */
    const std::vector<double>& getFrequencies() const noexcept { return frequencies; }

private:
    static std::int16_t toStored (float dB) noexcept;
    void empty() noexcept;

    int numRows = 0;
    std::vector<double> frequencies;
    std::vector<std::int16_t> cells; ///< row after row, one per band each; absolute row r at r % numRows
    std::vector<double> ends;        ///< the measuring time of each row, at r % numRows
    std::int64_t rowsAdded = 0;
    int filled = 0; ///< rows held, the newest ones: at most numRows
    std::uint32_t lastIntervals = 0;
    bool countSeen = false;
};
