#include "display/GraphPainter.h"

#include "display/GraphColours.h"
#include "display/PeakLines.h"
#include "display/SpectrogramView.h"
#include "engine/NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

template <typename Draw>
void GraphPainter::aroundControls (juce::Graphics& g, const GraphLayout& layout, Draw&& draw)
{
    // The controls over the graph paint no background, so whatever the graph draws shows
    // through them. The bars are the graph's own ground; a view's thin bright lines would cut
    // across the controls' outlines and texts, so a view is drawn around them.
    const juce::Graphics::ScopedSaveState state (g);

    for (const auto& area : layout.controls)
        g.excludeClipRegion (area);

    if (! g.isClipEmpty())
        draw();
}

void GraphPainter::paint (juce::Graphics& g, const GraphScene& scene)
{
    const auto& layout = scene.layout;
    const auto& parts = layout.parts;

    // The spectrogram covers its area itself, so the ground is laid only around it: a large
    // picture is not filled twice a frame.
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (! parts.spectrogram.isEmpty())
            g.excludeClipRegion (parts.spectrogram);

        g.fillAll (juce::Colour (GraphColours::background));
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The bars take the whole graph, or the part above the spectrogram; nothing of them or of
    // the views over them reaches below it.
    if (! parts.bars.isEmpty())
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (! parts.spectrogram.isEmpty())
            g.reduceClipRegion (parts.bars);

        drawBars (g, scene);
    }

    if (scene.spectrogram != nullptr)
        drawSpectrogram (g, scene);

    if (! parts.bars.isEmpty())
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (! parts.spectrogram.isEmpty())
            g.reduceClipRegion (parts.bars);

        drawViews (g, scene);
    }

    if (cachesStaticLayers)
    {
        drawStaticLayers (g, scene);
    }
    else
    {
        drawFrequencyAxis (g, layout);

        if (! parts.bars.isEmpty())
            drawLevelScale (g, layout);
    }

    aroundControls (g, layout, [&] { drawLegend (g, scene); });
    drawReadout (g, scene);
    drawSelection (g, scene);
}

void GraphPainter::drawBars (juce::Graphics& g, const GraphScene& scene)
{
    const auto& axis = scene.layout.axis;
    const auto& scale = scene.layout.levels;
    const auto numBands = std::min ((int) scene.barDb.size(), axis.getNumBands());

    if (numBands <= 0)
        return;

    if (! axis.isColumnMode())
    {
        for (int i = axis.firstVisibleBand(); i < std::min (axis.endVisibleBand(), numBands); ++i)
        {
            const auto bar = GraphGeometry::barExtentDb (scene.barDb[(size_t) i], scale);

            if (bar.height <= 0.0f)
                continue;

            g.setColour (scene.barColours[(size_t) i]);
            g.fillRect (juce::Rectangle<float> (axis.barLeft (i), bar.top, axis.getBarWidth(), bar.height));
        }

        return;
    }

    for (int x = 0; x < axis.getWidth(); ++x)
    {
        const auto i = std::min (axis.bandAt ((float) x), numBands - 1);
        const auto bar = GraphGeometry::barExtentDb (scene.barDb[(size_t) i], scale);

        if (bar.height <= 0.0f)
            continue;

        g.setColour (scene.barColours[(size_t) i]);
        g.fillRect (juce::Rectangle<float> ((float) x, bar.top, 1.0f, bar.height));
    }
}

void GraphPainter::drawSpectrogram (juce::Graphics& g, const GraphScene& scene)
{
    const auto& layout = scene.layout;
    const auto& area = layout.parts.spectrogram;

    // Like the other views, the picture passes under the controls lying over the graph, which
    // show the ground.
    g.setColour (juce::Colour (GraphColours::background));

    for (const auto& control : layout.controls)
        g.fillRect (control.getIntersection (area));

    aroundControls (g, layout, [&] {
        scene.spectrogram->draw (g, area, layout.axis, scene.bandOffsetDb, scene.spectrogramLowDb, scene.spectrogramHighDb,
                                 scene.now);

        if (layout.parts.handleY >= 0)
        {
            g.setColour (juce::Colour (GraphColours::foreground).withAlpha (0.6f));
            g.fillRect (0, layout.parts.handleY, layout.width, 1);
        }

        drawTimeAxis (g, scene);
        scene.spectrogram->drawLegend (g, layout.spectrogramLegend, scene.spectrogramLowDb, scene.spectrogramHighDb,
                                       layout.fontHeight);
    });
}

