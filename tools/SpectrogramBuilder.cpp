/*
 * Turns timed per-band levels into a grid of one-byte colour indices. addStep maps each time to a
 * column through columnAt and keeps the per-band maximum in loudest while steps stay in one
 * column. When a step reaches a later column, addStep writes the gathered column and fills any
 * skipped columns through storeColumn. finish writes the column still held in loudest.
 */
#include "tools/SpectrogramBuilder.h"

#include "display/ColourMap.h"
#include "engine/LevelScaling.h"

#include <algorithm>
#include <cmath>

SpectrogramBuilder::SpectrogramBuilder (int bands, int columns, double total, float bandWeight, float low, float high)
    : numBands (std::max (0, bands)), numColumns (std::max (1, columns)), totalSeconds (total), weight (bandWeight),
      lowDb (low), highDb (high), indices ((size_t) numBands * (size_t) numColumns, 0), loudest ((size_t) numBands, 0.0f)
{
}

int SpectrogramBuilder::columnAt (double seconds) const noexcept
{
    // A total or time that is zero, negative or NaN maps to column 0; the negated comparisons also
    // catch NaN.
    if (! (totalSeconds > 0.0) || ! (seconds > 0.0))
        return 0;

    // Example: 100 columns over 10 s, 2.57 s gives floor(25.7) = column 25; times at or past the
    // end clamp to the last column.
    return (int) std::min ((double) (numColumns - 1), std::floor (seconds / totalSeconds * numColumns));
}

void SpectrogramBuilder::storeColumn (int column, const std::vector<float>& columnLevels)
{
    auto* out = indices.data() + (size_t) column * (size_t) numBands;
    // With fewer levels than bands, the column's upper bands keep their earlier index, 0 if never
    // written.
    const auto n = std::min ((size_t) numBands, columnLevels.size());

    for (size_t b = 0; b < n; ++b)
    {
        const auto dB = LevelScaling::levelToDb (columnLevels[b], weight) + (b < bandOffsetDb.size() ? bandOffsetDb[b] : 0.0f);
        out[b] = (juce::uint8) ColourMap::indexFor (dB, lowDb, highDb);
    }

    numFilled = std::max (numFilled, column + 1);
}

void SpectrogramBuilder::setBandOffsets (const std::vector<float>& offsetDb)
{
    bandOffsetDb = offsetDb;
}

void SpectrogramBuilder::addStep (double seconds, const std::vector<float>& levels)
{
    const auto column = columnAt (seconds);

    if (column == current)
    {
        // The largest RMS is the largest displayed level: dB are taken once per column.
        for (size_t b = 0; b < loudest.size() && b < levels.size(); ++b)
            loudest[b] = std::max (loudest[b], levels[b]);

        return;
    }

    if (current >= 0)
        storeColumn (current, loudest);

    // Columns between the last step and this one are covered by this step's measurement.
    for (int c = current + 1; c < column; ++c)
        storeColumn (c, levels);

    // Zeroing first stops bands beyond a short levels vector from keeping the previous column's
    // maxima.
    std::fill (loudest.begin(), loudest.end(), 0.0f);
    std::copy_n (levels.begin(), std::min (levels.size(), loudest.size()), loudest.begin());
    current = column;
}

void SpectrogramBuilder::finish()
{
    if (current >= 0)
        storeColumn (current, loudest);
}

size_t SpectrogramBuilder::getStateBytes() const noexcept
{
    return indices.capacity() * sizeof (juce::uint8) + (loudest.capacity() + bandOffsetDb.capacity()) * sizeof (float);
}
