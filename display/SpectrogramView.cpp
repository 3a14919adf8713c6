/*
 * Keeps a history of displayed band levels and paints it as a scrolling picture, with a colour
 * legend and readouts under the pointer. addIntervals turns linear levels into dB rows in the
 * history and records in changedFrom the earliest time they cover. draw maps pixel columns to
 * bands (updateColumns), then writes only the time slots that are new or gained rows (writeSlot,
 * rowsIn) into a ring-shaped image, and blits it in two pieces at the wrap. The drawn* fields
 * remember what the picture was painted with, so any change to size, columns, offsets, range or
 * slot length forces a full repaint; scrollsAt reads the same fields to decide whether a frame
 * would move.
 */
#include "display/SpectrogramView.h"

#include "display/GraphColours.h"
#include "display/SpectrogramGeometry.h"
#include "display/SpectrogramLayout.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
/** The picture's row of a time slot: slots count down the image, so that the newest lies above
    the older ones and the picture scrolls by moving where the image starts. */
int imageRow (std::int64_t slot, int height) noexcept
{
    // In C++ the remainder of a negative slot is negative, so both signs are handled: the row is
    // (-slot) mod height. With height 100, slot 1 lands at row 99, slot 0 at row 0 and slot -1 at
    // row 1, so each newer slot sits one row above the last, wrapping.
    const auto r = (int) (slot % height);
    return r == 0 ? 0 : (r > 0 ? height - r : -r);
}
} // namespace

SpectrogramView::SpectrogramView() : colours (GraphColours::spectrogramAnchors)
{
    // The map's colours are converted to pixels once here, so writeSlot only indexes this table
    // per pixel.
    for (int i = 0; i < ColourMap::size; ++i)
        pixelColours[(size_t) i] = colours.colour (i).getPixelARGB();
}

void SpectrogramView::configure (double newSeconds, const BandPlan& plan, int numBands)
{
    std::vector<double> frequencies;
    // Never more bands than the plan holds, and a negative numBands gives none.
    const auto count = std::min ((size_t) std::max (0, numBands), plan.bands.size());
    frequencies.reserve (count);

    for (size_t b = 0; b < count; ++b)
        frequencies.push_back (plan.bands[b].frequency);

    seconds = newSeconds;

    // Only a real change resizes the per-band buffers and forces a full repaint; an unchanged
    // configuration keeps the picture.
    if (history.setSize (SpectrogramHistory::rowsFor (newSeconds), frequencies))
    {
        scratchDb.assign (frequencies.size(), 0.0f);
        slotLevels.assign (frequencies.size(), 0.0f);
        drawnAll = false;
    }
}

void SpectrogramView::release()
{
    history.release();
    seconds = 0.0;
    scratchDb = {};
    slotLevels = {};
    picture = {};
    legend = {};
    drawnAll = false;
    drawnAnyRow = false;
}

int SpectrogramView::addIntervals (std::uint32_t completedIntervals, const std::vector<float>& levels, float weight,
                                   double nowSeconds)
{
    const auto numBands = history.getNumBands();

    // An unconfigured view, or too few levels for every band, adds nothing and leaves the interval
    // count unseen.
    if (! isConfigured() || (int) levels.size() < numBands)
        return 0;

    for (int b = 0; b < numBands; ++b)
        scratchDb[(size_t) b] = LevelScaling::levelToDb (levels[(size_t) b], weight);

    const auto first = history.getRowsAdded();
    const auto added = history.addIntervals (completedIntervals, scratchDb.data(), nowSeconds);

    if (added > 0)
        changedFrom = std::min (changedFrom, history.startOf (std::max (first, history.getOldestRow())));

    return added;
}

