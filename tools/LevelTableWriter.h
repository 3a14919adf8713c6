#pragma once

#include "display/SpectrumCurve.h"
#include "engine/BandPlan.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    Formats band levels as CSV: comma-separated, '.' as the decimal point whatever the process
    locale (NumberText writes the numbers), one header line, '\n' line ends.

    One moment: one row per band, "band,frequency_hz,level_db,rms", then ",peak_db" when peaks
    are given, ",level_db_1" ... for each compared curve and ",note" (the nearest note to the
    band's centre, "A4 +0 ct") when asked for.
    A time series: one row per moment, "time_s" and then one column per band headed by the
    band's centre frequency in Hz, each cell the level in dB or the linear RMS.

    level_db is the level as the display weights it (LevelScaling::levelToDb with the
    resolution's band weight, floored at -100 dB). Any thread.
*/
class LevelTableWriter
{
public:
    /** The header of the one-moment table, without the peak column. */
    static constexpr const char* levelColumns = "band,frequency_hz,level_db,rms";

    /** The name of the peak column, after the level columns when there are peaks. */
    static constexpr const char* peakColumn = "peak_db";

    /** The name of a time series' first column. */
    static constexpr const char* timeColumn = "time_s";

    /** The name of the note column, last in the one-moment table when notes are asked for. */
    static constexpr const char* noteColumn = "note";

    /** The start of the compared curves' columns' names, followed by their number from 1. */
    static constexpr const char* comparedColumnPrefix = "level_db_";

    /** Writes the one-moment table for the plan's bands; levels holds one linear RMS level per
        band (missing ones count as 0). With peaks (held levels in dB, one per band; missing ones
        count as the floor) a peak_db column follows the others. Each compared curve (levels in
        dB as level_db holds them, at its own band frequencies) then adds a column with its
        level at each row's frequency: the value of its step there as its outline draws it
        (SpectrumCurve::stepAt), empty outside its bands. With notes a note column comes last.
        Returns false if the stream failed. */
    static bool writeLevels (juce::OutputStream& stream, const BandPlan& plan, const std::vector<float>& levels,
                             const std::vector<float>& peaksDb = {}, bool notes = false,
                             const std::vector<SpectrumCurve>& compared = {});

    /** Writes the time series' header line. Returns false if the stream failed. */
    static bool writeSeriesHeader (juce::OutputStream& stream, const BandPlan& plan);

    /** Writes one time-series row: the time and one cell per band of the plan, in dB (as
        displayed) or as linear RMS. Returns false if the stream failed. */
    static bool writeSeriesRow (juce::OutputStream& stream, const BandPlan& plan, double seconds,
                                const std::vector<float>& levels, bool decibels);

    /** About how many bytes a time series of that many rows and bands takes (typical cell
        widths), for refusing outputs too big to be meant. */
    static double estimateSeriesBytes (juce::int64 numRows, int numBands, bool decibels) noexcept;

    /** The dB value written for a linear level at a resolution. */
    static float displayedDb (float level, int resolution) noexcept;
};
