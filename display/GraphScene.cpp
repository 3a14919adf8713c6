/*
 * Turns one frame's content (levels, band plan, views, compared tracks, spectrogram), the frame's
 * size and the pointer into ready-to-draw data: a layout, per-band drawn offsets, bar levels and
 * colours, outline points, masking lanes, a legend and a hover read-out. update runs these steps
 * in a fixed order, because later steps read what earlier ones wrote. Masking needs barDb and
 * compared, and the read-out needs spectrogram, barDb and compared. Work that is costly and
 * changes rarely is kept between frames: the band offsets, the reference's outline, and per
 * compared track its outline and its levels at our bands. Each is redone when the layout or the
 * offsets change, reported as laidOutAgain, or when its own inputs change.
 */
#include "display/GraphScene.h"

#include "display/CompareMasking.h"
#include "display/DrawnOffset.h"
#include "display/GraphColours.h"
#include "display/NoteName.h"
#include "display/CurveOutline.h"
#include "display/SpectrogramView.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
/** The read-out's text height: the graph's own, whatever the picture's text scale. */
constexpr float readoutFontHeight = GraphGeometry::fontHeight;

/** Height of one read-out line. */
constexpr float readoutLine = 10.0f;

/** The narrowest read-out box. */
constexpr float readoutMinimumWidth = 56.0f;
} // namespace

// The level is the step's stored level plus the drawn offset at that step's own frequency, not at
// the frequency asked for. A negative step index from stepAt gives NaN, which the read-out shows
// as "-".
float GraphScene::drawnLevelAt (const SpectrumCurve& curve, double frequency, const ViewSettings& views) noexcept
{
    const auto k = curve.stepAt (frequency);

    if (k < 0)
        return std::numeric_limits<float>::quiet_NaN();

    return curve.levelsDb[(size_t) k] + DrawnOffset::dbAt (curve.frequencies[(size_t) k], views);
}

// True only when the scene was laid out for exactly this size, the bars fill the whole frame, and
// there is no spectrogram and no compared track. bandOffsetDb must also hold one offset per value.
bool GraphScene::showsBarsAloneAt (int width, int height, size_t numValues) const noexcept
{
    return layout.width == width && layout.height == height && layout.parts.bars == juce::Rectangle<int> (width, height)
        && spectrogram == nullptr && compared.empty() && bandOffsetDb.size() == numValues;
}

// Screen rows grow downward, so the highest bar is the smallest y. The search starts at the level
// area's height, which is also the result when no band is visible. The end is capped by all three
// sizes so that no index runs past levels or bandOffsetDb.
float GraphScene::highestBarRow (const std::vector<float>& levels, float weight) const noexcept
{
    auto top = layout.levels.getHeight();
    const auto end = std::min ({ layout.axis.endVisibleBand(), (int) levels.size(), (int) bandOffsetDb.size() });

    for (int i = layout.axis.firstVisibleBand(); i < end; ++i)
        top = std::min (top, layout.levels.dbToY (LevelScaling::levelToDb (levels[(size_t) i], weight) + bandOffsetDb[(size_t) i]));

    return top;
}

float GraphScene::highestPeakRow (const std::vector<float>& peaksDb) const noexcept
{
    auto top = layout.levels.getHeight();
    const auto end = std::min ({ layout.axis.endVisibleBand(), (int) peaksDb.size(), (int) bandOffsetDb.size() });

    for (int i = layout.axis.firstVisibleBand(); i < end; ++i)
        top = std::min (top, layout.levels.dbToY (peaksDb[(size_t) i] + bandOffsetDb[(size_t) i]));

    return top;
}