void GraphPainter::drawTimeAxis (juce::Graphics& g, const GraphScene& scene)
{
    const auto& layout = scene.layout;
    const auto& area = layout.parts.spectrogram;
    const auto s = layout.getInput().text.scale;
    const auto fontHeight = layout.fontHeight;
    const juce::Font font (fontHeight);
    g.setFont (font);

    // Seconds ago along the picture's left edge, each text on a dark box so that it reads
    // over any colour.
    for (const auto& mark : layout.timeMarks)
    {
        const auto y = (float) (area.getY() + mark.y);
        const auto text = NumberText::fixed (mark.secondsAgo, mark.secondsAgo < 1.0 ? 1 : 0) + " s";
        const juce::Rectangle<float> textArea ((float) area.getX() + 7.0f * s, y - fontHeight * 0.5f,
                                               font.getStringWidthFloat (text) + 2.0f, fontHeight);
        g.setColour (juce::Colour (GraphColours::overlay));
        g.fillRoundedRectangle (textArea.expanded (2.0f * s, 1.0f * s).withLeft ((float) area.getX()), 2.0f * s);
        g.setColour (juce::Colour (GraphColours::foreground));
        g.fillRect (juce::Rectangle<float> ((float) area.getX(), y, 5.0f * s, s));
        g.drawText (text, textArea, juce::Justification::left, false);
    }
}

void GraphPainter::drawViews (juce::Graphics& g, const GraphScene& scene)
{
    const auto& layout = scene.layout;

    // The masking lanes lie on a strip of ground along the bars' bottom, one row per track.
    if (! scene.lanesArea.isEmpty())
    {
        g.setColour (juce::Colour (GraphColours::background));
        g.fillRect (scene.lanesArea);

        for (const auto& lane : scene.lanes)
        {
            g.setColour (lane.colour.withMultipliedAlpha (0.25f));
            g.fillRect (lane.row);
            g.setColour (lane.colour);

            for (const auto& span : lane.spans)
                g.fillRect (lane.row.withX (span.getStart()).withWidth (span.getLength()));
        }
    }

    aroundControls (g, layout, [&] {
        // Outlines over the bars: masking is exactly where one track lies under another.
        drawSteps (g, scene.reference.points, scene.reference.colour, true);

        for (const auto& outline : scene.compared)
            drawSteps (g, outline.points, outline.colour, true);

        PeakLines::draw (g, scene.peaksDb, scene.bandOffsetDb, layout.axis, layout.levels, juce::Colour (GraphColours::peakHold));
    });
}

