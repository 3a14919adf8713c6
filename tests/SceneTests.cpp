#include "display/ComparePalette.h"
#include "display/GraphColours.h"
#include "display/GraphPainter.h"
#include "display/GraphScene.h"
#include "engine/LevelScaling.h"

#include <gtest/gtest.h>
#include "tests/support/BandPlans.h"

#include <cmath>
#include <functional>

namespace
{
// The live window's graph at its default size.
constexpr int graphWidth = 952;
constexpr int graphHeight = 352;

/** Every band of a resolution's 48 kHz plan at a displayed level (band weight applied), bright
    when changing. */
GraphContent contentAt (int resolution, float dB, float change = 0.0f)
{
    GraphContent content;
    content.plan = planAt (resolution, 48000.0);
    content.weight = LevelScaling::bandWeight (resolution);
    const auto level = std::pow (10.0f, dB / 20.0f) / content.weight;
    content.levels.assign (content.plan.bands.size(), level);
    content.changes.assign (content.plan.bands.size(), change);
    return content;
}

/** A curve at the plan's frequencies, each band's level given by a function of its index. */
SpectrumCurve curveOf (const BandPlan& plan, const std::function<float (int)>& dB)
{
    SpectrumCurve curve;
    curve.resolution = plan.resolution;

    for (size_t i = 0; i < plan.bands.size(); ++i)
    {
        curve.frequencies.push_back (plan.bands[i].frequency);
        curve.levelsDb.push_back (dB ((int) i));
    }

    return curve;
}

GraphScene::Frame windowFrame()
{
    GraphScene::Frame frame;
    frame.width = graphWidth;
    frame.height = graphHeight;
    return frame;
}

juce::Image paint (const GraphScene& scene)
{
    juce::Image image (juce::Image::RGB, scene.layout.width, scene.layout.height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    GraphPainter().paint (g, scene);
    return image;
}

juce::Image paint (const GraphContent& content, const GraphScene::Frame& frame = windowFrame(), const GraphScene::Pointer& pointer = {})
{
    GraphScene scene;
    scene.update (content, frame, pointer);
    return paint (scene);
}

int pixelsOfColour (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;

    return count;
}

int pixelsDiffering (const juce::Image& a, const juce::Image& b)
{
    int count = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}
} // namespace

//==============================================================================
// A compared track 12 dB under bright bars, and a reference there: each outline lies over the
// bars, as a line in its colour along the whole width, at every resolution (behind the bars it
// showed as stubs at 1/3 octave and not at all from 1/48 on).
TEST (Scene, OutlinesLieOverTheBarsAtEveryResolution)
{
    for (const auto resolution : { 1, 3, 5, 7 })
    {
        SCOPED_TRACE (resolution);
        auto content = contentAt (resolution, -20.0f, 1.0f);
        const auto plain = paint (content);
        const auto quieter = curveOf (content.plan, [] (int) { return -32.0f; });
        const auto colour = ComparePalette::colour (0);
        const std::vector<ComparedTrack> tracks { { "Quiet", colour, quieter, 1 } };
        content.compared = &tracks;
        const auto compared = paint (content);

        // Along the bars' width between the level scale and the right edge, below the legend.
        const juce::Rectangle<int> body (80, 60, graphWidth - 90, 250);
        EXPECT_GT (pixelsOfColour (compared, colour, body), (body.getWidth() * 9) / 10);
        EXPECT_GT (pixelsDiffering (plain, compared), 2 * body.getWidth());

        content.compared = nullptr;
        content.reference = quieter;
        const auto referenced = paint (content);
        EXPECT_GT (pixelsOfColour (referenced, juce::Colour (GraphColours::reference), body), (body.getWidth() * 9) / 10);
    }
}

// Two tracks masking this one in different spans and a third masking nowhere: a lane each under
// the bars, in the track's own colour exactly where that track masks, so that which track masks
// which band reads at a glance.
TEST (Scene, MaskingLanesShowWhichTrackMasksWhichBand)
{
    auto content = contentAt (1, -20.0f);
    content.views.compareMasking = true;
    const auto n = (int) content.plan.bands.size();
    const auto a = ComparePalette::colour (0), b = ComparePalette::colour (1), c = ComparePalette::colour (2);
    const std::vector<ComparedTrack> tracks {
        { "Low", a, curveOf (content.plan, [] (int i) { return i < 16 ? -20.0f : -50.0f; }), 1 },
        { "High", b, curveOf (content.plan, [] (int i) { return i >= 16 ? -19.0f : -50.0f; }), 1 },
        { "Quiet", c, curveOf (content.plan, [] (int) { return -60.0f; }), 1 },
    };
    content.compared = &tracks;

    GraphScene scene;
    scene.update (content, windowFrame(), {});
    ASSERT_EQ (scene.lanes.size(), 3u);
    EXPECT_EQ (scene.lanes[0].spans.size(), 16u);
    EXPECT_EQ (scene.lanes[1].spans.size(), (size_t) n - 16);
    EXPECT_TRUE (scene.lanes[2].spans.empty());

    // The lanes lie above the frequency labels, inside the bars' part.
    EXPECT_LE (scene.lanesArea.getBottom(), (float) graphHeight - 20.0f);
    EXPECT_GT (scene.lanesArea.getY(), (float) graphHeight - 60.0f);

    const auto image = paint (scene);
    const auto& axis = scene.layout.axis;
    const auto laneRow = [&] (int lane) { return (int) scene.lanes[(size_t) lane].row.getCentreY(); };
    const auto at = [&] (int band, int lane) { return image.getPixelAt ((int) axis.barCentre (band), laneRow (lane)); };

    EXPECT_EQ (at (5, 0), a);
    EXPECT_NE (at (20, 0), a);
    EXPECT_EQ (at (20, 1), b);
    EXPECT_NE (at (5, 1), b);
    EXPECT_NE (at (5, 2), c);
    EXPECT_NE (at (20, 2), c);
    EXPECT_NE (a, b);

    // At 1/192 octave, where bars are pixel columns, the lanes follow the columns.
    auto fine = contentAt (7, -20.0f);
    fine.views.compareMasking = true;
    const std::vector<ComparedTrack> fineTracks { { "Low", a, curveOf (fine.plan, [] (int i) { return i < 1000 ? -20.0f : -50.0f; }), 1 } };
    fine.compared = &fineTracks;
    GraphScene fineScene;
    fineScene.update (fine, windowFrame(), {});
    ASSERT_EQ (fineScene.lanes.size(), 1u);
    ASSERT_EQ (fineScene.lanes[0].spans.size(), 1u);
    EXPECT_NEAR (fineScene.lanes[0].spans[0].getEnd(), fineScene.layout.axis.frequencyX (fine.plan.bands[1000].frequency, fine.plan), 1.0f);
}

// With tracks compared, the read-out gives this track's level in the band under the pointer and
// each track's level there with its difference to this one, all as drawn; the legend names this
// track first, each row with a swatch in the track's colour, in a readable size.
TEST (Scene, ReadoutAndLegendNameEveryTrackWithItsLevel)
{
    auto content = contentAt (1, -20.0f);
    content.ownName = "Mix";
    const auto colour = ComparePalette::colour (0);
    const std::vector<ComparedTrack> tracks { { "Vocals", colour, curveOf (content.plan, [] (int) { return -32.0f; }), 1 } };
    content.compared = &tracks;

    GraphScene::Pointer pointer;
    pointer.hovering = true;
    pointer.position = { (int) FrequencyAxis ((int) content.plan.bands.size(), graphWidth).barCentre (16), 200 };

    GraphScene scene;
    scene.update (content, windowFrame(), pointer);
    ASSERT_EQ (scene.readout.size(), 4u);
    EXPECT_TRUE (scene.readout[0].text.startsWith ("x: "));
    EXPECT_TRUE (scene.readout[1].text.startsWith ("y: "));
    EXPECT_EQ (scene.readout[2].text, "Mix: -20.0 dB");
    EXPECT_EQ (scene.readout[3].text, "Vocals: -32.0 dB (-12.0)");
    EXPECT_EQ (scene.readout[3].colour, colour);
    EXPECT_TRUE (scene.readoutBox.contains (scene.readout[3].area.withWidth (1.0f)));

    ASSERT_EQ (scene.legend.size(), 2u);
    EXPECT_TRUE (scene.legend[0].own);
    EXPECT_EQ (scene.legend[0].name, "Mix");
    EXPECT_EQ (scene.legend[1].name, "Vocals");
    EXPECT_GE (scene.legend[1].text.getHeight(), 12.0f);

    const auto image = paint (scene);
    const auto swatch = scene.legend[1].swatch.toNearestInt().reduced (1);
    EXPECT_EQ (pixelsOfColour (image, colour, swatch), swatch.getWidth() * swatch.getHeight());

    // Without compared tracks the read-out keeps its two lines and there is no legend.
    content.compared = nullptr;
    scene.update (content, windowFrame(), pointer);
    EXPECT_EQ (scene.readout.size(), 2u);
    EXPECT_TRUE (scene.legend.empty());
}

// Wherever the frequency labels are drawn, the strip the wheel and the double-click zoom on
// holds them: along the graph's bottom with the bars alone, below a spectrogram under the bars,
// over a full-window spectrogram, zoomed or not.
TEST (Scene, TheLabelsStripHoldsTheLabelsInEveryMode)
{
    using Mode = ViewSettings::Spectrogram;

    for (const auto mode : { Mode::off, Mode::belowBars, Mode::fullWindow })
        for (const auto zoomed : { false, true })
        {
            SCOPED_TRACE (juce::String ((int) mode) + (zoomed ? " zoomed" : ""));
            auto content = contentAt (1, -20.0f);
            content.views.spectrogram = mode;

            if (zoomed)
                content.views.zoom = { 200.0, 3000.0 };

            GraphScene scene;
            scene.update (content, windowFrame(), {});
            const auto& layout = scene.layout;
            ASSERT_FALSE (layout.labels.empty());

            for (const auto& label : layout.labels)
                EXPECT_TRUE (layout.labelStrip.toFloat().contains (label.area.withWidth (1.0f).withX (std::max (0.0f, label.area.getX()))))
                    << label.area.toString() << " outside " << layout.labelStrip.toString();

            EXPECT_EQ (layout.labelStrip.getBottom(), graphHeight);
        }
}

// The title over the graph's top right and the panel's rows at its right: the views make room.
// A full-window spectrogram starts below the title, so its newest rows show at every
// frequency; the bars above a spectrogram keep 60 rows below the title; with a spectrogram or
// a zoom no label is drawn under a control. The plain bars keep their picture.
TEST (Scene, ViewsMakeRoomForTheTitleAndThePanel)
{
    auto frame = windowFrame();
    frame.title = { 752, 8, 192, 76 };
    frame.controls.add (frame.title);

    for (const auto y : { 130, 162, 194 })
        frame.controls.add ({ 836, y, 108, 28 });

    using Mode = ViewSettings::Spectrogram;
    auto content = contentAt (1, -20.0f);
    GraphScene scene;

    content.views.spectrogram = Mode::fullWindow;
    scene.update (content, frame, {});
    EXPECT_EQ (scene.layout.parts.spectrogram.getY(), 84);

    content.views.spectrogram = Mode::belowBars;
    content.views.spectrogramSplit = 0.05f;
    scene.update (content, frame, {});
    EXPECT_EQ (scene.layout.parts.bars.getHeight(), 84 + SpectrogramLayout::minimumPartHeight);

    // Zoomed with the spectrogram below the bars at 0.5, the labels' row crosses the panel's
    // rows only where a narrower window puts them; there the label under a row is left out.
    content.views.spectrogramSplit = 0.5f;
    content.views.zoom = { 200.0, 3000.0 };
    auto low = frame;
    low.controls.add ({ 836, graphHeight - 24, 108, 24 });
    scene.update (content, low, {});
    ASSERT_FALSE (scene.layout.labels.empty());
    const juce::Font font (GraphGeometry::fontHeight);

    for (size_t k = 0; k < scene.layout.labels.size(); ++k)
    {
        const auto& label = scene.layout.labels[k];
        const auto text = label.justification.appliedToRectangle (
            juce::Rectangle<float> (font.getStringWidthFloat (scene.layout.labelTexts[(int) k]), label.area.getHeight()), label.area);
        EXPECT_FALSE (low.controls.intersects (text.getSmallestIntegerContainer())) << scene.layout.labelTexts[(int) k];
    }

    // The plain bars: the same layout and picture as with nothing over the graph.
    content = contentAt (1, -20.0f);
    GraphScene plain;
    plain.update (content, windowFrame(), {});
    scene.update (content, frame, {});
    EXPECT_EQ (scene.layout.parts.bars, plain.layout.parts.bars);
    EXPECT_EQ (scene.layout.labelTexts, plain.layout.labelTexts);
    EXPECT_EQ (pixelsDiffering (paint (scene), paint (plain)), 0);
}

// No input at the widest range: silent bands draw nothing, where they drew a block (shaped by
// tilt and weighting) at the display's floor of -100 dB, which that range shows. At the default
// range a level at the bottom still draws its one-pixel bar.
TEST (Scene, SilenceDrawsNoBarsAtAnyRange)
{
    for (const auto range : { 90, 120 })
    {
        SCOPED_TRACE (range);
        auto content = contentAt (1, -200.0f);
        std::fill (content.levels.begin(), content.levels.end(), 0.0f);
        content.views.levelRangeDb = range;
        content.views.weighting = FrequencyWeighting::Mode::a;
        content.levelOffset = range == 120 ? 0 : -20;

        GraphScene scene;
        scene.update (content, windowFrame(), {});
        const auto image = paint (scene);
        const auto background = juce::Colour (GraphColours::background);

        // Right of the level scale's texts, above the labels: nothing but the ground.
        for (int y = 0; y < graphHeight - 22; ++y)
            for (int x = 70; x < graphWidth; ++x)
                ASSERT_EQ (image.getPixelAt (x, y), background) << x << "," << y;
    }

    auto content = contentAt (1, -70.0f);
    GraphScene scene;
    scene.update (content, windowFrame(), {});
    EXPECT_GT (GraphGeometry::barExtentDb (scene.barDb[10], scene.layout.levels).height, 0.0f);
}