bool SpectrogramView::scrollsAt (double nowSeconds, int height) const noexcept
{
    if (! isConfigured() || height <= 0)
        return false;

    // A full repaint is pending, which always changes the picture.
    if (! drawnAll)
        return true;

    const auto slotSeconds = SpectrogramLayout::slotSeconds (seconds, height);
    const auto newest = SpectrogramLayout::slotOf (nowSeconds, slotSeconds);

    // The same newest slot as the last frame means nothing has scrolled.
    if (newest == drawnNewest)
        return false;

    // Rows the picture shows now, or showed last time: either way it moves.
    const auto oldestShown = (double) (newest - height + 1) * slotSeconds;
    const auto rowsShown = history.getNumFilled() > 0 && history.endOf (history.getRowsAdded() - 1) >= oldestShown;
    // A picture showing rows, now or last frame, moves when a slot passes; a picture of ground
    // alone before and after looks the same and needs no frame.
    return rowsShown || drawnAnyRow;
}

SpectrogramView::Rows SpectrogramView::rowsIn (std::int64_t slot, double slotSeconds) const noexcept
{
    const auto begin = (double) slot * slotSeconds, end = begin + slotSeconds;
    Rows rows;
    // Rows are ordered in time, so the rows meeting the slot are a run: from the first that ends
    // at or after its start, while each starts before its end. A row ending exactly at the slot's
    // start is included.
    rows.first = rows.end = history.firstEndingAtOrAfter (begin);

    while (rows.end < history.getRowsAdded() && history.startOf (rows.end) < end)
        ++rows.end;

    return rows;
}

void SpectrogramView::updateColumns (const FrequencyAxis& axis)
{
    const auto width = axis.getWidth();
    const auto numBands = std::min (axis.getNumBands(), history.getNumBands());
    columnFirst.resize ((size_t) std::max (0, width));
    columnLast.resize (columnFirst.size());

    for (int x = 0; x < width; ++x)
    {
        // A column takes the bands from its own up to just before the next column's. If bandAt
        // gives 5 at x and 8 at x + 1, column x covers bands 5 to 7; if both give 5, the range
        // collapses to band 5 alone. The last column takes every band left.
        const auto first = std::min (axis.bandAt ((float) x), numBands - 1);
        const auto next = x + 1 < width ? std::min (axis.bandAt ((float) (x + 1)), numBands) : numBands;
        columnFirst[(size_t) x] = first;
        columnLast[(size_t) x] = std::max (first, next - 1);
    }
}

void SpectrogramView::writeSlot (juce::Image::BitmapData& pixels, std::int64_t slot, double slotSeconds,
                                 const std::vector<float>& bandOffsetDb, float lowDb, float highDb)
{
    const auto height = pixels.height;
    auto* line = pixels.getLinePointer (imageRow (slot, height));
    const auto rows = rowsIn (slot, slotSeconds);

    // A slot without rows (no audio then, or no longer held) shows the ground.
    if (rows.isEmpty())
    {
        // The image is RGB, so each pixel is written through PixelRGB at the image's pixel stride.
        const juce::PixelARGB ground (juce::Colour (GraphColours::background).getPixelARGB());

        for (int x = 0; x < pixels.width; ++x)
            reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride)->set (ground);

        // A gap breaks the run, so the next slot with rows never copies across it.
        drawnRows = {};
        drawnImageRow = -1;
        return;
    }

    drawnAnyRow = true;

    // Slots showing the same rows (a row longer than a slot) repeat the line just written.
    if (rows.first == drawnRows.first && rows.end == drawnRows.end && drawnImageRow >= 0)
    {
        // Copying the previous line gives the same pixels as recomputing, because the same rows
        // give the same levels.
        std::memcpy (line, pixels.getLinePointer (drawnImageRow), (size_t) (pixels.width * pixels.pixelStride));
        drawnImageRow = imageRow (slot, height);
        return;
    }

    const auto numBands = history.getNumBands();

    for (int b = 0; b < numBands; ++b)
    {
        auto loudest = history.dbAt (rows.first, b);

        for (auto r = rows.first + 1; r < rows.end; ++r)
            loudest = std::max (loudest, history.dbAt (r, b));

        // The loudest level of all rows in the slot, per band, plus that band's offset; bands
        // without an offset get none.
        slotLevels[(size_t) b] = loudest + (b < (int) bandOffsetDb.size() ? bandOffsetDb[(size_t) b] : 0.0f);
    }

    for (int x = 0; x < pixels.width; ++x)
    {
        auto loudest = slotLevels[(size_t) columnFirst[(size_t) x]];

        for (int b = columnFirst[(size_t) x] + 1; b <= columnLast[(size_t) x]; ++b)
            loudest = std::max (loudest, slotLevels[(size_t) b]);

        // Several bands sharing a column show their loudest.
        reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride)
            ->set (pixelColours[(size_t) ColourMap::indexFor (loudest, lowDb, highDb)]);
    }

    drawnRows = rows;
    drawnImageRow = imageRow (slot, height);
}

