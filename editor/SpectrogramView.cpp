/*
 * Keeps a history of band levels in dB and draws it as a picture that scrolls down from the newest
 * time slot at the top. addIntervals stores converted rows in the history. draw writes only the
 * slots not yet in the picture, which is an image used as a ring of lines, and then draws that
 * image in one or two pieces. writeSlot colours each line from the loudest level among the rows
 * and bands a pixel covers. The drawn* fields record what the picture was built from, so that any
 * change in them redraws it whole. readingAt maps a point back to a slot and band in the same way.
 */
#include "editor/SpectrogramView.h"

#include "display/SpectrogramGeometry.h"
#include "display/SpectrogramLayout.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"
#include "style/Palette.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace
{
/** The picture's row of a time slot: slots count down the image, so that the newest lies above
    the older ones and the picture scrolls by moving where the image starts. */
int imageRow (std::int64_t slot, int height) noexcept
{
    // The % keeps the sign of slot, so slots before the first give a negative r. Each slot s lands
    // on line (-s) mod height. With height 100: slot 1 gives 99, slot 2 gives 98, slot 100 gives 0
    // and slot -1 gives 1, so each newer slot sits one line above the last and wraps from 0 to
    // height - 1.
    const auto r = (int) (slot % height);
    return r == 0 ? 0 : (r > 0 ? height - r : -r);
}
} // namespace

SpectrogramView::SpectrogramView() : colours (Palette::spectrogramAnchors)
{
    // The map is converted to pixels once here, so writeSlot only indexes the table for each
    // pixel.
    for (int i = 0; i < ColourMap::size; ++i)
        pixelColours[(size_t) i] = colours.colour (i).getPixelARGB();
}

void SpectrogramView::configure (double seconds, int numBands)
{
    // The buffers are resized only when setSize reports a change. drawnNewest = -1 makes the next
    // draw rebuild the picture, whose lines showed rows that are no longer held.
    if (history.setSize (SpectrogramHistory::rowsFor (seconds), numBands))
    {
        scratchDb.assign ((size_t) numBands, 0.0f);
        slotLevels.assign ((size_t) numBands, 0.0f);
        drawnNewest = -1;
    }
}

void SpectrogramView::release()
{
    history.release();
    scratchDb = {};
    slotLevels = {};
    picture = {};
    legend = {};
    // With nothing held, the next draw after configure starts from an empty picture.
    drawnNewest = -1;
}

int SpectrogramView::addIntervals (std::uint32_t completedIntervals, const std::vector<float>& levels, float weight)
{
    const auto numBands = history.getNumBands();

    // Too few levels, or an unconfigured history, adds no rows and returns 0.
    if (! isConfigured() || (int) levels.size() < numBands)
        return 0;

    // Every interval completed since the last call gets this same row of weighted dB values.
    for (int b = 0; b < numBands; ++b)
        scratchDb[(size_t) b] = LevelScaling::levelToDb (levels[(size_t) b], weight);

    return history.addIntervals (completedIntervals, scratchDb.data());
}

// Gives each pixel column the range of bands from the band at x up to the one before the band at x
// + 1. For example, bandAt(3) = 5 and bandAt(4) = 8 gives column 3 the bands 5..7. If several
// pixels share band 5, each of them gets 5..5. The last column runs to the final band.
void SpectrogramView::updateColumns (const FrequencyAxis& axis)
{
    const auto width = axis.getWidth();
    const auto numBands = std::min (axis.getNumBands(), history.getNumBands());
    columnFirst.resize ((size_t) std::max (0, width));
    columnLast.resize (columnFirst.size());

    for (int x = 0; x < width; ++x)
    {
        // Clamping to the history's band count keeps the indices inside slotLevels when the axis
        // has more bands.
        const auto first = std::min (axis.bandAt ((float) x), numBands - 1);
        const auto next = x + 1 < width ? std::min (axis.bandAt ((float) (x + 1)), numBands) : numBands;
        columnFirst[(size_t) x] = first;
        columnLast[(size_t) x] = std::max (first, next - 1);
    }
}

float SpectrogramView::slotDb (std::int64_t slot, int band, int height) const noexcept
{
    const auto rows = SpectrogramLayout::slot (slot, history.getNumRows(), height);
    auto loudest = -std::numeric_limits<float>::infinity();

    // The slot's rows are cut to those still held, which run from rowsAdded - numRows (at least 0)
    // to rowsAdded - 1. If no rows remain, the result stays -infinity.
    for (auto r = std::max<std::int64_t> ({ rows.first, history.getRowsAdded() - history.getNumRows(), 0 });
         r <= std::min (rows.last, history.getRowsAdded() - 1); ++r)
        loudest = std::max (loudest, history.dbAt (r, band));

    return loudest;
}

