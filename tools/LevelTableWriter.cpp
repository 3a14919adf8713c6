/*
 * Turns a band plan and its linear levels into CSV text. writeLevels builds a table for one
 * moment, while a time series needs writeSeriesHeader once and then writeSeriesRow for each
 * moment, in that order. Each method builds its whole table or line in one juce::String, writes it
 * with a single call and returns that call's result. levelAt lets a levels vector shorter than the
 * plan stand for silence in the bands it lacks.
 */
#include "tools/LevelTableWriter.h"

#include "display/SpectrumCurve.h"
#include "display/NoteName.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"

namespace
{
// Frequencies and dB are written to a thousandth, seconds to a microsecond.
constexpr int frequencyDecimals = 3;
constexpr int dbDecimals = 3;
constexpr int timeDecimals = 6;

// Typical widths with the separator: "12.345678," "-46.753," "0.008767874,".
constexpr double timeCellBytes = 11.0;
// These are the widths estimateSeriesBytes counts per cell, with the comma included.
constexpr double decibelCellBytes = 8.0;
constexpr double rmsCellBytes = 12.0;

// A band past the end of levels reads as 0, so every band of the plan still gets its row or cell.
float levelAt (const std::vector<float>& levels, size_t band) noexcept
{
    return band < levels.size() ? levels[band] : 0.0f;
}
} // namespace

double LevelTableWriter::estimateSeriesBytes (juce::int64 numRows, int numBands, bool decibels) noexcept
{
    // For example, 1000 rows of 100 bands take 1000 * (11 + 100 * 8) = 811000 bytes in dB, or 1000
    // * (11 + 100 * 12) = 1211000 bytes as RMS.
    return (double) numRows * (timeCellBytes + numBands * (decibels ? decibelCellBytes : rmsCellBytes));
}

float LevelTableWriter::displayedDb (float level, int resolution) noexcept
{
    // The resolution's band weight goes in, so the number matches what the display draws for that
    // level.
    return LevelScaling::levelToDb (level, LevelScaling::bandWeight (resolution));
}

bool LevelTableWriter::writeLevels (juce::OutputStream& stream, const BandPlan& plan, const std::vector<float>& levels,
                                    const std::vector<float>& peaksDb, bool notes,
                                    const std::vector<SpectrumCurve>& compared)
{
    const bool withPeaks = ! peaksDb.empty();
    juce::String text (levelColumns);
    text << (withPeaks ? juce::String (",") + peakColumn : juce::String());

    // Compared columns are numbered from 1, so two curves add ",level_db_1,level_db_2".
    for (size_t n = 1; n <= compared.size(); ++n)
        text << ',' << comparedColumnPrefix << (int) n;

    text << (notes ? juce::String (",") + noteColumn : juce::String()) << '\n';

    for (size_t i = 0; i < plan.bands.size(); ++i)
    {
        const auto level = levelAt (levels, i);
        text << (int) i << ',' << NumberText::fixed (plan.bands[i].frequency, frequencyDecimals) << ','
             << NumberText::fixed (displayedDb (level, plan.resolution), dbDecimals) << ',' << NumberText::shortest (level);

        if (withPeaks)
            text << ',' << NumberText::fixed (i < peaksDb.size() ? peaksDb[i] : LevelScaling::floorDb, dbDecimals);

        for (const auto& curve : compared)
        {
            text << ',';

            // Outside the curve's bands stepAt is negative; the comma is still written so later
            // columns keep their place.
            if (const auto step = curve.stepAt (plan.bands[i].frequency); step >= 0)
                text << NumberText::fixed (curve.levelsDb[(size_t) step], dbDecimals);
        }

        if (notes)
            text << ',' << NoteName::text (plan.bands[i].frequency);

        text << '\n';
    }

    return stream.writeText (text, false, false, nullptr);
}

bool LevelTableWriter::writeSeriesHeader (juce::OutputStream& stream, const BandPlan& plan)
{
    juce::String text (timeColumn);

    for (const auto& band : plan.bands)
        text << ',' << NumberText::fixed (band.frequency, frequencyDecimals);

    text << '\n';
    return stream.writeText (text, false, false, nullptr);
}

bool LevelTableWriter::writeSeriesRow (juce::OutputStream& stream, const BandPlan& plan, double seconds,
                                       const std::vector<float>& levels, bool decibels)
{
    juce::String text (NumberText::fixed (seconds, timeDecimals));
    // There is room for about 12 bytes per band (the RMS width) plus the time, so most rows need
    // no growing.
    text.preallocateBytes (plan.bands.size() * 12 + 16);

    for (size_t i = 0; i < plan.bands.size(); ++i)
    {
        const auto level = levelAt (levels, i);
        text << ',' << (decibels ? NumberText::fixed (displayedDb (level, plan.resolution), dbDecimals) : NumberText::shortest (level));
    }

    text << '\n';
    return stream.writeText (text, false, false, nullptr);
}
