/*
 * Renders the spectrum graph without a window. render() fills a GraphContent from the engine,
 * optionally replaced by given levels and views, lets GraphScene lay it out for the graph's
 * bounds, and paints it with GraphPainter into an RGB software image under an optional title.
 * textScaleFor, titleHeight and graphBounds share the sizing, so callers can place extra drawing
 * where render() puts the graph. writePng encodes the result.
 */
#include "tools/GraphImageRenderer.h"

#include "display/CompareName.h"
#include "display/ComparePalette.h"
#include "display/GraphPainter.h"
#include "display/GraphScene.h"
#include "engine/LevelScaling.h"
#include "style/Palette.h"

#include <algorithm>

namespace
{
// The plug-in window's default size, at which the texts have the live window's size.
constexpr float windowWidth = 960.0f;
constexpr float windowHeight = 360.0f;

/** The compared curves as tracks in the palette's colours, each named apart from those before
    it. */
std::vector<ComparedTrack> tracksOf (const std::vector<GraphImageRenderer::Compared>& compared)
{
    std::vector<ComparedTrack> tracks;

    // Curves past ViewLimits::maxComparedTracks are dropped; k also picks the palette colour.
    for (size_t k = 0; k < compared.size() && (int) k < ViewLimits::maxComparedTracks; ++k)
    {
        const auto trimmed = CompareName::trimmed (compared[k].name);
        // A name that trims to nothing becomes "Track n", numbered from its 1-based position.
        const auto base = trimmed.isEmpty() ? juce::String ("Track ") + juce::String ((int) k + 1) : trimmed;
        auto name = base;

        // Tries " (2)", " (3)" and so on until no earlier track holds the name: three curves named
        // "Kick" become "Kick", "Kick (2)" and "Kick (3)", and if "Kick (2)" is already taken the
        // next free number is used.
        for (int n = 2; std::any_of (tracks.begin(), tracks.end(), [&name] (const ComparedTrack& t) { return t.name == name; }); ++n)
            name = base + " (" + juce::String (n) + ")";

        tracks.push_back ({ name, ComparePalette::colour ((int) k), compared[k].curve, 0 });
    }

    return tracks;
}
} // namespace

float GraphImageRenderer::textScaleFor (int width, int height) noexcept
{
    // Example: 1920 x 720 gives min (2, 2) = 2; 1920 x 360 gives 1, limited by the height ratio;
    // 480 x 180 stays at 1 and never goes below it.
    return std::max (1.0f, std::min ((float) width / windowWidth, (float) height / windowHeight));
}

int GraphImageRenderer::titleHeight (float textScale) noexcept
{
    return juce::roundToInt (GraphGeometry::fontHeight * textScale * 1.8f);
}

juce::Rectangle<int> GraphImageRenderer::graphBounds (int width, int height, bool withTitle) noexcept
{
    // Example: 960 x 360 without a title gives (4, 4, 952, 352); a title moves the top down by
    // titleHeight and shrinks the height by the same amount.
    const auto top = margin + (withTitle ? titleHeight (textScaleFor (width, height)) : 0);
    return { margin, top, std::max (0, width - 2 * margin), std::max (0, height - margin - top) };
}

void GraphImageRenderer::drawTitle (juce::Graphics& g, const juce::String& title, juce::Rectangle<int> area,
                                    float textScale)
{
    g.setColour (juce::Colour (Palette::foreground));
    g.setFont (GraphGeometry::fontHeight * textScale * 1.2f);
    g.drawText (title, area.withHeight (titleHeight (textScale)), juce::Justification::centredLeft, true);
}

juce::Image GraphImageRenderer::render (std::shared_ptr<const EQOptimizedProcessor> engine, int width, int height,
                                        const Views& views)
{
    // Keeps the graph at least 2 pixels wide and high after the margins.
    width = std::max (width, 2 * margin + 2);
    height = std::max (height, 2 * margin + 2);

    // The graph takes no colour or typeface from a look-and-feel (its texts use the framework's
    // default typeface, which the plug-in's look-and-feel leaves as it is), so the picture needs
    // none installed.
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());
    const auto textScale = textScaleFor (width, height);
    const auto bounds = graphBounds (width, height, views.title.isNotEmpty());

    // What the display's timer copies from the engine; levels given instead (an average)
    // replace them.
    GraphContent content;
    content.plan = engine->getBandPlan();
    content.weight = LevelScaling::bandWeight (content.plan.resolution);
    content.levelOffset = engine->getLevelOffset();
    content.levels.assign ((size_t) engine->getNumBands(), 0.0f);
    content.changes.assign (content.levels.size(), 0.0f);
    engine->getLevels (content.levels, content.changes);

    // Given levels replace the engine's only when both vectors match the engine's band count;
    // otherwise the engine's levels are drawn.
    if (views.levels.size() == content.levels.size() && views.changes.size() == content.changes.size())
    {
        content.levels = views.levels;
        content.changes = views.changes;
    }

    // tracks must outlive the painting, because content.compared points to it.
    const auto tracks = tracksOf (views.compared);
    content.views = views.settings;
    content.views.compareSources.clear();
    content.reference = views.reference;
    content.peaksDb = views.peaksDb;
    content.ownName = views.ownName;
    content.compared = &tracks;

    GraphScene::Frame frame;
    frame.width = bounds.getWidth();
    frame.height = bounds.getHeight();
    frame.text = { textScale, true };

    GraphScene scene;
    scene.update (content, frame, {});

    juce::Graphics g (image);
    g.fillAll (juce::Colour (Palette::background));

    // The area reaches to the image's bottom edge; drawTitle uses only its top titleHeight pixels.
    if (views.title.isNotEmpty())
        drawTitle (g, views.title, { margin, margin, width - 2 * margin, height }, textScale);

    // The painter draws from (0, 0), so the origin moves to the graph's corner and the clip keeps
    // all drawing inside the graph bounds.
    g.setOrigin (bounds.getPosition());
    g.reduceClipRegion (bounds.withZeroOrigin());
    GraphPainter().paint (g, scene);

    return image;
}

bool GraphImageRenderer::writePng (const juce::Image& image, juce::OutputStream& stream)
{
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}