// Steps run in this order: layout, offsets, bars, peaks, outlines, masking, legend, spectrogram
// range, then the read-out, which reads what the others left.
void GraphScene::update (const GraphContent& content, const Frame& frame, const Pointer& pointer)
{
    const auto& views = content.views;
    GraphLayout::Input input;
    input.width = frame.width;
    input.height = frame.height;
    input.numBands = (int) content.levels.size();
    input.levelOffset = content.levelOffset;
    input.levelRangeDb = views.levelRangeDb;
    input.zoom = views.zoom;
    input.spectrogram = views.spectrogram;
    input.spectrogramSplit = views.spectrogramSplit;
    input.spectrogramSeconds = views.spectrogramSeconds;
    input.text = frame.text;
    input.title = frame.title;
    input.controls = frame.controls;

    auto laidOutAgain = layout.update (input, content.plan);
    const OffsetKey key { views.tiltDbPerOctave, views.weighting };

    // A new layout, or a new tilt or weighting, changes every band's offset. laidOutAgain is then
    // forced true so that the outline and masking caches downstream are rebuilt with the new
    // offsets too.
    if (laidOutAgain || ! offsetsValid || ! (key == offsetKey))
    {
        DrawnOffset::forBands (content.plan, content.levels.size(), views, bandOffsetDb);
        offsetKey = key;
        offsetsValid = true;
        laidOutAgain = true;
    }

    updateBars (content);

    // Peaks are kept only when there is one per band; otherwise they are dropped rather than drawn
    // against the wrong bands.
    if (content.peaksDb.size() == content.levels.size())
        peaksDb = content.peaksDb;
    else
        peaksDb.clear();

    updateOutlines (content, laidOutAgain);
    updateMasking (content, laidOutAgain);
    updateLegend (content);

    // The spectrogram is drawn only when the content has one and the layout gave it an area; the
    // painter checks this pointer.
    const auto spectrogramShown = content.spectrogram != nullptr && ! layout.parts.spectrogram.isEmpty();
    spectrogram = spectrogramShown ? content.spectrogram : nullptr;

    // The colours span the level offset down to the bars' floor, as the scale does.
    spectrogramHighDb = (float) content.levelOffset;
    // The colour range runs from the level offset down to the scale's bottom, so the spectrogram's
    // colours match the bars' scale.
    spectrogramLowDb = LevelAxis::bottomDb (spectrogramHighDb, views.levelRangeDb);
    now = content.now;
    selection = pointer.selection;

    // Runs last: it tests spectrogram and reads barDb and compared, all set above.
    updateReadout (content, pointer);
}

// Fills barDb and barColours with one entry per level. It uses bandOffsetDb, which update has just
// refreshed.
void GraphScene::updateBars (const GraphContent& content)
{
    const auto n = content.levels.size();
    const auto gain = LevelScaling::offsetGain (content.levelOffset);

    // A band without any level reads at the floor; where the scale reaches below the floor it
    // draws nothing there rather than a block of silence.
    const auto hideSilence = LevelAxis::bottomDb ((float) content.levelOffset, content.views.levelRangeDb) < LevelScaling::floorDb;

    barDb.resize (n);
    barColours.resize (n);

    for (size_t i = 0; i < n; ++i)
    {
        const auto dB = LevelScaling::levelToDb (content.levels[i], content.weight);
        // The floor test uses the unweighted-by-offset dB. A silent band becomes minus infinity
        // only when hideSilence holds; otherwise it keeps the floor plus its offset. A band past
        // the end of changes gets 0 as its change.
        barDb[i] = hideSilence && dB <= LevelScaling::floorDb ? -std::numeric_limits<float>::infinity() : dB + bandOffsetDb[i];
        barColours[i] = GraphGeometry::barColour ((int) i, (int) n, i < content.changes.size() ? content.changes[i] : 0.0f, gain);
    }
}

// The reference outline is laid out again only for a new layout or offsets, or when the reference
// differs from the one last laid out.
void GraphScene::updateOutlines (const GraphContent& content, bool laidOutAgain)
{
    reference.colour = juce::Colour (GraphColours::reference);

    if (laidOutAgain || content.reference != laidOutReference)
    {
        CurveOutline::layout (content.reference, content.views, content.plan, layout.axis, layout.levels, reference.points);
        laidOutReference = content.reference;
    }

    // Compared tracks lie over the bars; a full-window spectrogram shows none.
    const auto numTracks = layout.parts.bars.isEmpty() ? (size_t) 0 : content.comparedTracks().size();
    compared.resize (numTracks);
    trackCaches.resize (numTracks);

    for (size_t k = 0; k < numTracks; ++k)
    {
        const auto& track = content.comparedTracks()[k];
        auto& cache = trackCaches[k];
        compared[k].colour = track.colour;

        // With eight tracks of a few thousand values each, the logarithms of a layout cost more
        // than the drawing: laid out again only for a new curve, axis or views.
        if (laidOutAgain || cache.name != track.name || cache.revision != track.revision || compared[k].points.empty())
        {
            CurveOutline::layout (track.curve, content.views, content.plan, layout.axis, layout.levels, compared[k].points);
            cache.name = track.name;
            cache.revision = track.revision;
            cache.atBands.clear();
        }
    }
}

