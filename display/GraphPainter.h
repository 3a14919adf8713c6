#pragma once

#include "display/GraphScene.h"

#include <juce_graphics/juce_graphics.h>

/**
    Draws a GraphScene into any Graphics at any size, in a fixed order of layers: the ground,
    the bars, the spectrogram, the masking lanes, the outlines of the reference and the compared
    tracks over the bars (each a coloured line on a dark edge, so it shows on bright and dark
    bars alike), the held peaks, the axes' marks and labels, the legend, the read-out and a zoom
    region being selected. The views' lines are drawn around the controls lying over the graph,
    so they pass under them instead of across them.

    The layers that change only with the layout (the frequency labels with their ticks and the
    level scale) can be kept as pictures made once per layout and laid over each frame
    (setCachesStaticLayers), which spares the window drawing their texts at every frame; a
    rendered picture draws everything directly.

    Message thread or rendering thread (one at a time).
*/
class GraphPainter
{
public:
    /** Draws the scene. */
    void paint (juce::Graphics& g, const GraphScene& scene);

    /** Whether the labels and the level scale are drawn from pictures kept per layout (off by
        default: every text is drawn directly). */
    void setCachesStaticLayers (bool shouldCache) noexcept { cachesStaticLayers = shouldCache; }

    /** Draws the steps of an outline one pixel column at a time: the steps starting in a column
        become one vertical line over their levels (and the joins between them), a step reaching
        over further columns a horizontal line. At fine resolutions many steps share a column, so
        this draws at most about two lines per column whatever the number of values. With a
        dark edge each line is first laid on a three-pixel dark band. */
    static void drawSteps (juce::Graphics& g, const std::vector<juce::Point<float>>& points, juce::Colour colour,
                           bool withEdge);

private:
    static void drawBars (juce::Graphics& g, const GraphScene& scene);
    static void drawSpectrogram (juce::Graphics& g, const GraphScene& scene);
    static void drawTimeAxis (juce::Graphics& g, const GraphScene& scene);
    static void drawViews (juce::Graphics& g, const GraphScene& scene);
    static void drawFrequencyAxis (juce::Graphics& g, const GraphLayout& layout);
    static void drawLevelScale (juce::Graphics& g, const GraphLayout& layout);

    /** Marks (ticks) in the texts' colour, then each text in its place. */
    static void drawMarksAndTexts (juce::Graphics& g, const std::vector<juce::Rectangle<float>>& marks,
                                   const std::vector<GraphGeometry::TextPlacement>& places,
                                   const juce::StringArray& texts, float fontHeight);
    static void drawLegend (juce::Graphics& g, const GraphScene& scene);
    static void drawReadout (juce::Graphics& g, const GraphScene& scene);
    static void drawSelection (juce::Graphics& g, const GraphScene& scene);

    /** Runs a view's drawing with the controls' area left out of the clip. */
    template <typename Draw>
    static void aroundControls (juce::Graphics& g, const GraphLayout& layout, Draw&& draw);

    /** Lays the static layers over the frame from their pictures, making them first when the
        layout changed. */
    void drawStaticLayers (juce::Graphics& g, const GraphScene& scene);

    bool cachesStaticLayers = false;
    juce::Image labelsLayer, scaleLayer;
    juce::Rectangle<int> labelsLayerArea, scaleLayerArea;
    bool cacheValid = false;
    const GraphLayout* cachedFor = nullptr;
    juce::uint32 cachedStamp = 0;
};
