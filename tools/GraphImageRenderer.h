#pragma once

#include "display/SpectrumCurve.h"
#include "display/ViewSettings.h"
#include "engine/EQOptimizedProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Draws the plug-in window's picture of an engine's current levels without a window: the
    editor's background with the spectrum graph inset by the editor's margin, drawn by the
    window's own scene and painter (GraphScene, GraphPainter) into a software image. The overlay
    controls are not drawn.

    The texts grow with the picture (textScaleFor) and every label stays whole; an optional
    title line sits above the graph. Compared curves are drawn as the window draws other
    instances' spectra: outlines in the compare palette's colours in the order given, named in
    the legend after this track's name.

    Needs the framework's graphics (a juce::ScopedJuceInitialiser_GUI for the fonts) but no
    display. Message thread.
*/
class GraphImageRenderer
{
public:
    /** The editor's gap between the window edge and the graph, in pixels. */
    static constexpr int margin = 4;

    /** A curve drawn as a compared track: its name for the legend and its levels in dB (band
        weight applied, level offset not) at its own band frequencies. */
    struct Compared
    {
        juce::String name;
        SpectrumCurve curve;
    };

    /** What the graph draws beyond the bars; the defaults draw nothing more. */
    struct Views
    {
        ViewSettings settings;
        SpectrumCurve reference;
        std::vector<float> peaksDb; ///< held peaks, one per band; empty: none
        juce::String title;         ///< non-empty: a line of text above the graph
        juce::String ownName;       ///< this track's name in the legend beside compared ones

        /** Drawn as compared tracks in this order, in the palette's first, second ... colour; at
            most ViewLimits::maxComparedTracks. A name an earlier one holds already gets " (2)",
            " (3)" ... added. */
        std::vector<Compared> compared;

        /** Levels (linear) and changes drawn instead of the engine's, one per band each; empty:
            the engine's current ones. */
        std::vector<float> levels, changes;
    };

    /** The window picture at width x height pixels (each at least 2 * margin + 2) with the
        levels the display would copy from the engine now, and the views; a non-empty title
        adds a line of text above the graph. */
    static juce::Image render (std::shared_ptr<const EQOptimizedProcessor> engine, int width, int height,
                               const Views& views = {});

    /** Where render() puts the graph inside an image of that size, with or without a title. */
    static juce::Rectangle<int> graphBounds (int width, int height, bool withTitle = false) noexcept;

    /** How much larger than in the plug-in window the texts of a picture of that size are: 1 up
        to the window's default size (960 x 360), then growing with the smaller of the two
        ratios to it, so texts keep their share of the picture. */
    static float textScaleFor (int width, int height) noexcept;

    /** Height of the title line (text and the gaps around it) for a text scale. */
    static int titleHeight (float textScale) noexcept;

    /** Draws a title line into the top titleHeight() pixels of an area, left-aligned, in the
        display's text colour; a title too long for the width ends in an ellipsis. */
    static void drawTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area, float textScale);

    /** Writes the image as PNG; false if the stream failed. */
    static bool writePng (const juce::Image& image, juce::OutputStream& stream);
};
