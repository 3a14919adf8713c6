#include "editor/SpectrumGraphComponent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <locale>
#include <set>

namespace
{
using Graph = SpectrumGraphComponent;

constexpr int graphWidth = 952;
constexpr int graphHeight = 352;
constexpr juce::uint32 background = 0xff080808;

std::shared_ptr<EQOptimizedProcessor> makeEngine (int resolution, double sampleRate, float averagingMs = 50.0f)
{
    BandPlan plan;
    plan.resolution = resolution;
    auto engine = std::make_shared<EQOptimizedProcessor> ([averagingMs] { return averagingMs; }, plan, 1);
    engine->prepare (sampleRate, 480);
    return engine;
}

/** A sine fed to the engine in 10 ms blocks, continuous across calls. */
struct Tone
{
    double sampleRate;
    double frequency;
    double phase = 0.0;

    void feed (EQOptimizedProcessor& engine, float amplitude, double seconds)
    {
        const auto blockSize = (int) (sampleRate / 100.0);
        std::vector<float> block ((size_t) blockSize);
        const float* channels[] = { block.data() };

        for (int done = 0; done < (int) (seconds * sampleRate); done += blockSize)
        {
            for (auto& sample : block)
            {
                sample = amplitude * (float) std::sin (phase);
                phase += juce::MathConstants<double>::twoPi * frequency / sampleRate;
            }

            engine.process (channels, blockSize, 1);
        }
    }
};

juce::Image render (Graph& graph)
{
    return graph.createComponentSnapshot (graph.getLocalBounds(), true, 1.0f);
}

bool samePixel (const juce::Image& a, const juce::Image& b, int x, int y)
{
    return a.getPixelAt (x, y).getARGB() == b.getPixelAt (x, y).getARGB();
}

bool nearColour (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
           && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
           && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

juce::MouseEvent makeMouseEvent (juce::Component& target, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, {},
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &target, &target, now, position, now, 0, false);
}
} // namespace

//==============================================================================
struct LayoutCase
{
    int numBands;
    bool columnMode;
    float gap, barWidth, pitch;
    int labelEvery;
};

TEST (GraphLayout, BarAndColumnModesAt952Pixels)
{
    const LayoutCase cases[] = {
        { 11, false, 17.309f, 70.810f, 88.119f, 1 },
        { 33, false, 5.7697f, 23.2536f, 29.0233f, 3 },
        { 67, false, 2.8418f, 11.4096f, 14.2514f, 7 },
        { 135, false, 1.4104f, 5.6519f, 7.0623f, 14 },
        { 271, true, 0.0f, 3.5129f, 3.5129f, 28 },
        { 2169, true, 0.0f, 0.43891f, 0.43891f, 227 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numBands);
        const auto layout = Graph::computeLayout (c.numBands, graphWidth);
        EXPECT_EQ (layout.columnMode, c.columnMode);
        EXPECT_NEAR (layout.gap, c.gap, 1e-3);
        EXPECT_NEAR (layout.barWidth, c.barWidth, 1e-3);
        EXPECT_NEAR (layout.pitch, c.pitch, 1e-3);
        EXPECT_EQ (layout.labelEvery, c.labelEvery);
    }

    const auto empty = Graph::computeLayout (0, graphWidth);
    EXPECT_FALSE (empty.columnMode);
    EXPECT_EQ (empty.pitch, 0.0f);
}

