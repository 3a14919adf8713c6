#include "tools/GraphImageRenderer.h"

#include "editor/SpectrumGraphComponent.h"
#include "style/Palette.h"

namespace
{
// The plug-in window's default size, at which the texts have the live window's size.
constexpr float windowWidth = 960.0f;
constexpr float windowHeight = 360.0f;
} // namespace

float GraphImageRenderer::textScaleFor (int width, int height) noexcept
{
    return std::max (1.0f, std::min ((float) width / windowWidth, (float) height / windowHeight));
}

int GraphImageRenderer::titleHeight (float textScale) noexcept
{
    return juce::roundToInt (SpectrumGraphComponent::fontHeight * textScale * 1.8f);
}

juce::Rectangle<int> GraphImageRenderer::graphBounds (int width, int height, bool withTitle) noexcept
{
    const auto top = margin + (withTitle ? titleHeight (textScaleFor (width, height)) : 0);
    return { margin, top, std::max (0, width - 2 * margin), std::max (0, height - margin - top) };
}

void GraphImageRenderer::drawTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area,
                                    float textScale)
{
    g.setColour (juce::Colour (Palette::foreground));
    g.setFont (SpectrumGraphComponent::fontHeight * textScale * 1.2f);
    g.drawText (title, area.withHeight (titleHeight (textScale)), juce::Justification::centredLeft, true);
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
    const auto textScale = textScaleFor (width, height);

    {
        SpectrumGraphComponent graph (engine, engine->getNumBands());
        graph.setBounds (graphBounds (width, height, views.title.isNotEmpty()));
        graph.setTextStyle ({ textScale, true });
        graph.setViewSettings (views.settings);
        graph.setReferenceCurve (views.reference);

        // What the display's timer does every 5 ms: copy the engine's levels and changes. Levels
        // given instead (an average) and the peaks of the whole analysis then replace what that
        // one tick held.
        graph.timerCallback();

        if (! views.levels.empty())
            graph.setValues (views.levels, views.changes);

        if (! views.peaksDb.empty())
            graph.setPeaks (views.peaksDb);

        juce::Graphics g (image);
        g.fillAll (juce::Colour (Palette::background));

        if (views.title.isNotEmpty())
            drawTitle (g, views.title, { margin, margin, width - 2 * margin, height }, textScale);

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