// Rebuilds the lanes every frame from barDb and each compared track's cached levels at our bands.
// There is one lane per compared track, and none when masking is off, no track is compared, or
// there are no bands.
void GraphScene::updateMasking (const GraphContent& content, bool laidOutAgain)
{
    lanes.clear();
    lanesArea = {};

    // Only bands present in all three of barDb, the plan and the axis are tested, so every index
    // below stays in range.
    const auto numBands = (int) std::min ({ barDb.size(), content.plan.bands.size(), (size_t) layout.axis.getNumBands() });

    if (! content.views.compareMasking || compared.empty() || numBands <= 0)
        return;

    const auto s = layout.getInput().text.scale;
    const auto& bars = layout.parts.bars;

    // The lanes lie along the bars' bottom, above the frequency labels where those share it.
    const auto bottom = (float) bars.getBottom() - (bars.getBottom() == layout.labelsBottom ? 20.0f * s : 0.0f);
    const auto rowHeight = laneHeight * s;
    lanesArea = { 0.0f, bottom - rowHeight * (float) compared.size(), (float) layout.width, rowHeight * (float) compared.size() };
    const auto bottomDb = LevelAxis::bottomDb ((float) content.levelOffset, content.views.levelRangeDb);
    const auto& axis = layout.axis;

    for (size_t k = 0; k < compared.size(); ++k)
    {
        const auto& track = content.comparedTracks()[k];
        auto& cache = trackCaches[k];

        // A track's drawn level at our bands changes only with its curve, the plan and the
        // views, not with our own levels: looked up once, compared every frame.
        if (laidOutAgain || (int) cache.atBands.size() != numBands)
        {
            cache.atBands.resize ((size_t) numBands);

            for (int i = 0; i < numBands; ++i)
                cache.atBands[(size_t) i] = drawnLevelAt (track.curve, content.plan.bands[(size_t) i].frequency, content.views);
        }

        Lane lane;
        lane.colour = track.colour;
        // Each row starts s below its slot and is s shorter, which leaves an s-high gap of ground
        // between the rows.
        lane.row = { 0.0f, lanesArea.getY() + rowHeight * (float) k + s, (float) layout.width, rowHeight - s };

        // The range check guards against bandAt giving a band outside the tested ones, such as one
        // past the last.
        const auto masked = [&] (int band) {
            return band >= 0 && band < numBands && CompareMasking::masks (barDb[(size_t) band], cache.atBands[(size_t) band], bottomDb);
        };

        if (! axis.isColumnMode())
        {
            for (int i = axis.firstVisibleBand(); i < std::min (axis.endVisibleBand(), numBands); ++i)
                if (masked (i))
                    lane.spans.push_back ({ axis.barLeft (i), axis.barLeft (i) + axis.getBarWidth() });
        }
        else
        {
            // In column mode, one span per pixel would be wasteful, so touching columns are
            // merged. With columns 10, 11 and 12 masked, the result is one span from 10 to 13.
            for (int x = 0; x < axis.getWidth(); ++x)
            {
                if (! masked (axis.bandAt ((float) x)))
                    continue;

                if (! lane.spans.empty() && lane.spans.back().getEnd() == (float) x)
                    lane.spans.back().setEnd ((float) x + 1.0f);
                else
                    lane.spans.push_back ({ (float) x, (float) x + 1.0f });
            }
        }

        lanes.push_back (std::move (lane));
    }
}