TEST (GraphLayout, BarModeLabelsEveryNthBandUnderItsBar)
{
    const std::pair<int, int> cases[] = { { 11, 1 }, { 33, 3 }, { 67, 7 }, { 135, 14 } };
    std::vector<juce::Rectangle<float>> ticks;
    std::vector<Graph::TextPlacement> labels;

    for (const auto& [numBands, every] : cases)
    {
        SCOPED_TRACE (numBands);
        const auto layout = Graph::computeLayout (numBands, graphWidth);
        Graph::layoutFrequencyAxis (layout, numBands, graphWidth, graphHeight, ticks, labels);

        ASSERT_EQ (labels.size(), (size_t) ((numBands + every - 1) / every));
        ASSERT_EQ (ticks.size(), labels.size());

        for (size_t k = 0; k < labels.size(); ++k)
        {
            const auto band = (int) k * every;
            // n bars and n - 1 gaps of a fifth of W / n fill the width exactly.
            const auto gap = 952.0 * 0.2 / numBands;
            const auto pitch = (952.0 + gap) / numBands;
            const auto centre = band * pitch + (pitch - gap) * 0.5;
            EXPECT_EQ (labels[k].value, band);
            EXPECT_NEAR (ticks[k].getX(), std::floor (centre), 1.0);
            EXPECT_EQ (ticks[k].getY(), 347.0f);
            EXPECT_EQ (ticks[k].getHeight(), 5.0f);
            EXPECT_NEAR (labels[k].area.getX(), std::floor (centre - 40.0), 1.0);
            EXPECT_EQ (labels[k].area.withX (0.0f), juce::Rectangle<float> (0.0f, 332.0f, 80.0f, 20.0f));
            EXPECT_EQ (labels[k].justification, juce::Justification (juce::Justification::centred));
        }
    }

    // At 11 bands every bar carries its label: bar 0's centre is at 35.4, bar 1's at 123.5.
    const auto layout = Graph::computeLayout (11, graphWidth);
    Graph::layoutFrequencyAxis (layout, 11, graphWidth, graphHeight, ticks, labels);
    EXPECT_EQ (ticks[0].getX(), 35.0f);
    EXPECT_EQ (ticks[1].getX(), 123.0f);
    EXPECT_EQ (labels[1].area, juce::Rectangle<float> (83.0f, 332.0f, 80.0f, 20.0f));
}

TEST (GraphLayout, ColumnModeHasTenTicksAndSixLabels)
{
    const std::pair<int, std::array<int, 4>> cases[] = { { 271, { 54, 108, 162, 216 } },
                                                         { 543, { 108, 216, 325, 433 } },
                                                         { 2169, { 433, 866, 1300, 1733 } } };
    std::vector<juce::Rectangle<float>> ticks;
    std::vector<Graph::TextPlacement> labels;

    for (const auto& [numBands, inner] : cases)
    {
        SCOPED_TRACE (numBands);
        Graph::layoutFrequencyAxis (Graph::computeLayout (numBands, graphWidth), numBands, graphWidth, graphHeight,
                                    ticks, labels);

        const float tickX[] = { 0, 95, 190, 285, 380, 475, 570, 665, 760, 855 };
        ASSERT_EQ (ticks.size(), 10u);

        for (size_t k = 0; k < 10; ++k)
            EXPECT_EQ (ticks[k], juce::Rectangle<float> (tickX[k], 347.0f, 1.0f, 5.0f));

        ASSERT_EQ (labels.size(), 6u);
        EXPECT_EQ (labels[0].value, 0);
        EXPECT_EQ (labels[0].area, juce::Rectangle<float> (10.0f, 332.0f, 40.0f, 20.0f));
        EXPECT_EQ (labels[0].justification, juce::Justification (juce::Justification::left));
        EXPECT_EQ (labels[1].value, numBands - 1);
        EXPECT_EQ (labels[1].area, juce::Rectangle<float> (902.0f, 332.0f, 40.0f, 20.0f));
        EXPECT_EQ (labels[1].justification, juce::Justification (juce::Justification::right));

        const float innerX[] = { 150, 340, 530, 720 }; // (int) (k * 95.1 - 40) for k = 2, 4, 6, 8

        for (size_t k = 0; k < 4; ++k)
        {
            EXPECT_EQ (labels[k + 2].value, inner[k]);
            EXPECT_EQ (labels[k + 2].area, juce::Rectangle<float> (innerX[k], 332.0f, 80.0f, 20.0f));
        }
    }
}

TEST (GraphLayout, ColumnBandsRunMonotonicallyOverTheWidth)
{
    for (const auto numBands : { 271, 2169 })
    {
        std::set<int> shown { Graph::columnBand (0, graphWidth, numBands) };

        for (int x = 1; x < graphWidth; ++x)
        {
            const auto band = Graph::columnBand (x, graphWidth, numBands);
            ASSERT_GE (band, Graph::columnBand (x - 1, graphWidth, numBands));
            ASSERT_LT (band, numBands);
            shown.insert (band);
        }

        EXPECT_EQ (*shown.begin(), 0);
        EXPECT_EQ ((int) shown.size(), std::min (numBands, graphWidth)) << numBands;
    }

    EXPECT_EQ (Graph::columnBand (951, graphWidth, 271), 270);
    EXPECT_EQ (Graph::columnBand (476, graphWidth, 2169), 1084);
}