void SpectrogramView::writeSlot (juce::Image::BitmapData& pixels, std::int64_t slot,
                                 const std::vector<float>& bandOffsetDb, float lowDb, float highDb)
{
    const auto height = pixels.height;
    auto* line = pixels.getLinePointer (imageRow (slot, height));
    const auto rows = SpectrogramLayout::slot (slot, history.getNumRows(), height);
    // This uses the same clamping as slotDb, so the reading and the picture agree.
    const auto oldest = std::max<std::int64_t> (0, history.getRowsAdded() - history.getNumRows());
    const auto first = std::max (rows.first, oldest);
    const auto last = std::min (rows.last, history.getRowsAdded() - 1);

    // A slot without rows (not yet measured, or no longer held) shows the background.
    if (first > last)
    {
        const juce::PixelARGB ground (juce::Colour (Palette::background).getPixelARGB());

        for (int x = 0; x < pixels.width; ++x)
            reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride)->set (ground);

        // Clearing these stops the next slot from copying a background line.
        drawnFirstRow = drawnLastRow = -1;
        drawnImageRow = -1;
        return;
    }

    // Slots showing the same rows (a row taller than a pixel) repeat the line just written.
    if (first == drawnFirstRow && last == drawnLastRow && drawnImageRow >= 0)
    {
        // drawnImageRow moves to this line, so a third slot over the same rows copies from here.
        std::memcpy (line, pixels.getLinePointer (drawnImageRow), (size_t) (pixels.width * pixels.pixelStride));
        drawnImageRow = imageRow (slot, height);
        return;
    }

    const auto numBands = history.getNumBands();

    for (int b = 0; b < numBands; ++b)
    {
        auto loudest = history.dbAt (first, b);

        for (auto r = first + 1; r <= last; ++r)
            loudest = std::max (loudest, history.dbAt (r, b));

        // The band's loudest row gets its offset added. Bands beyond bandOffsetDb get none.
        slotLevels[(size_t) b] = loudest + (b < (int) bandOffsetDb.size() ? bandOffsetDb[(size_t) b] : 0.0f);
    }

    for (int x = 0; x < pixels.width; ++x)
    {
        // A column covering several bands shows the loudest of them.
        auto loudest = slotLevels[(size_t) columnFirst[(size_t) x]];

        for (int b = columnFirst[(size_t) x] + 1; b <= columnLast[(size_t) x]; ++b)
            loudest = std::max (loudest, slotLevels[(size_t) b]);

        reinterpret_cast<juce::PixelRGB*> (line + x * pixels.pixelStride)
            ->set (pixelColours[(size_t) ColourMap::indexFor (loudest, lowDb, highDb)]);
    }

    drawnFirstRow = first;
    drawnLastRow = last;
    drawnImageRow = imageRow (slot, height);
}