// Builds the legend only when tracks are compared: this track first, then each compared track in
// order, in rows under one dark box.
void GraphScene::updateLegend (const GraphContent& content)
{
    legend.clear();
    legendBox = {};

    if (compared.empty())
        return;

    const auto s = layout.getInput().text.scale;
    const juce::Font font (legendFontHeight * s);
    const auto rowHeight = (legendFontHeight + 4.0f) * s;
    const auto swatch = legendFontHeight * 0.7f * s;

    // Right of the level scale's texts, at the top of the bars (the top right holds the
    // window's title and panel).
    const auto left = 8.0f * GraphGeometry::fontHeight * s;
    const auto top = (float) layout.parts.bars.getY() + 6.0f * s;
    auto textWidth = 0.0f;

    // Each entry's row comes from how many entries already exist, so the rows stack in the order
    // they are added. textWidth keeps the widest name seen so far.
    const auto add = [&] (const juce::String& name, juce::Colour colour, bool own) {
        LegendEntry entry;
        entry.name = name;
        entry.colour = colour;
        entry.own = own;
        const auto y = top + rowHeight * (float) legend.size();
        entry.swatch = { left, y + (rowHeight - swatch) * 0.5f, swatch, swatch };
        entry.text = { left + swatch + 4.0f * s, y, 0.0f, rowHeight };
        textWidth = std::max (textWidth, font.getStringWidthFloat (name));
        legend.push_back (std::move (entry));
    };

    add (content.ownName.isNotEmpty() ? content.ownName : juce::String ("This track"), juce::Colour (GraphColours::foreground), true);

    for (size_t k = 0; k < compared.size(); ++k)
        add (content.comparedTracks()[k].name, content.comparedTracks()[k].colour, false);

    // The text widths can be set only now, once the widest name is known, so every entry gets the
    // same width.
    for (auto& entry : legend)
        entry.text.setWidth (textWidth + 2.0f * s);

    // The box reaches 4·s left of the swatch and 3·s above the first row, with room for swatch,
    // gap and widest text plus margins.
    legendBox = { left - 4.0f * s, top - 3.0f * s, swatch + textWidth + 12.0f * s, rowHeight * (float) legend.size() + 6.0f * s };
}

// The read-out is empty unless the pointer hovers. Over a shown spectrogram, the spectrogram's own
// read-out replaces the bar read-out.
void GraphScene::updateReadout (const GraphContent& content, const Pointer& pointer)
{
    readout.clear();
    readoutBox = {};

    if (! pointer.hovering)
        return;

    if (spectrogram != nullptr && layout.parts.spectrogram.contains (pointer.position))
    {
        updateSpectrogramReadout (content, pointer);
        return;
    }

    const auto& plan = content.plan;
    const auto band = layout.axis.bandAt ((float) pointer.position.x);

    // A column that maps to no band in the plan, such as bandAt giving a negative band, shows no
    // read-out at all.
    if (band < 0 || band >= (int) plan.bands.size())
        return;

    const auto& views = content.views;
    const auto frequency = plan.bands[(size_t) band].frequency;
    const auto level = layout.levels.yToDb ((float) pointer.position.y);
    const auto box = GraphGeometry::hoverBoxPosition (pointer.position.x, pointer.position.y, layout.width, layout.height).toFloat();
    const juce::Font font (readoutFontHeight);
    const auto unit = FrequencyWeighting::info (views.weighting).unit;
    const auto foreground = juce::Colour (GraphColours::foreground);

    auto frequencyText = GraphGeometry::hoverFrequencyText (frequency);
    const auto levelText = GraphGeometry::hoverLevelText (level, unit);
    auto boxWidth = readoutMinimumWidth;

    // The note follows the frequency on its line; the dark box then widens to the text, as it
    // does to a weighted level's longer unit.
    if (views.noteNames)
    {
        frequencyText << "  " << NoteName::text (frequency);
        boxWidth = std::max (boxWidth, font.getStringWidthFloat (frequencyText) + 6.0f);
    }

    if (views.weighting != FrequencyWeighting::Mode::z)
        boxWidth = std::max (boxWidth, font.getStringWidthFloat (levelText) + 6.0f);

    // Beside compared tracks: this track's level in its band, then each track's level at the
    // same frequency and how far it lies from this one's, all as drawn.
    std::vector<std::pair<juce::String, juce::Colour>> levelLines;

    // Level lines appear only beside compared tracks, and only when this band has a bar level.
    if (! compared.empty() && band < (int) barDb.size())
    {
        const auto own = barDb[(size_t) band];
        const auto levelOrDash = [&] (float dB) { return std::isfinite (dB) ? NumberText::fixed ((double) dB, 1) + " " + unit : juce::String ("-"); };
        const auto ownName = content.ownName.isNotEmpty() ? content.ownName : juce::String ("This track");
        levelLines.push_back ({ ownName + ": " + levelOrDash (own), foreground });

        for (size_t k = 0; k < compared.size(); ++k)
        {
            const auto dB = drawnLevelAt (content.comparedTracks()[k].curve, frequency, views);
            auto text = content.comparedTracks()[k].name + ": " + levelOrDash (dB);

            // The difference is the track's level minus this track's. A "+" is added only when it
            // is not negative, since a negative number carries its own minus. Example: own −20.0
            // and track −17.5 give "(+2.5)".
            if (std::isfinite (dB) && std::isfinite (own))
                text << " (" << (dB >= own ? "+" : "") << NumberText::fixed ((double) (dB - own), 1) << ")";

            levelLines.push_back ({ text, content.comparedTracks()[k].colour });
        }
    }

    for (const auto& line : levelLines)
        boxWidth = std::max (boxWidth, font.getStringWidthFloat (line.first) + 6.0f);

    // The box height is 26: two lines of 10 plus 3 above and 3 below. Each level line adds 10, so
    // two compared tracks (three level lines) give 56.
    readoutBox = { box.x - 3.0f, box.y - 3.0f, boxWidth, 26.0f + readoutLine * (float) levelLines.size() };
    // The frequency line is laid at least 100 wide even when the box is narrower; the level line
    // is always 100 wide.
    readout.push_back ({ frequencyText, foreground, { box.x, box.y, std::max (100.0f, boxWidth), readoutLine } });
    readout.push_back ({ levelText, foreground, { box.x, box.y + readoutLine, 100.0f, readoutLine } });

    for (size_t k = 0; k < levelLines.size(); ++k)
        readout.push_back ({ levelLines[k].first, levelLines[k].second,
                             { box.x, box.y + 2.0f * readoutLine + readoutLine * (float) k, boxWidth, readoutLine } });
}