//==============================================================================
TEST (GraphScale, MarksAndTextsAtHeight352)
{
    const auto scale = Graph::computeLevelScale (0, graphHeight);
    EXPECT_NEAR (scale.pixelsPerDb, 4.3875f, 1e-5);
    EXPECT_EQ (scale.top, 10.0f);

    const float marks[] = { 43, 87, 131, 175, 219, 263, 307, 351 };

    for (int j = 1; j <= 8; ++j)
        EXPECT_EQ (Graph::scaleMarkY (j, scale.pixelsPerDb), marks[j - 1]) << j;

    const auto texts = Graph::levelScaleTexts (0, scale.pixelsPerDb);
    const juce::String expectedText[] = { "0 dB", "-20 dB", "-40 dB", "-60 dB" };
    const juce::Point<float> expectedPosition[] = { { 25, 33 }, { 15, 120 }, { 15, 208 }, { 15, 296 } };

    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (Graph::levelScaleText (texts[k].value), expectedText[k]);
        EXPECT_EQ (texts[k].area, juce::Rectangle<float> (40.0f, 20.0f).withPosition (expectedPosition[k]));
        EXPECT_EQ (texts[k].justification, juce::Justification (juce::Justification::left));
    }
}

TEST (GraphScale, LevelOffsetMovesTheScale)
{
    const auto scale = Graph::computeLevelScale (-30, graphHeight);
    EXPECT_EQ (scale.top, -20.0f);

    // -100 dB is the bottom row at this offset.
    EXPECT_NEAR (Graph::barExtent (1.0e-5f, 1.0f, scale).top, 351.0f, 1e-3);

    const juce::String expected[] = { "-30 dB", "-50 dB", "-70 dB", "-90 dB" };
    const auto texts = Graph::levelScaleTexts (-30, scale.pixelsPerDb);

    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (Graph::levelScaleText (texts[k].value), expected[k]);

    // Tiny windows keep a usable scale.
    EXPECT_NEAR (Graph::computeLevelScale (0, 0).pixelsPerDb, 1.0f / 80.0f, 1e-7);
}

TEST (GraphBars, LevelToBarExtent)
{
    struct Case
    {
        float level, weight;
        int offset;
        float top, height;
    };

    const Case cases[] = {
        { 1.0f, 1.0f, 0, 43.875f, 308.125f },                    // 0 dB: the level-offset line
        { 0.1f, 1.0f, -20, 43.875f, 308.125f },                  // -20 dB at offset -20
        { 1.0f / 1.7320508f, 1.7320508f, 0, 43.875f, 308.125f }, // weight applied before dB
        { 0.01f, 1.0f, 0, 219.375f, 132.625f },                  // -40 dB
        { 3.1622777e-4f, 1.0f, 0, 351.0f, 1.0f },                // -70 dB: bottom row only
        { 1.0e-4f, 1.0f, 0, 394.875f, 0.0f },                    // -80 dB: below the scale
        { 0.0f, 1.0f, 0, 482.625f, 0.0f },                       // silent: floor of -100 dB
        { -0.5f, 1.0f, 0, 482.625f, 0.0f },
        { 10.0f, 1.0f, 0, -43.875f, 395.875f }, // above the top: clipped later
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        const auto bar = Graph::barExtent (c.level, c.weight, Graph::computeLevelScale (c.offset, graphHeight));
        EXPECT_NEAR (bar.top, c.top, 2e-3);
        EXPECT_NEAR (bar.height, c.height, 2e-3);
    }

    EXPECT_EQ (Graph::levelToDb (std::nanf (""), 1.0f), -100.0f);
    EXPECT_EQ (Graph::levelToDb (1.0e-7f, 1.0f), -100.0f);

    const auto infinite = Graph::barExtent (std::numeric_limits<float>::infinity(), 1.0f,
                                            Graph::computeLevelScale (0, graphHeight));
    EXPECT_TRUE (std::isfinite (infinite.top) && std::isfinite (infinite.height));
    EXPECT_LE (infinite.top, 0.0f);
}