void SpectrogramView::draw (juce::Graphics& g, const juce::Rectangle<int>& area, const FrequencyAxis& axis,
                            const std::vector<float>& bandOffsetDb, float lowDb, float highDb, double nowSeconds)
{
    const auto width = area.getWidth(), height = area.getHeight();

    if (! isConfigured() || width <= 0 || height <= 0 || axis.getWidth() != width || axis.getNumBands() <= 0)
        return;

    updateColumns (axis);
    const auto slotSeconds = SpectrogramLayout::slotSeconds (seconds, height);

    // What a pixel shows changed: everything is drawn again.
    if (! picture.isValid() || picture.getWidth() != width || picture.getHeight() != height
        || columnFirst != drawnColumnFirst || columnLast.size() != drawnColumnFirst.size() || bandOffsetDb != drawnOffsets
        || lowDb != drawnLowDb || highDb != drawnHighDb || slotSeconds != drawnSlotSeconds)
    {
        // The image is only reallocated when its size changes; other changes just repaint into it.
        if (! picture.isValid() || picture.getWidth() != width || picture.getHeight() != height)
            picture = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());

        drawnAll = false;
        drawnColumnFirst = columnFirst;
        drawnOffsets = bandOffsetDb;
        drawnLowDb = lowDb;
        drawnHighDb = highDb;
        drawnSlotSeconds = slotSeconds;
    }

    const auto newest = SpectrogramLayout::slotOf (nowSeconds, slotSeconds);
    const auto oldest = newest - height + 1;

    // New slots, and the drawn ones that rows arrived in since (the newest drawn may have
    // gained rows; rows seen late may reach a little further back).
    auto from = drawnAll ? std::min (drawnNewest, SpectrogramLayout::slotOf (changedFrom, slotSeconds)) : oldest;
    from = std::max (from, oldest);

    if (! drawnAll)
        drawnAnyRow = false;

    if (from <= newest)
    {
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
        drawnRows = {};
        // The copy shortcut in writeSlot may only use a line written in this pass, as lines from
        // earlier frames may predate rows that arrived since.
        drawnImageRow = -1;

        for (auto s = from; s <= newest; ++s)
            writeSlot (pixels, s, slotSeconds, bandOffsetDb, lowDb, highDb);
    }

    // Once the newest row has scrolled out, the picture holds none.
    if (history.getNumFilled() == 0 || history.endOf (history.getRowsAdded() - 1) < (double) oldest * slotSeconds)
        drawnAnyRow = false;

    drawnNewest = newest;
    drawnAll = true;
    // No rows are pending until addIntervals records some.
    changedFrom = HUGE_VAL;

    // The top of the area shows the newest slot; below the image's end it goes on at its start.
    const auto top = imageRow (newest, height);
    const juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (area);
    g.drawImageAt (picture, area.getX(), area.getY() - top);

    if (top > 0)
        g.drawImageAt (picture, area.getX(), area.getY() - top + height);
}