void GraphPainter::drawSteps (juce::Graphics& g, const std::vector<juce::Point<float>>& points, juce::Colour colour,
                              bool withEdge)
{
    if (points.size() < 2)
        return;

    // One pass of vertical spans (a column's steps and joins) and horizontal runs, drawn by the
    // functions given: one-pixel lines, or the wider band of the dark edge under them.
    const auto walk = [&points] (auto&& vertical, auto&& horizontal) {
        auto column = std::numeric_limits<int>::min();
        auto top = 0, bottom = 0;

        const auto flush = [&] {
            if (column != std::numeric_limits<int>::min())
                vertical (column, top, bottom);
        };

        for (size_t k = 0; k + 1 < points.size(); k += 2)
        {
            const auto left = (int) points[k].x;
            const auto right = (int) points[k + 1].x;
            const auto y = (int) points[k].y;

            // The first column of the step joins the span of the column it starts in.
            if (left != column)
            {
                flush();
                column = left;
                top = bottom = y;
            }
            else
            {
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

            if (right > left)
            {
                // Reaching further: the columns between at its level, the last one starting a new span.
                flush();
                horizontal (y, left + 1, right);
                column = right;
                top = bottom = y;
            }
        }

        flush();
    };

    if (withEdge)
    {
        g.setColour (juce::Colour (GraphColours::outlineEdge));
        walk ([&g] (int x, int top, int bottom) { g.fillRect (x - 1, top - 1, 3, bottom - top + 3); },
              [&g] (int y, int left, int right) { g.fillRect (left, y - 1, right - left, 3); });
    }

    g.setColour (colour);
    walk ([&g] (int x, int top, int bottom) { g.drawVerticalLine (x, (float) top, (float) bottom + 1.0f); },
          [&g] (int y, int left, int right) { g.drawHorizontalLine (y, (float) left, (float) right); });
}

void GraphPainter::drawFrequencyAxis (juce::Graphics& g, const GraphLayout& layout)
{
    drawMarksAndTexts (g, layout.ticks, layout.labels, layout.labelTexts, layout.fontHeight);
}

void GraphPainter::drawLevelScale (juce::Graphics& g, const GraphLayout& layout)
{
    drawMarksAndTexts (g, layout.marks, layout.scaleTexts, layout.scaleTextStrings, layout.fontHeight);
}

void GraphPainter::drawMarksAndTexts (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& marks,
                                      const std::vector<GraphGeometry::TextPlacement>& places,
                                      const juce::StringArray& texts, float fontHeight)
{
    g.setColour (juce::Colour (GraphColours::foreground));

    for (const auto& mark : marks)
        g.fillRect (mark);

    g.setFont (fontHeight);

    for (size_t k = 0; k < places.size(); ++k)
        g.drawText (texts[(int) k], places[k].area, places[k].justification, true);
}

void GraphPainter::drawLegend (juce::Graphics& g, const GraphScene& scene)
{
    if (scene.legendBox.isEmpty())
        return;

    const auto s = scene.layout.getInput().text.scale;
    g.setColour (juce::Colour (GraphColours::overlay));
    g.fillRoundedRectangle (scene.legendBox, 3.0f * s);
    g.setFont (GraphScene::legendFontHeight * s);

    for (const auto& entry : scene.legend)
    {
        if (entry.own)
        {
            // This track's swatch shows the bars' hues, red to violet.
            const auto third = entry.swatch.getWidth() / 3.0f;

            for (int k = 0; k < 3; ++k)
            {
                g.setColour (juce::Colour ((float) k * 0.375f, 1.0f, 1.0f, 1.0f));
                g.fillRect (entry.swatch.withX (entry.swatch.getX() + third * (float) k).withWidth (third));
            }
        }
        else
        {
            g.setColour (entry.colour);
            g.fillRect (entry.swatch);
        }

        g.setColour (entry.colour);
        g.drawText (entry.name, entry.text, juce::Justification::centredLeft, false);
    }
}

void GraphPainter::drawReadout (juce::Graphics& g, const GraphScene& scene)
{
    if (scene.readoutBox.isEmpty())
        return;

    g.setColour (juce::Colour (GraphColours::overlay));
    g.fillRoundedRectangle (scene.readoutBox, 3.0f);
    g.setFont (GraphGeometry::fontHeight);

    for (const auto& line : scene.readout)
    {
        g.setColour (line.colour);
        g.drawText (line.text, line.area, juce::Justification::left, true);
    }
}

void GraphPainter::drawSelection (juce::Graphics& g, const GraphScene& scene)
{
    if (! scene.selection)
        return;

    const auto columns = *scene.selection;
    const auto height = (float) scene.layout.height;
    g.setColour (juce::Colour (GraphColours::zoomSelection));
    g.fillRect (columns.getStart(), 0, columns.getLength(), scene.layout.height);
    g.setColour (juce::Colour (GraphColours::foreground));
    g.drawVerticalLine (columns.getStart(), 0.0f, height);
    g.drawVerticalLine (columns.getEnd(), 0.0f, height);
}

void GraphPainter::drawStaticLayers (juce::Graphics& g, const GraphScene& scene)
{
    const auto& layout = scene.layout;

    // Made again whenever the layout was laid out again.
    if (! cacheValid || cachedFor != &layout || cachedStamp != layout.getStamp())
    {
        cacheValid = true;
        cachedFor = &layout;
        cachedStamp = layout.getStamp();

        const auto makeLayer = [] (juce::Rectangle<int> area, juce::Image& image, auto&& draw) {
            area = area.withWidth (std::max (1, area.getWidth())).withHeight (std::max (1, area.getHeight()));
            image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            juce::Graphics layer (image);
            layer.setOrigin (-area.getPosition());
            draw (layer);
            return area;
        };

        // The labels' strip along the bottom, and the scale's column at the left of the bars.
        juce::Rectangle<float> labels;

        for (const auto& tick : layout.ticks)
            labels = labels.getUnion (tick);

        for (const auto& label : layout.labels)
            labels = labels.getUnion (label.area);

        juce::Rectangle<float> scale;

        for (const auto& mark : layout.marks)
            scale = scale.getUnion (mark);

        for (const auto& text : layout.scaleTexts)
            scale = scale.getUnion (text.area);

        labelsLayerArea = makeLayer (labels.getSmallestIntegerContainer(), labelsLayer,
                                     [&] (juce::Graphics& lg) { drawFrequencyAxis (lg, layout); });
        scaleLayerArea = layout.parts.bars.isEmpty()
                             ? juce::Rectangle<int>()
                             : makeLayer (scale.getSmallestIntegerContainer(), scaleLayer,
                                          [&] (juce::Graphics& lg) { drawLevelScale (lg, layout); });
    }

    g.drawImageAt (labelsLayer, labelsLayerArea.getX(), labelsLayerArea.getY());

    if (! scaleLayerArea.isEmpty())
        g.drawImageAt (scaleLayer, scaleLayerArea.getX(), scaleLayerArea.getY());
}