TEST (GraphBars, WeightIsRootOfBandsPerOctave)
{
    for (int r = 0; r <= 7; ++r)
        EXPECT_NEAR (Graph::bandWeight (r), std::sqrt ((float) BandPlan::bandsPerOctave (r)), 1e-6) << r;
}

TEST (GraphBars, ColourFollowsBandAndChange)
{
    struct Case
    {
        int band, numBands;
        float change;
        int offset;
        float hue, saturation, brightness;
    };

    const Case cases[] = {
        { 0, 11, 0.0f, 0, 0.0f, 0.25f, 0.1f },     // steady: dark grey-red
        { 10, 11, 0.0f, 0, 0.6818f, 0.25f, 0.1f }, // the top band is towards violet
        { 10, 11, 0.01f, 0, 0.6818f, 1.0f, 1.0f }, // 1% of the gain: full colour
        { 5, 11, -0.01f, 0, 0.3409f, 1.0f, 1.0f }, // falling levels count as well
        { 3, 11, 0.005f, 0, 0.2045f, 0.625f, 0.6f },
        { 3, 11, 0.0005f, -20, 0.2045f, 0.625f, 0.6f }, // the gain follows the offset
        { 2168, 2169, 0.0f, 0, 0.7497f, 0.25f, 0.1f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.band);
        const auto colour = Graph::barColour (c.band, c.numBands, c.change, Graph::offsetGain (c.offset));
        EXPECT_NEAR (colour.getBrightness(), c.brightness, 0.01f);
        EXPECT_NEAR (colour.getSaturation(), c.saturation, 0.04f);
        EXPECT_EQ (colour.getAlpha(), 255);

        if (c.saturation == 1.0f)
        {
            EXPECT_NEAR (colour.getHue(), c.hue, 0.005f);
        }
    }

    EXPECT_EQ (Graph::barColour (0, 11, 1.0f, 1.0f), juce::Colour (0xffff0000));
}

//==============================================================================
TEST (GraphText, FormatsIndependentOfLocale)
{
    struct CommaDecimal : std::numpunct<char>
    {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };

    const auto previous = std::locale::global (std::locale (std::locale::classic(), new CommaDecimal));

    EXPECT_EQ (Graph::hoverFrequencyText (440.0), "x: 440.0 Hz");
    EXPECT_EQ (Graph::hoverFrequencyText (14080.0), "x: 14080.0 Hz");
    EXPECT_EQ (Graph::hoverLevelText (-12.34f), "y: -12.3 dB");
    EXPECT_EQ (Graph::hoverLevelText (0.04f), "y: 0.0 dB");
    EXPECT_EQ (Graph::frequencyLabelText (13.75), "13 Hz");
    EXPECT_EQ (Graph::frequencyLabelText (14080.0), "14080 Hz");
    EXPECT_EQ (Graph::levelScaleText (-30), "-30 dB");

    std::locale::global (previous);
}

//==============================================================================
TEST (GraphHover, BoxStaysInsideAndBandIsClamped)
{
    struct Case
    {
        int x, y, width, height;
        juce::Point<int> box;
    };

    const Case boxes[] = {
        { 940, 10, 952, 352, { 768, 64 } }, // right edge: the dark box starts at 765
        { 0, 0, 952, 352, { 64, 64 } },
        { -4, -4, 952, 352, { 64, 64 } }, // over the editor's margin
        { 500, 200, 952, 352, { 520, 199 } },
        { 500, 351, 952, 352, { 520, 269 } }, // bottom edge
    };

    for (const auto& c : boxes)
        EXPECT_EQ (Graph::hoverBoxPosition (c.x, c.y, c.width, c.height), c.box) << c.x << "," << c.y;

    EXPECT_EQ (Graph::hoverBand (476, 952, 11), 5);
    EXPECT_EQ (Graph::hoverBand (951, 952, 11), 10);
    EXPECT_EQ (Graph::hoverBand (2000, 952, 11), 10);
    EXPECT_EQ (Graph::hoverBand (-4, 952, 2169), 0);
    EXPECT_EQ (Graph::hoverBand (10, 0, 11), 10);
    EXPECT_EQ (Graph::hoverBand (10, 952, 0), -1);
}

