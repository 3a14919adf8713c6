#include "tools/GraphImageRenderer.h"

#include "display/CompareName.h"
#include "display/ComparePalette.h"
#include "display/CompareRegistry.h"
#include "display/CompareView.h"
#include "editor/SpectrumGraphComponent.h"
#include "style/Palette.h"

#include <algorithm>

namespace
{
// The plug-in window's default size, at which the texts have the live window's size.
constexpr float windowWidth = 960.0f;
constexpr float windowHeight = 360.0f;

/** Compared curves as sources in the process's registry, taken out again when it goes. */
class PublishedCurves
{
public:
    explicit PublishedCurves (const std::vector<GraphImageRenderer::Compared>& compared)
    {
        for (size_t k = 0; k < compared.size() && (int) k < CompareView::maxShown; ++k)
        {
            const auto& curve = compared[k].curve;
            auto source = registry->add();
            source->setName (uniqueName (compared[k].name, source));
            source->setColour (ComparePalette::colour ((int) k));
            source->publish (curve.frequencies.data(), curve.levelsDb.data(),
                             (int) std::min (curve.frequencies.size(), curve.levelsDb.size()));
            sources.push_back (std::move (source));
        }

        registry->noteChanged();
    }

    ~PublishedCurves()
    {
        for (const auto& source : sources)
            registry->remove (source);
    }

    /** The names the graph ticks, in order. */
    std::vector<std::string> names() const
    {
        std::vector<std::string> list;

        for (const auto& source : sources)
            list.push_back (source->getName().toStdString());

        return list;
    }

private:
    /** The view finds a source by name, so each needs one no other present source holds. */
    juce::String uniqueName (const juce::String& wanted, const std::shared_ptr<CompareSource>& self) const
    {
        const auto present = registry->getSources();
        const auto trimmed = CompareName::trimmed (wanted);
        const auto base = trimmed.isEmpty() ? self->getName() : trimmed;
        auto name = base;

        for (int n = 2; std::any_of (present.begin(), present.end(),
                                     [&] (const auto& s) { return s != self && s->getName() == name; });
             ++n)
            name = base + " (" + juce::String (n) + ")";

        return name;
    }

    juce::SharedResourcePointer<CompareRegistry> registry;
    std::vector<std::shared_ptr<CompareSource>> sources;
};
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
        const PublishedCurves compared (views.compared);
        auto settings = views.settings;
        settings.compareSources = compared.names();

        SpectrumGraphComponent graph (engine, engine->getNumBands());
        graph.setBounds (graphBounds (width, height, views.title.isNotEmpty()));
        graph.setTextStyle ({ textScale, true });
        graph.setViewSettings (settings);
        graph.setReferenceCurve (views.reference);

        if (! views.compared.empty())
            graph.enableCompare (nullptr);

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
