#pragma once

#include "engine/EQOptimizedProcessor.h"
#include "engine/ViewSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Draws the plug-in window's picture of an engine's current levels without a window: the
    editor's background with the spectrum graph inset by the editor's margin, painted by the
    plug-in's own SpectrumGraphComponent into a software image. The overlay controls are not drawn.

    Needs the framework's GUI services (a juce::ScopedJuceInitialiser_GUI) but no display.
    Message thread.
*/
class GraphImageRenderer
{
public:
    /** The editor's gap between the window edge and the graph, in pixels. */
    static constexpr int margin = 4;

    /** What the graph draws beyond the bars; the defaults draw nothing more. */
    struct Views
    {
        ViewSettings settings;
        ReferenceCurve reference;
        std::vector<float> peaksDb; ///< held peaks, one per band; empty: none
    };

    /** The window picture at width x height pixels (each at least 2 * margin + 2) with the
        levels the display would copy from the engine now, and the views. */
    static juce::Image render (std::shared_ptr<const EQOptimizedProcessor> engine, int width, int height,
                               const Views& views = {});

    /** Where render() puts the graph inside an image of that size. */
    static juce::Rectangle<int> graphBounds (int width, int height) noexcept;

    /** Writes the image as PNG; false if the stream failed. */
    static bool writePng (const juce::Image& image, juce::OutputStream& stream);
};