//==============================================================================
/** An 11-band graph of 952 x 352 pixels on an engine at 48 kHz, offset 0 dB. */
class GraphPixels : public testing::Test
{
protected:
    void SetUp() override
    {
        graph.setBounds (0, 0, graphWidth, graphHeight);
        blank = render (graph);
    }

    /** The pixel columns fully inside bar `band`, without its label tick. */
    std::vector<int> innerColumns (int band) const
    {
        const auto layout = Graph::computeLayout (11, graphWidth);
        const auto left = (float) band * layout.pitch;
        const auto tick = (int) (left + layout.barWidth * 0.5f);
        std::vector<int> columns;

        for (auto x = (int) std::ceil (left) + 1; x < (int) std::floor (left + layout.barWidth) - 1; ++x)
            if (x != tick)
                columns.push_back (x);

        return columns;
    }

    std::shared_ptr<EQOptimizedProcessor> engine = makeEngine (0, 48000.0);
    Graph graph { engine, engine->getNumBands() };
    juce::Image blank;
};

TEST_F (GraphPixels, BarsSpanTheirLevelsInTheirColours)
{
    ASSERT_EQ (graph.getNumValues(), 11);

    std::vector<float> levels (11, 0.0f), changes (11, 0.0f);
    levels[3] = std::pow (10.0f, -70.0f / 20.0f); // bottom of the scale
    levels[5] = 1.0f;                             // 0 dB, steady
    levels[7] = 0.1f;                             // -20 dB, changing
    changes[7] = -0.05f;
    graph.setValues (levels, changes);
    const auto image = render (graph);

    const auto dark = Graph::barColour (5, 11, 0.0f, 1.0f);
    const auto bright = Graph::barColour (7, 11, -0.05f, 1.0f);

    for (const auto x : innerColumns (5))
    {
        EXPECT_TRUE (samePixel (image, blank, x, 42)) << x;
        for (int y = 44; y < 332; ++y)
            ASSERT_TRUE (nearColour (image.getPixelAt (x, y), dark)) << x << "," << y;
    }

    for (const auto x : innerColumns (7))
    {
        EXPECT_TRUE (samePixel (image, blank, x, 130)) << x;
        for (int y = 132; y < 332; ++y)
            ASSERT_TRUE (nearColour (image.getPixelAt (x, y), bright)) << x << "," << y;
    }

    for (const auto x : innerColumns (3))
    {
        EXPECT_TRUE (samePixel (image, blank, x, 350)) << x;
        EXPECT_TRUE (nearColour (image.getPixelAt (x, 351), Graph::barColour (3, 11, 0.0f, 1.0f))) << x;
    }

    for (const auto band : { 0, 1, 2, 4, 6, 8, 9, 10 })
        for (const auto x : innerColumns (band))
            for (int y = 0; y < graphHeight; ++y)
                ASSERT_TRUE (samePixel (image, blank, x, y)) << "band " << band << " at " << x << "," << y;

    // Independent of the colour formula: steady is dark and greyish, changing is bright.
    EXPECT_LT (image.getPixelAt (innerColumns (5)[5], 200).getBrightness(), 0.12f);
    EXPECT_GT (image.getPixelAt (innerColumns (7)[5], 200).getBrightness(), 0.98f);
    EXPECT_GT (image.getPixelAt (innerColumns (7)[5], 200).getSaturation(), 0.98f);
}

TEST_F (GraphPixels, HueRunsFromRedToViolet)
{
    graph.setValues (std::vector<float> (11, 1.0f), std::vector<float> (11, 1.0f));
    const auto image = render (graph);

    const auto first = image.getPixelAt (innerColumns (0)[10], 200);
    EXPECT_EQ (first.getRed(), 255);
    EXPECT_LE (first.getGreen() + first.getBlue(), 2);

    auto previousHue = -1.0f;

    for (int band = 0; band < 11; ++band)
    {
        const auto pixel = image.getPixelAt (innerColumns (band)[10], 200);
        EXPECT_NEAR (pixel.getHue(), (float) band * 0.75f / 11.0f, 0.006f) << band;
        EXPECT_GT (pixel.getHue(), previousHue) << band;
        previousHue = pixel.getHue();
    }

    const auto last = image.getPixelAt (innerColumns (10)[10], 200);
    EXPECT_EQ (last.getBlue(), 255);
    EXPECT_GT (last.getRed(), last.getGreen());
}