// Shows three lines — frequency (with note), the level drawn there or "no audio", and its age.
// Nothing is shown when the spectrogram gives no reading or the band lies outside the plan.
void GraphScene::updateSpectrogramReadout (const GraphContent& content, const Pointer& pointer)
{
    const auto reading = spectrogram->readingAt (layout.parts.spectrogram, layout.axis, bandOffsetDb, pointer.position.x,
                                                 pointer.position.y, content.now);

    if (! reading || reading->band >= (int) content.plan.bands.size())
        return;

    // Frequency (and note) as over the bars, then the level drawn there and its age.
    const auto& views = content.views;
    const auto frequency = content.plan.bands[(size_t) reading->band].frequency;
    auto frequencyText = GraphGeometry::hoverFrequencyText (frequency);

    if (views.noteNames)
        frequencyText << "  " << NoteName::text (frequency);

    const juce::String lines[] = { frequencyText,
                                   reading->dB ? SpectrogramView::levelText (*reading->dB, FrequencyWeighting::info (views.weighting).unit)
                                               : juce::String ("no audio"),
                                   SpectrogramView::ageText (reading->secondsAgo) };
    const auto box = GraphGeometry::hoverBoxPosition (pointer.position.x, pointer.position.y, layout.width, layout.height).toFloat();
    const juce::Font font (readoutFontHeight);
    auto boxWidth = readoutMinimumWidth;

    for (const auto& line : lines)
        boxWidth = std::max (boxWidth, font.getStringWidthFloat (line) + 6.0f);

    // Three lines of 10 plus 6 of margin make a 36-high box.
    readoutBox = { box.x - 3.0f, box.y - 3.0f, boxWidth, readoutLine * (float) std::size (lines) + 6.0f };

    for (size_t k = 0; k < std::size (lines); ++k)
        readout.push_back ({ lines[k], juce::Colour (GraphColours::foreground),
                             { box.x, box.y + readoutLine * (float) k, boxWidth, readoutLine } });
}