void SpectrogramView::draw (juce::Graphics& g, const juce::Rectangle<int>& area, const FrequencyAxis& axis,
                            const std::vector<float>& bandOffsetDb, float lowDb, float highDb)
{
    const auto width = area.getWidth(), height = area.getHeight();

    if (! isConfigured() || width <= 0 || height <= 0 || axis.getWidth() != width || axis.getNumBands() <= 0)
        return;

    updateColumns (axis);

    // What a pixel shows changed: everything is drawn again.
    if (! picture.isValid() || picture.getWidth() != width || picture.getHeight() != height
        || columnFirst != drawnColumnFirst || columnLast.size() != drawnColumnFirst.size() || bandOffsetDb != drawnOffsets
        || lowDb != drawnLowDb || highDb != drawnHighDb)
    {
        // The image is reallocated only on a size change. Other changes rewrite the existing one.
        if (! picture.isValid() || picture.getWidth() != width || picture.getHeight() != height)
            picture = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());

        // Setting -1 makes from start height - 1 slots before newest, which rewrites every line.
        drawnNewest = -1;
        drawnColumnFirst = columnFirst;
        drawnOffsets = bandOffsetDb;
        drawnLowDb = lowDb;
        drawnHighDb = highDb;
    }

    const auto newest = std::max<std::int64_t> (0, SpectrogramLayout::newestSlot (history.getRowsAdded(),
                                                                                  history.getNumRows(), height));

    // The newest slot drawn before may have gained rows since; older ones are complete.
    const auto from = drawnNewest < 0 ? newest - height + 1 : std::max (drawnNewest, newest - height + 1);

    // For example, with height 100 and newest 250, a drawnNewest of 248 rewrites slots 248..250
    // (248 again because it may have gained rows). A drawnNewest of 100, or -1, rewrites 151..250,
    // since only 100 slots fit.
    if (from <= newest)
    {
        juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::writeOnly);
        // The first slot of this frame is computed rather than copied from a line of an earlier
        // frame.
        drawnFirstRow = drawnLastRow = -1;
        drawnImageRow = -1;

        for (auto s = from; s <= newest; ++s)
            writeSlot (pixels, s, bandOffsetDb, lowDb, highDb);
    }

    drawnNewest = newest;

    // The top of the area shows the newest slot; below the image's end it goes on at its start.
    const auto top = imageRow (newest, height);
    // The saved state restores the clip after the two draws below.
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

    // The bar's colours depend only on its size, so the dB range does not rebuild it.
    if (! legend.isValid() || legend.getHeight() != bar.getHeight() || legend.getWidth() != bar.getWidth())
    {
        legend = juce::Image (juce::Image::RGB, bar.getWidth(), bar.getHeight(), false, juce::SoftwareImageType());
        juce::Image::BitmapData pixels (legend, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < bar.getHeight(); ++y)
            for (int x = 0; x < bar.getWidth(); ++x)
                pixels.setPixelColour (x, y, colours.colour (SpectrogramGeometry::legendIndex (y, bar.getHeight())));
    }

    const auto scale = SpectrogramGeometry::legendScale (lowDb, highDb, bar, fontHeight * 2.0);
    constexpr float textWidth = 44.0f, tick = 4.0f;
    const auto textLeft = (float) bar.getRight() + tick + 2.0f;

    // The marks and their texts stand right of the bar, on a dark box over the picture.
    g.setColour (juce::Colour (Palette::overlay));
    // The box reaches half a font height above and below the bar, so the labels at its ends fit
    // inside.
    g.fillRoundedRectangle ({ (float) bar.getX() - 3.0f, (float) bar.getY() - fontHeight * 0.5f - 2.0f,
                              textLeft + textWidth + 3.0f - (float) bar.getX(), (float) bar.getHeight() + fontHeight + 4.0f },
                            3.0f);
    g.drawImageAt (legend, bar.getX(), bar.getY());

    g.setColour (juce::Colour (Palette::foreground));
    g.setFont (fontHeight);

    for (const auto& mark : scale.marks)
    {
        // Flooring puts the tick on a whole pixel row.
        const auto y = std::floor (mark.y);
        g.fillRect (juce::Rectangle<float> ((float) bar.getRight(), y, tick, 1.0f));
        // Since -0.0 == 0.0, a mark at negative zero prints as 0.
        g.drawText (NumberText::fixed (mark.dB == 0.0 ? 0.0 : mark.dB, scale.decimals) + " dB",
                    juce::Rectangle<float> (textLeft, y - fontHeight * 0.5f, textWidth, fontHeight),
                    juce::Justification::left, false);
    }
}

std::optional<SpectrogramView::Reading> SpectrogramView::readingAt (const juce::Rectangle<int>& area,
                                                                    const FrequencyAxis& axis,
                                                                    const std::vector<float>& bandOffsetDb, int x,
                                                                    int y) const
{
    const auto height = area.getHeight();

    if (! isConfigured() || ! area.contains (x, y) || axis.getNumBands() <= 0)
        return std::nullopt;

    // The band is clamped to those the history holds, like the columns in updateColumns.
    const auto band = std::min (axis.bandAt ((float) (x - area.getX())), history.getNumBands() - 1);
    const auto newest = SpectrogramLayout::newestSlot (history.getRowsAdded(), history.getNumRows(), height);
    // Each pixel down from the area's top is one slot older, matching draw's newest-at-top layout.
    const auto slot = newest - (y - area.getY());
    const auto rows = SpectrogramLayout::slot (slot, history.getNumRows(), height);
    const auto last = std::min (rows.last, history.getRowsAdded() - 1);

    // A point whose slot has no held row gives no reading, where draw shows the background.
    if (newest < 0 || band < 0 || ! history.holds (last))
        return std::nullopt;

    Reading reading;
    reading.band = band;
    reading.dB = slotDb (slot, band, height) + (band < (int) bandOffsetDb.size() ? bandOffsetDb[(size_t) band] : 0.0f);
    // For example, with 500 rows added and last = 490, the age is 9 intervals of intervalSeconds.
    reading.secondsAgo = (double) (history.getRowsAdded() - 1 - last) * SpectrogramHistory::intervalSeconds;
    return reading;
}

juce::String SpectrogramView::ageText (double seconds)
{
    return NumberText::fixed (seconds, 2) + " s ago";
}

juce::String SpectrogramView::levelText (float dB, const char* unit)
{
    return NumberText::fixed ((double) dB, 1) + " " + unit;
}