TEST_F (GraphPixels, LevelScaleMarksAreDrawn)
{
    const float marks[] = { 43, 87, 131, 175, 219, 263, 307, 351 };

    for (const auto y : marks)
    {
        EXPECT_EQ (blank.getPixelAt (2, (int) y).getARGB(), 0xffffffffu) << y;
        EXPECT_EQ (blank.getPixelAt (2, (int) y - 1).getARGB(), background) << y;
    }

    EXPECT_EQ (blank.getPixelAt (12, 43).getARGB(), 0xffffffffu); // the long mark of the offset line
    EXPECT_EQ (blank.getPixelAt (12, 87).getARGB(), background);
}

TEST_F (GraphPixels, ReadoutFollowsPointerFromComponentsAbove)
{
    // The editor's overlay covers the graph's 4-pixel margin: its (944, 14) is the graph's (940, 10).
    juce::Component editorArea, overlay;
    editorArea.setBounds (0, 0, graphWidth + 8, graphHeight + 8);
    editorArea.addAndMakeVisible (graph);
    editorArea.addAndMakeVisible (overlay);
    graph.setBounds (4, 4, graphWidth, graphHeight);
    overlay.setBounds (editorArea.getLocalBounds());

    graph.mouseMove (makeMouseEvent (overlay, { 944.0f, 14.0f }));
    const auto image = render (graph);

    // Dark box at (765, 61, 56, 26); the text may run past it to the right.
    const juce::Rectangle<int> readout (765, 61, 103, 26);
    auto changed = 0, textPixels = 0;

    for (int y = 0; y < graphHeight; ++y)
        for (int x = 0; x < graphWidth; ++x)
            if (! samePixel (image, blank, x, y))
            {
                ++changed;
                ASSERT_TRUE (readout.contains (x, y)) << x << "," << y;
                textPixels += image.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
            }

    EXPECT_GT (changed, 56 * 20);
    EXPECT_GT (textPixels, 20);
    EXPECT_LT (image.getPixelAt (790, 62).getBrightness(), blank.getPixelAt (790, 62).getBrightness());

    graph.mouseExit (makeMouseEvent (overlay, { 2000.0f, 14.0f }));
    const auto afterExit = render (graph);

    for (int y = 55; y < 95; ++y)
        for (int x = 760; x < 870; ++x)
            ASSERT_TRUE (samePixel (afterExit, blank, x, y)) << x << "," << y;
}

TEST (GraphEmpty, NoBandsDrawsScaleButNoReadout)
{
    // Below 880 Hz the engine builds no bands at all.
    const auto engine = makeEngine (0, 440.0);
    ASSERT_EQ (engine->getNumBands(), 0);

    Graph graph (engine, 0);
    graph.setBounds (0, 0, graphWidth, graphHeight);
    const auto before = render (graph);
    EXPECT_EQ (before.getPixelAt (2, 43).getARGB(), 0xffffffffu);

    graph.mouseMove (makeMouseEvent (graph, { 100.0f, 100.0f }));
    const auto hovering = render (graph);

    for (int y = 0; y < graphHeight; ++y)
        for (int x = 0; x < graphWidth; ++x)
            ASSERT_TRUE (samePixel (hovering, before, x, y)) << x << "," << y;
}

/** Before the engine is first prepared the graph draws the axis of the 48 kHz plan, following
    the resolution; once prepared it draws the engine's own plan. Each picture (no audio, so no
    bars) must match the one of a graph whose engine was prepared at that rate. */