void SpectrogramView::drawLegend (juce::Graphics& g, const juce::Rectangle<int>& bar, float lowDb, float highDb,
                                  float fontHeight)
{
    if (bar.isEmpty())
        return;

    // The bar's colours do not depend on the range, so the image is rebuilt only when the bar's
    // size changes.
    if (! legend.isValid() || legend.getHeight() != bar.getHeight() || legend.getWidth() != bar.getWidth())
    {
        legend = juce::Image (juce::Image::RGB, bar.getWidth(), bar.getHeight(), false, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (legend, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < bar.getHeight(); ++y)
            for (int x = 0; x < bar.getWidth(); ++x)
                pixels.setPixelColour (x, y, colours.colour (SpectrogramGeometry::legendIndex (y, bar.getHeight())));
    }

    // Marks are kept at least two font heights apart.
    const auto scale = SpectrogramGeometry::legendScale (lowDb, highDb, bar, fontHeight * 2.0);
    constexpr float textWidth = 44.0f, tick = 4.0f;
    const auto textLeft = (float) bar.getRight() + tick + 2.0f;

    // The marks and their texts stand right of the bar, on a dark box over the picture.
    g.setColour (juce::Colour (GraphColours::overlay));
    g.fillRoundedRectangle ({ (float) bar.getX() - 3.0f, (float) bar.getY() - fontHeight * 0.5f - 2.0f,
                              textLeft + textWidth + 3.0f - (float) bar.getX(), (float) bar.getHeight() + fontHeight + 4.0f },
                            3.0f);
    g.drawImageAt (legend, bar.getX(), bar.getY());

    g.setColour (juce::Colour (GraphColours::foreground));
    g.setFont (fontHeight);

    for (const auto& mark : scale.marks)
    {
        const auto y = std::floor (mark.y);
        g.fillRect (juce::Rectangle<float> ((float) bar.getRight(), y, tick, 1.0f));
        // A negative zero compares equal to zero and is passed on as plain zero.
        g.drawText (NumberText::fixed (mark.dB == 0.0 ? 0.0 : mark.dB, scale.decimals) + " dB",
                    juce::Rectangle<float> (textLeft, y - fontHeight * 0.5f, textWidth, fontHeight),
                    juce::Justification::left, false);
    }
}

std::optional<SpectrogramView::Reading> SpectrogramView::readingAt (const juce::Rectangle<int>& area,
                                                                    const FrequencyAxis& axis,
                                                                    const std::vector<float>& bandOffsetDb, int x, int y,
                                                                    double nowSeconds) const
{
    const auto height = area.getHeight();

    if (! isConfigured() || ! area.contains (x, y) || axis.getNumBands() <= 0 || history.getNumFilled() == 0)
        return std::nullopt;

    const auto band = std::min (axis.bandAt ((float) (x - area.getX())), history.getNumBands() - 1);
    const auto slotSeconds = SpectrogramLayout::slotSeconds (seconds, height);
    // Pixel row y is that many slots before the slot holding now.
    const auto slot = SpectrogramLayout::slotOf (nowSeconds, slotSeconds) - (y - area.getY());

    // Before the oldest row held there is nothing to tell.
    if (band < 0 || (double) (slot + 1) * slotSeconds <= history.startOf (history.getOldestRow()))
        return std::nullopt;

    Reading reading;
    reading.band = band;
    const auto rows = rowsIn (slot, slotSeconds);

    if (rows.isEmpty())
    {
        // In a gap there is no level; the age is that of the slot's end, never negative.
        reading.secondsAgo = std::max (0.0, nowSeconds - (double) (slot + 1) * slotSeconds);
        return reading;
    }

    // The same loudest-of-the-slot level and band offset as writeSlot computes for this band.
    auto loudest = history.dbAt (rows.first, band);

    for (auto r = rows.first + 1; r < rows.end; ++r)
        loudest = std::max (loudest, history.dbAt (r, band));

    reading.dB = loudest + (band < (int) bandOffsetDb.size() ? bandOffsetDb[(size_t) band] : 0.0f);
    // The age is that of the newest row in the slot, kept at zero or more.
    reading.secondsAgo = std::max (0.0, nowSeconds - history.endOf (rows.end - 1));
    return reading;
}

juce::String SpectrogramView::ageText (double secondsAgo)
{
    return NumberText::fixed (secondsAgo, 2) + " s ago";
}

juce::String SpectrogramView::levelText (float dB, const char* unit)
{
    return NumberText::fixed ((double) dB, 1) + " " + unit;
}
