/*
 * Draws held peaks as short lines, one per visible bar, or in column mode as one line across every
 * pixel column with upright joins between steps.
 */
#include "display/PeakLines.h"

#include <algorithm>

juce::Rectangle<float> PeakLines::line (float dB, float left, float width, const LevelAxis& levels) noexcept
{
    const auto top = levels.dbToY (dB);

    // The negated test also drops NaN, and a peak whose row is at or past the height draws
    // nothing.
    if (! (top < levels.getHeight()))
        return {};

    // A peak above the top is pinned to row 0, not skipped.
    return { left, std::max (top, 0.0f), width, lineHeight };
}

void PeakLines::draw (juce::Graphics& g, const std::vector<float>& peaksDb, const std::vector<float>& offsetsDb,
                      const FrequencyAxis& axis, const LevelAxis& levels, juce::Colour colour)
{
    const auto numBands = axis.getNumBands();

    // Both vectors are indexed by band, so any size mismatch skips the whole draw.
    if (numBands <= 0 || (int) peaksDb.size() != numBands || (int) offsetsDb.size() != numBands)
        return;

    g.setColour (colour);

    const auto peakDb = [&] (int band) { return peaksDb[(size_t) band] + offsetsDb[(size_t) band]; };

    if (! axis.isColumnMode())
    {
        for (int i = axis.firstVisibleBand(); i < axis.endVisibleBand(); ++i)
        {
            const auto bar = line (peakDb (i), axis.barLeft (i), axis.getBarWidth(), levels);

            if (! bar.isEmpty())
                g.fillRect (bar);
        }

        return;
    }

    auto previous = juce::Rectangle<float>();

    for (int x = 0; x < axis.getWidth(); ++x)
    {
        const auto column = line (peakDb (axis.bandAt ((float) x)), (float) x, 1.0f, levels);

        if (! column.isEmpty())
        {
            // Stretching this column up or down to the previous top fills the step, e.g. tops at
            // 52 and 40 draw rows 40 to 54 here.
            const auto join = previous.isEmpty() ? column : column.getUnion (column.withY (previous.getY()));
            g.drawVerticalLine (x, join.getY(), join.getBottom());
        }

        previous = column;
    }
}