TEST (GraphPreview, UnpreparedEngineShowsThePlanOfTheDefaultRate)
{
    BandPlan plan;
    plan.resolution = 1;
    const auto engine = std::make_shared<EQOptimizedProcessor> ([] { return 50.0f; }, plan, 1);
    ASSERT_EQ (engine->getNumBands(), 0);

    Graph graph (engine, 0);
    graph.setBounds (0, 0, graphWidth, graphHeight);

    auto expectSamePictureAs = [&graph] (int resolution, double sampleRate) {
        const auto prepared = makeEngine (resolution, sampleRate);
        Graph reference (prepared, prepared->getNumBands());
        reference.setBounds (0, 0, graphWidth, graphHeight);
        const auto expected = render (reference);
        const auto image = render (graph);
        EXPECT_EQ (graph.getNumValues(), prepared->getNumBands()) << resolution << " at " << sampleRate;

        for (int y = 0; y < graphHeight; ++y)
            for (int x = 0; x < graphWidth; ++x)
                ASSERT_TRUE (samePixel (image, expected, x, y)) << x << "," << y << ": " << resolution << " at " << sampleRate;
    };

    expectSamePictureAs (1, Graph::previewSampleRate);

    // The frequency labels are drawn: white text on the bottom rows.
    const auto image = render (graph);
    auto labelPixels = 0;

    for (int y = graphHeight - 12; y < graphHeight; ++y)
        for (int x = 60; x < graphWidth; ++x)
            labelPixels += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

    EXPECT_GT (labelPixels, 100);

    engine->setResolution (3);
    ASSERT_EQ (engine->getNumBands(), 0);
    expectSamePictureAs (3, Graph::previewSampleRate);

    engine->prepare (32000.0, 320);
    expectSamePictureAs (3, 32000.0);
}

//==============================================================================
struct EngineCase
{
    double sampleRate;
    int resolutionAtStart;
    int resolution;
};

class GraphEngine : public testing::TestWithParam<EngineCase>
{
};

/** A 400 Hz tone at half scale through a real engine: after one timer tick the tallest bar is
    the band nearest 400 Hz, also after a resolution change and with fewer bands than the bank. */
TEST_P (GraphEngine, TallestBarSitsAtTheToneFrequency)
{
    const auto param = GetParam();
    const auto engine = makeEngine (param.resolutionAtStart, param.sampleRate);
    Graph graph (engine, engine->getNumBands());
    graph.setBounds (0, 0, graphWidth, graphHeight);

    Tone tone { param.sampleRate, 400.0 };
    tone.feed (*engine, 0.5f, 0.1);
    graph.timerCallback();

    if (param.resolution != param.resolutionAtStart)
    {
        engine->setResolution (param.resolution);
        render (graph); // the first frame after the change takes the new plan
    }

    ASSERT_EQ (graph.getNumValues(), engine->getNumBands());

    tone.feed (*engine, 0.5f, 0.5);
    graph.timerCallback();
    const auto image = render (graph);

    // Tallest bar, away from the level-scale texts at the left and the labels at the bottom.
    auto topRow = graphHeight;
    std::vector<int> topColumns;

    for (int x = 70; x < graphWidth; ++x)
        for (int y = 0; y < 330; ++y)
            if (image.getPixelAt (x, y).getARGB() != background)
            {
                if (y < topRow)
                {
                    topRow = y;
                    topColumns.clear();
                }

                if (y == topRow)
                    topColumns.push_back (x);

                break;
            }

    ASSERT_FALSE (topColumns.empty());
    EXPECT_LT (topRow, 100);

    const auto plan = engine->getBandPlan();
    const auto numBands = (int) plan.bands.size();
    const auto layout = Graph::computeLayout (numBands, graphWidth);
    const auto x = topColumns[topColumns.size() / 2];
    const auto band = layout.columnMode ? Graph::columnBand (x, graphWidth, numBands) : (int) ((float) x / layout.pitch);
    EXPECT_LT (std::abs (std::log2 (plan.bands[(size_t) band].frequency / 400.0)), 0.25) << band;
}

INSTANTIATE_TEST_SUITE_P (GraphResolutions, GraphEngine,
                          testing::Values (EngineCase { 48000.0, 0, 0 }, // 11 bars
                                           EngineCase { 32000.0, 1, 1 }, // 31 bands in a bank of 33
                                           EngineCase { 48000.0, 0, 7 }, // 1/1 to 1/192 octave
                                           EngineCase { 48000.0, 7, 3 }));
