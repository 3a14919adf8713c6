#include "tools/GraphImageRenderer.h"

#include "editor/SpectrumGraphComponent.h"
#include "style/Palette.h"

juce::Rectangle<int> GraphImageRenderer::graphBounds (int width, int height) noexcept
{
    return { margin, margin, std::max (0, width - 2 * margin), std::max (0, height - 2 * margin) };
}

juce::Image GraphImageRenderer::render (std::shared_ptr<const EQOptimizedProcessor> engine, int width, int height,
                                        const Views& views)
{
    width = std::max (width, 2 * margin + 2);
    height = std::max (height, 2 * margin + 2);

    // The graph takes no colour or typeface from a look-and-feel (its texts use the framework's
    // default typeface, which the plug-in's look-and-feel leaves as it is), so the picture needs
    // none installed.
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());

    {
        SpectrumGraphComponent graph (engine, engine->getNumBands());
        graph.setBounds (graphBounds (width, height));
        graph.setViewSettings (views.settings);
        graph.setReferenceCurve (views.reference);

        // What the display's timer does every 5 ms: copy the engine's levels and changes. The
        // peaks of the whole analysis then replace whatever that one tick held.
        graph.timerCallback();

        if (! views.peaksDb.empty())
            graph.setPeaks (views.peaksDb);

        juce::Graphics g (image);
        g.fillAll (juce::Colour (Palette::background));
        g.setOrigin (graph.getPosition());
        g.reduceClipRegion (graph.getLocalBounds());
        graph.paintEntireComponent (g, true);
    }

    return image;
}

bool GraphImageRenderer::writePng (const juce::Image& image, juce::OutputStream& stream)
{
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}
