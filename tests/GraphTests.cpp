#include "display/FrequencyWeighting.h"
#include "display/FrequencyZoom.h"
#include "display/PeakLines.h"
#include "display/Tilt.h"
#include "display/GraphColours.h"
#include "display/GraphGeometry.h"
#include "editor/RenameWindow.h"
#include "editor/SpectrumGraphComponent.h"
#include "engine/LevelScaling.h"
#include "plugin/OstrelAudioProcessor.h"
#include "engine/NumberText.h"
#include "plugin/ViewStateXml.h"

#include <gtest/gtest.h>
#include "tests/support/BandPlans.h"

#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <map>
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
TEST (GraphLayout, BarModeLabelsEveryNthBandUnderItsBar)
{
    const std::pair<int, int> cases[] = { { 11, 1 }, { 33, 3 }, { 67, 7 }, { 135, 14 } };
    std::vector<juce::Rectangle<float>> ticks;
    std::vector<GraphGeometry::TextPlacement> labels;

    for (const auto& [numBands, every] : cases)
    {
        SCOPED_TRACE (numBands);
        EXPECT_EQ (GraphGeometry::labelEvery (numBands, graphWidth), every);
        GraphGeometry::layoutFrequencyAxis (FrequencyAxis (numBands, graphWidth), graphHeight, ticks, labels);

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
    GraphGeometry::layoutFrequencyAxis (FrequencyAxis (11, graphWidth), graphHeight, ticks, labels);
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
    std::vector<GraphGeometry::TextPlacement> labels;

    for (const auto& [numBands, inner] : cases)
    {
        SCOPED_TRACE (numBands);
        GraphGeometry::layoutFrequencyAxis (FrequencyAxis (numBands, graphWidth), graphHeight, ticks, labels);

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

//==============================================================================
TEST (GraphScale, MarksAndTextsAtHeight352)
{
    const LevelAxis scale (0, graphHeight);
    const auto pixelsPerDb = scale.getPixelsPerDb();
    const float marks[] = { 43, 87, 131, 175, 219, 263, 307, 351 };
    ASSERT_EQ (scale.getNumMarks(), 8);

    for (int j = 1; j <= 8; ++j)
        EXPECT_EQ (GraphGeometry::scaleMarkY (j, pixelsPerDb), marks[j - 1]) << j;

    const auto texts = GraphGeometry::levelScaleTexts (0, scale);
    ASSERT_EQ (texts.size(), 4u);
    const juce::String expectedText[] = { "0 dB", "-20 dB", "-40 dB", "-60 dB" };
    const juce::Point<float> expectedPosition[] = { { 25, 33 }, { 15, 120 }, { 15, 208 }, { 15, 296 } };

    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (GraphGeometry::levelScaleText (texts[k].value), expectedText[k]);
        EXPECT_EQ (texts[k].area, juce::Rectangle<float> (40.0f, 20.0f).withPosition (expectedPosition[k]));
        EXPECT_EQ (texts[k].justification, juce::Justification (juce::Justification::left));
    }
}

// The marks and texts of each range on a 321-pixel graph (320 pixels over the range + 10 dB):
// a mark every 10 dB down to the bottom row, texts every step down to one step above it.
TEST (GraphScale, MarksAndTextsFollowTheRange)
{
    struct Case
    {
        int range;
        std::vector<float> marks;
        std::vector<int> texts;
        std::vector<float> textY; // the offset's text at x = 25, the others at x = 15
    };

    const Case cases[] = {
        { 30, { 80, 160, 240, 320 }, { 0, -10, -20 }, { 70, 149, 229 } },
        { 50, { 53, 106, 160, 213, 266, 320 }, { 0, -10, -20, -30, -40 }, { 43, 95, 149, 202, 255 } },
        { 70, { 40, 80, 120, 160, 200, 240, 280, 320 }, { 0, -20, -40, -60 }, { 30, 109, 189, 269 } },
        { 90, { 32, 64, 96, 128, 160, 192, 224, 256, 288, 320 }, { 0, -20, -40, -60, -80 }, { 22, 85, 149, 213, 277 } },
        { 120, { 24, 49, 73, 98, 123, 147, 172, 196, 221, 246, 270, 295, 320 }, { 0, -30, -60, -90 }, { 14, 87, 161, 235 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        const LevelAxis scale (0, 321, c.range);
        ASSERT_EQ (scale.getNumMarks(), (int) c.marks.size());

        for (int j = 1; j <= scale.getNumMarks(); ++j)
            EXPECT_EQ (GraphGeometry::scaleMarkY (j, scale.getPixelsPerDb()), c.marks[(size_t) j - 1]) << j;

        const auto texts = GraphGeometry::levelScaleTexts (0, scale);
        ASSERT_EQ (texts.size(), c.texts.size());

        for (size_t k = 0; k < texts.size(); ++k)
        {
            EXPECT_EQ (texts[k].value, c.texts[k]);
            EXPECT_EQ (texts[k].area, juce::Rectangle<float> (k == 0 ? 25.0f : 15.0f, c.textY[k], 40.0f, 20.0f)) << k;
            EXPECT_TRUE (GraphGeometry::levelTextClearsFrequencyLabels (texts[k].area, 321, 1.0f)) << k;
        }
    }

    // 120 dB on 112 pixels: the offset's text would start at (int) (10 * 111 / 130 - 10) = -1,
    // above the top; it starts at the top instead.
    EXPECT_EQ (GraphGeometry::levelScaleTexts (0, LevelAxis (0, 112, 120))[0].area.getY(), 0.0f);
}

TEST (GraphScale, LevelOffsetMovesTheScale)
{
    const LevelAxis scale (-30, graphHeight);

    // -100 dB is the bottom row at this offset.
    EXPECT_NEAR (GraphGeometry::barExtent (1.0e-5f, 1.0f, scale).top, 351.0f, 1e-3);

    const juce::String expected[] = { "-30 dB", "-50 dB", "-70 dB", "-90 dB" };
    const auto texts = GraphGeometry::levelScaleTexts (-30, scale);
    ASSERT_EQ (texts.size(), 4u);

    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (GraphGeometry::levelScaleText (texts[k].value), expected[k]);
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
        const auto bar = GraphGeometry::barExtent (c.level, c.weight, LevelAxis (c.offset, graphHeight));
        EXPECT_NEAR (bar.top, c.top, 2e-3);
        EXPECT_NEAR (bar.height, c.height, 2e-3);
    }

    EXPECT_EQ (LevelScaling::levelToDb (std::nanf (""), 1.0f), -100.0f);
    EXPECT_EQ (LevelScaling::levelToDb (1.0e-7f, 1.0f), -100.0f);

    const auto infinite = GraphGeometry::barExtent (std::numeric_limits<float>::infinity(), 1.0f, LevelAxis (0, graphHeight));
    EXPECT_TRUE (std::isfinite (infinite.top) && std::isfinite (infinite.height));
    EXPECT_LE (infinite.top, 0.0f);
}

TEST (GraphBars, WeightIsRootOfBandsPerOctave)
{
    for (int r = 0; r <= 7; ++r)
        EXPECT_NEAR (LevelScaling::bandWeight (r), std::sqrt ((float) BandPlan::bandsPerOctave (r)), 1e-6) << r;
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
        const auto colour = GraphGeometry::barColour (c.band, c.numBands, c.change, LevelScaling::offsetGain (c.offset));
        EXPECT_NEAR (colour.getBrightness(), c.brightness, 0.01f);
        EXPECT_NEAR (colour.getSaturation(), c.saturation, 0.04f);
        EXPECT_EQ (colour.getAlpha(), 255);

        if (c.saturation == 1.0f)
        {
            EXPECT_NEAR (colour.getHue(), c.hue, 0.005f);
        }
    }

    EXPECT_EQ (GraphGeometry::barColour (0, 11, 1.0f, 1.0f), juce::Colour (0xffff0000));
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

    EXPECT_EQ (GraphGeometry::hoverFrequencyText (440.0), "x: 440.0 Hz");
    EXPECT_EQ (GraphGeometry::hoverFrequencyText (14080.0), "x: 14080.0 Hz");
    EXPECT_EQ (GraphGeometry::hoverLevelText (-12.34f), "y: -12.3 dB");
    EXPECT_EQ (GraphGeometry::hoverLevelText (0.04f), "y: 0.0 dB");
    EXPECT_EQ (GraphGeometry::hoverLevelText (-12.34f, "dB(A)"), "y: -12.3 dB(A)");
    EXPECT_EQ (GraphGeometry::frequencyLabelText (13.75), "13 Hz");
    EXPECT_EQ (GraphGeometry::frequencyLabelText (14080.0), "14080 Hz");
    EXPECT_EQ (GraphGeometry::levelScaleText (-30), "-30 dB");

    std::locale::global (previous);
}

//==============================================================================
TEST (GraphHover, BoxStaysInside)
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
        EXPECT_EQ (GraphGeometry::hoverBoxPosition (c.x, c.y, c.width, c.height), c.box) << c.x << "," << c.y;
}

//==============================================================================
/** An 11-band graph of 952 x 352 pixels on an engine at 48 kHz, offset 0 dB, showing the views
    of a processor of its own. */
class GraphPixels : public testing::Test
{
protected:
    void SetUp() override
    {
        graph.setBounds (0, 0, graphWidth, graphHeight);
        graph.showViewsOf (home);
        blank = render (graph);
    }

    /** The pixel columns fully inside bar `band`, without its label tick. */
    std::vector<int> innerColumns (int band) const
    {
        const FrequencyAxis axis (11, graphWidth);
        const auto left = axis.barLeft (band);
        const auto tick = (int) axis.barCentre (band);
        std::vector<int> columns;

        for (auto x = (int) std::ceil (left) + 1; x < (int) std::floor (left + axis.getBarWidth()) - 1; ++x)
            if (x != tick)
                columns.push_back (x);

        return columns;
    }

    std::shared_ptr<EQOptimizedProcessor> engine = makeEngine (0, 48000.0);
    OstrelAudioProcessor home; ///< where the graph's views live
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

    const auto dark = GraphGeometry::barColour (5, 11, 0.0f, 1.0f);
    const auto bright = GraphGeometry::barColour (7, 11, -0.05f, 1.0f);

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
        EXPECT_TRUE (nearColour (image.getPixelAt (x, 351), GraphGeometry::barColour (3, 11, 0.0f, 1.0f))) << x;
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
    const FrequencyAxis axis (numBands, graphWidth);
    const auto x = topColumns[topColumns.size() / 2];
    const auto band = axis.isColumnMode() ? axis.bandAt ((float) x) : (int) ((float) x / axis.getPitch());
    EXPECT_LT (std::abs (std::log2 (plan.bands[(size_t) band].frequency / 400.0)), 0.25) << band;
}

INSTANTIATE_TEST_SUITE_P (GraphResolutions, GraphEngine,
                          testing::Values (EngineCase { 48000.0, 0, 0 }, // 11 bars
                                           EngineCase { 32000.0, 1, 1 }, // 31 bands in a bank of 33
                                           EngineCase { 48000.0, 0, 7 }, // 1/1 to 1/192 octave
                                           EngineCase { 48000.0, 7, 3 }));

//==============================================================================
TEST (GraphTilt, PivotsAtOneKilohertz)
{
    // On the 352-pixel scale: a tone at 1 kHz stays where it is, one at 2 kHz rises 3 dB.
    const LevelAxis scale (0, graphHeight);
    EXPECT_NEAR (GraphGeometry::barExtentDb (-20.0f + Tilt::dbAt (1000.0, 3.0f), scale).top, 131.625f, 1e-3);
    EXPECT_NEAR (GraphGeometry::barExtentDb (-20.0f + Tilt::dbAt (2000.0, 3.0f), scale).top, 131.625f - 13.1625f, 1e-3);
}

//==============================================================================
TEST_F (GraphPixels, TiltMovesTheBarsNotTheMeasuredLevels)
{
    // Bands 6 and 7 of the octave plan are 880 and 1760 Hz: at +3 dB/oct they move by
    // 3 · log2 (0.88) = -0.553 dB and 3 · log2 (1.76) = +2.447 dB, 2.43 and 10.74 pixels.
    std::vector<float> levels (11, 0.0f), changes (11, 0.0f);
    levels[6] = levels[7] = 0.1f; // -20 dB: the top at 131.625
    graph.setValues (levels, changes);

    const auto firstLitRow = [] (const juce::Image& image, int x) {
        for (int y = 0; y < 330; ++y)
            if (image.getPixelAt (x, y).getARGB() != background)
                return y;
        return -1;
    };

    const auto flat = render (graph);
    auto settings = home.getViewSettings();
    settings.tiltDbPerOctave = 3.0f;
    home.setViewSettings (settings);
    const auto tilted = render (graph);

    for (const auto& [band, expectedTop] : { std::pair<int, float> { 6, 131.625f + 2.427f }, { 7, 131.625f - 10.736f } })
    {
        const auto x = innerColumns (band)[4];
        EXPECT_EQ (firstLitRow (flat, x), 131) << band;
        // The first row the bar covers by more than half.
        EXPECT_NEAR (firstLitRow (tilted, x), std::floor (expectedTop), 1.0) << band;
    }

    EXPECT_EQ (graph.captureReference().levelsDb[7], -20.0f); // measured levels stay as they are
}

TEST_F (GraphPixels, WhiteNoiseReadsFlatAtMinusThreeDbPerOctave)
{
    // White noise puts power in proportion to bandwidth into each band: 3.01 dB more per octave.
    const auto plan = engine->getBandPlan();
    std::vector<float> levels, changes (11, 0.0f);

    for (const auto& band : plan.bands)
        levels.push_back (std::pow (10.0f, (-30.0f + 10.0f * std::log10 ((float) band.frequency / 1000.0f)) / 20.0f));

    graph.setValues (levels, changes);

    const auto topRows = [&] {
        const auto image = render (graph);
        std::vector<int> rows;

        for (int band = 1; band < 11; ++band)
        {
            const auto x = innerColumns (band)[4];
            auto y = 0;

            while (y < graphHeight && image.getPixelAt (x, y).getARGB() == background)
                ++y;

            rows.push_back (y);
        }

        return rows;
    };

    const auto rising = topRows();
    EXPECT_GT (rising.front() - rising.back(), 100); // 9 octaves · 3 dB · 4.39 px

    auto settings = home.getViewSettings();
    settings.tiltDbPerOctave = -3.0f;
    home.setViewSettings (settings);
    const auto flat = topRows();

    // -30 dB at 1 kHz is row 175.5; 0.01 dB per octave of difference is left over.
    for (const auto row : flat)
        EXPECT_NEAR (row, 175, 1) << "tops: " << juce::String (row);
}

TEST_F (GraphPixels, PeakLinesSitOnTheHeldLevels)
{
    // A held 0 dB over band 5 spans 43.875 to 45.875; -40 dB over band 8 from 219.375; band 2's
    // peak below the scale draws nothing.
    std::vector<float> peaks (11, -100.0f);
    peaks[5] = 0.0f;
    peaks[8] = -40.0f;
    auto holding = home.getViewSettings();
    holding.peakHoldSeconds = ViewSettings::holdForever; // keeps the peaks handed in
    home.setViewSettings (holding);
    graph.setPeaks (peaks);
    const auto image = render (graph);

    for (const auto& [band, row] : { std::pair<int, int> { 5, 44 }, { 8, 220 } })
        for (const auto x : innerColumns (band))
        {
            EXPECT_EQ (image.getPixelAt (x, row).getARGB(), 0xffffffffu) << band << " at " << x;
            EXPECT_TRUE (samePixel (image, blank, x, row - 2)) << band << " at " << x;
            EXPECT_TRUE (samePixel (image, blank, x, row + 3)) << band << " at " << x;
        }

    for (int y = 0; y < 330; ++y)
        for (const auto band : { 0, 1, 2, 3, 4, 6, 7, 9, 10 })
            ASSERT_TRUE (samePixel (image, blank, innerColumns (band)[4], y)) << band << " at " << y;

    // Turning peak hold off clears them; peaks of another band count are not drawn.
    home.setViewSettings ({});
    EXPECT_TRUE (render (graph).getPixelAt (innerColumns (5)[4], 44) == blank.getPixelAt (innerColumns (5)[4], 44));
    graph.setPeaks (std::vector<float> (12, 0.0f));
    EXPECT_TRUE (render (graph).getPixelAt (innerColumns (5)[4], 44) == blank.getPixelAt (innerColumns (5)[4], 44));
}

TEST_F (GraphPixels, ReferenceIsAnOutlineOverTheBarsOnADarkEdge)
{
    // -20 dB everywhere: a one-pixel grey line along row 131 (centre 131.625), over the bars
    // too, each side of it a row darkened by its edge.
    SpectrumCurve reference = graph.captureReference();
    ASSERT_EQ (reference.levelsDb.size(), 11u);
    std::fill (reference.levelsDb.begin(), reference.levelsDb.end(), -20.0f);
    home.setReferenceCurve (reference);

    std::vector<float> levels (11, 0.0f), changes (11, 0.0f);
    levels[5] = 1.0f;
    changes[5] = 1.0f; // a bright bar
    graph.setValues (levels, changes);
    const auto image = render (graph);
    const auto grey = juce::Colour (0xffa0a0a0);
    const auto bar = GraphGeometry::barColour (5, 11, 1.0f, 1.0f);

    for (const auto band : { 3, 4, 5, 6, 9 })
        for (const auto x : innerColumns (band))
        {
            EXPECT_TRUE (nearColour (image.getPixelAt (x, 131), grey, 24)) << band << " at " << x;
            EXPECT_TRUE (samePixel (image, blank, x, 129) || band == 5) << x;
            EXPECT_TRUE (samePixel (image, blank, x, 133) || band == 5) << x;
        }

    // On the bright bar the edge rows are far darker than the bar beside them.
    for (const auto x : innerColumns (5))
    {
        EXPECT_TRUE (nearColour (image.getPixelAt (x, 128), bar)) << x;
        EXPECT_LT (image.getPixelAt (x, 130).getBrightness(), bar.getBrightness() * 0.5f) << x;
        EXPECT_LT (image.getPixelAt (x, 132).getBrightness(), bar.getBrightness() * 0.5f) << x;
    }

    home.setReferenceCurve ({});
    EXPECT_TRUE (samePixel (render (graph), blank, innerColumns (3)[4], 131));
}

// A weighting at the low bands: the bar of 55 Hz, the held peak of 440 Hz and the reference at
// 110 Hz all drop by the weighting there, while the measured levels stay; the read-out names
// the unit.
TEST_F (GraphPixels, WeightingMovesEverythingDrawnNotTheMeasuredLevels)
{
    using Mode = FrequencyWeighting::Mode;
    const auto plan = engine->getBandPlan();
    const LevelAxis scale (0, graphHeight);
    const auto a = [&] (int band) { return FrequencyWeighting::dbAt (plan.bands[(size_t) band].frequency, Mode::a); };
    ASSERT_LT (a (2), -25.0f); // 55 Hz

    std::vector<float> levels (11, 0.0f), changes (11, 0.0f), peaks (11, -100.0f);
    levels[2] = 1.0f; // 0 dB
    peaks[5] = 0.0f;
    auto reference = graph.captureReference();
    std::fill (reference.levelsDb.begin(), reference.levelsDb.end(), -100.0f);
    reference.levelsDb[3] = -20.0f;
    graph.setValues (levels, changes);
    home.setReferenceCurve (reference);
    graph.mouseMove (makeMouseEvent (graph, { 940.0f, 200.0f }));

    const auto firstChangedRow = [&] (const juce::Image& image, int x) {
        for (int y = 0; y < 330; ++y)
            if (! samePixel (image, blank, x, y))
                return y;
        return -1;
    };

    // Whether two pictures differ in that area of the read-out (its text starts at (768, 199)
    // and its box spans 765 to 821 unless a text widens it).
    const auto readoutDiffers = [] (const juce::Image& first, const juce::Image& second, juce::Rectangle<int> area) {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! samePixel (first, second, x, y))
                    return true;
        return false;
    };

    auto settings = home.getViewSettings();
    settings.peakHoldSeconds = ViewSettings::holdForever; // keeps the peaks handed in
    home.setViewSettings (settings);
    graph.setPeaks (peaks);
    const auto plain = render (graph);
    settings.weighting = Mode::a;
    home.setViewSettings (settings);
    const auto weighted = render (graph);

    const auto bar = innerColumns (2)[4], peak = innerColumns (5)[4], outline = innerColumns (3)[4];
    EXPECT_EQ (firstChangedRow (plain, bar), 43);
    EXPECT_NEAR (firstChangedRow (weighted, bar), scale.dbToY (a (2)), 1.0);
    EXPECT_EQ (firstChangedRow (plain, peak), (int) PeakLines::line (0.0f, 0.0f, 1.0f, scale).getY());
    EXPECT_EQ (firstChangedRow (weighted, peak), (int) PeakLines::line (a (5), 0.0f, 1.0f, scale).getY());
    EXPECT_EQ (firstChangedRow (plain, outline), 130); // the edge above the line at 131
    EXPECT_NEAR (firstChangedRow (weighted, outline), scale.dbToY (-20.0f + a (3)) - 1.0f, 1.0);

    // The level line of the read-out, "y: -35.6 dB(A)", changes and the box widens to it; the
    // frequency line above it stays.
    EXPECT_TRUE (readoutDiffers (plain, weighted, { 760, 209, 56, 13 }));
    EXPECT_FALSE (readoutDiffers (plain, weighted, { 760, 190, 56, 19 }));
    EXPECT_TRUE (readoutDiffers (plain, weighted, { 821, 199, 6, 9 }));

    EXPECT_EQ (graph.captureReference().levelsDb[2], 0.0f);

    // Back to Z, every pixel is as before.
    settings.weighting = Mode::z;
    home.setViewSettings (settings);
    const auto again = render (graph);

    for (int y = 0; y < graphHeight; ++y)
        for (int x = 0; x < graphWidth; ++x)
            ASSERT_TRUE (samePixel (again, plain, x, y)) << x << "," << y;
}

// A 30 dB range stretches the scale: the -20 dB bar starts at 30 * 351 / 40 = 263.25 instead of
// 131.625, a -50 dB bar falls off it, the marks lie every 87.75 pixels and a -10 dB text appears.
TEST_F (GraphPixels, RangeMovesTheBarsMarksAndTexts)
{
    std::vector<float> levels (11, 0.0f), changes (11, 0.0f);
    levels[5] = 0.1f;                               // -20 dB
    levels[7] = std::pow (10.0f, -50.0f / 20.0f);   // -50 dB
    graph.setValues (levels, changes);
    const auto plain = render (graph);

    auto settings = home.getViewSettings();
    settings.levelRangeDb = 30;
    home.setViewSettings (settings);
    const auto stretched = render (graph);

    const auto firstChangedRow = [&] (const juce::Image& image, int x) {
        for (int y = 0; y < 330; ++y)
            if (! samePixel (image, blank, x, y))
                return y;
        return -1;
    };

    const auto bar = innerColumns (5)[4], low = innerColumns (7)[4];
    EXPECT_EQ (firstChangedRow (plain, bar), 131);
    EXPECT_EQ (firstChangedRow (stretched, bar), 263);
    EXPECT_EQ (firstChangedRow (plain, low), 263); // 60 * 4.3875 = 263.25
    EXPECT_EQ (firstChangedRow (stretched, low), -1);

    for (const auto y : { 87, 175, 263, 351 })
        EXPECT_EQ (stretched.getPixelAt (2, y).getARGB(), 0xffffffffu) << y;

    for (const auto y : { 131, 219, 307 }) // marks of the 70 dB scale only
        EXPECT_EQ (stretched.getPixelAt (2, y).getARGB(), background) << y;

    // The -10 dB text (area from y = (int) (20 * 8.775 - 11) = 164) is drawn only at 30 dB.
    const auto textDrawn = [] (const juce::Image& image) {
        for (int y = 164; y < 184; ++y)
            for (int x = 15; x < 55; ++x)
                if (image.getPixelAt (x, y).getARGB() != background)
                    return true;
        return false;
    };

    EXPECT_FALSE (textDrawn (plain));
    EXPECT_TRUE (textDrawn (stretched));

    // Back at 70 dB every pixel is as before.
    settings.levelRangeDb = 70;
    home.setViewSettings (settings);
    const auto again = render (graph);

    for (int y = 0; y < graphHeight; ++y)
        for (int x = 0; x < graphWidth; ++x)
            ASSERT_TRUE (samePixel (again, plain, x, y)) << x << "," << y;
}

TEST_F (GraphPixels, NoteNamesWidenTheReadout)
{
    graph.mouseMove (makeMouseEvent (graph, { 940.0f, 10.0f }));
    const auto plain = render (graph);
    auto settings = home.getViewSettings();
    settings.noteNames = true;
    home.setViewSettings (settings);
    const auto named = render (graph);

    // The box of "x: 14080.0 Hz  A9 +0 ct" reaches past the plain box's right edge at 821.
    EXPECT_TRUE (samePixel (plain, blank, 840, 62));
    EXPECT_LT (named.getPixelAt (840, 62).getBrightness(), blank.getPixelAt (840, 62).getBrightness());
    EXPECT_TRUE (samePixel (plain, named, 780, 62));
}

//==============================================================================
/** The menu's items as (submenu, text) -> item, read back from the PopupMenu. */
struct MenuEntry
{
    int id;
    bool ticked, enabled;
};

std::map<std::pair<juce::String, juce::String>, MenuEntry> readMenu (const juce::PopupMenu& menu, const juce::String& parent = {})
{
    std::map<std::pair<juce::String, juce::String>, MenuEntry> entries;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.subMenu != nullptr)
            entries.merge (readMenu (*item.subMenu, item.text));
        else if (! item.isSeparator)
            entries[{ parent, item.text }] = { item.itemID, item.isTicked, item.isEnabled };
    }

    return entries;
}

TEST_F (GraphPixels, MenuTicksTheViewsAndChangesThem)
{

    auto menu = readMenu (graph.createViewMenu());
    const std::pair<const char*, const char*> defaults[] = {
        { "Peak hold", "Off" }, { "Tilt", "0 dB/oct" }, { "Channel", "L+R" }, { "Weighting", "Z (none)" },
        { "Range", "70 dB" }, { "Filters", "Standard (default)" },
    };

    for (const auto& [parent, text] : defaults)
        EXPECT_TRUE (menu.at ({ parent, text }).ticked) << text;

    EXPECT_FALSE (menu.at ({ "", "Note names" }).ticked);
    EXPECT_FALSE (menu.at ({ "", "Clear reference" }).enabled);
    EXPECT_FALSE (menu.at ({ "", "Reset peaks" }).enabled);

    struct Pick
    {
        const char* parent;
        const char* text;
        std::function<bool (const ViewSettings&)> expect;
    };

    const Pick picks[] = {
        { "Peak hold", "3 s", [] (const ViewSettings& s) { return s.peakHoldSeconds == 3.0f; } },
        { "Peak hold", "Infinite", [] (const ViewSettings& s) { return std::isinf (s.peakHoldSeconds); } },
        { "Tilt", "+4.5 dB/oct", [] (const ViewSettings& s) { return s.tiltDbPerOctave == 4.5f; } },
        { "Tilt", "-3 dB/oct (white noise flat)", [] (const ViewSettings& s) { return s.tiltDbPerOctave == -3.0f; } },
        { "Channel", "Side", [] (const ViewSettings& s) { return s.channel == ChannelMode::side; } },
        { "Channel", "Left", [] (const ViewSettings& s) { return s.channel == ChannelMode::left; } },
        { "", "Note names", [] (const ViewSettings& s) { return s.noteNames; } },
        { "Weighting", "A", [] (const ViewSettings& s) { return s.weighting == FrequencyWeighting::Mode::a; } },
        { "Weighting", "C", [] (const ViewSettings& s) { return s.weighting == FrequencyWeighting::Mode::c; } },
        { "Range", "30 dB", [] (const ViewSettings& s) { return s.levelRangeDb == 30; } },
        { "Range", "120 dB", [] (const ViewSettings& s) { return s.levelRangeDb == 120; } },
        { "Filters", "Class 1", [] (const ViewSettings& s) { return s.filters == FilterKind::class1; } },
    };

    for (const auto& pick : picks)
    {
        SCOPED_TRACE (pick.text);
        const auto before = home.getViewsRevision();
        graph.handleViewMenuResult (readMenu (graph.createViewMenu()).at ({ pick.parent, pick.text }).id);
        ASSERT_EQ (home.getViewsRevision(), before + 1);
        EXPECT_TRUE (pick.expect (home.getViewSettings()));
        EXPECT_TRUE (graph.getViewSettings() == home.getViewSettings());
        EXPECT_TRUE (readMenu (graph.createViewMenu()).at ({ pick.parent, pick.text }).ticked);
    }

    // Every pick kept the others: all of them are on now.
    const auto all = graph.getViewSettings();
    EXPECT_TRUE (std::isinf (all.peakHoldSeconds) && all.tiltDbPerOctave == -3.0f && all.channel == ChannelMode::left
                 && all.noteNames && all.weighting == FrequencyWeighting::Mode::c
                 && all.levelRangeDb == 120 && all.filters == FilterKind::class1);

    // Picking the current choice again or nothing changes nothing.
    const auto unchanged = home.getViewsRevision();
    graph.handleViewMenuResult (readMenu (graph.createViewMenu()).at ({ "Channel", "Left" }).id);
    graph.handleViewMenuResult (0);
    EXPECT_EQ (home.getViewsRevision(), unchanged);

    // Capture takes the displayed levels (weight, no offset, no tilt); Clear hands on an empty curve.
    std::vector<float> levels (11, 0.0f);
    levels[5] = 0.5f;
    graph.setValues (levels, std::vector<float> (11, 0.0f));
    menu = readMenu (graph.createViewMenu());
    graph.handleViewMenuResult (menu.at ({ "", "Capture reference" }).id);
    const auto captured = home.getReferenceCurve();
    ASSERT_EQ (captured.levelsDb.size(), 11u);
    EXPECT_NEAR (captured.levelsDb[5], -6.0206f, 1e-3);
    EXPECT_EQ (captured.levelsDb[0], -100.0f);
    EXPECT_NEAR (captured.frequencies[5], 440.0, 1e-9);
    EXPECT_EQ (captured.resolution, 0);

    menu = readMenu (graph.createViewMenu());
    EXPECT_TRUE (menu.at ({ "", "Clear reference" }).enabled);
    EXPECT_TRUE (menu.at ({ "", "Reset peaks" }).enabled);
    graph.handleViewMenuResult (menu.at ({ "", "Clear reference" }).id);
    EXPECT_TRUE (home.getReferenceCurve().empty());
}

//==============================================================================
/** A graph on an engine fed a 440 Hz tone: held peaks follow the displayed level. */
TEST_F (GraphPixels, TimerHoldsPeaksUntilDoubleClick)
{
    auto settings = home.getViewSettings();
    settings.peakHoldSeconds = ViewSettings::holdForever;
    home.setViewSettings (settings);

    Tone tone { 48000.0, 440.0 };
    tone.feed (*engine, 0.5f, 0.3);
    graph.timerCallback();
    const auto loud = graph.captureReference().levelsDb[5];
    EXPECT_NEAR (loud, -9.03f, 0.5f); // 0.5 / √2 in the 440 Hz octave

    tone.feed (*engine, 0.0f, 0.5);
    graph.timerCallback();
    EXPECT_LT (graph.captureReference().levelsDb[5], -60.0f);

    // The bar has gone; its peak's line still stands at the tone's level.
    const auto line = PeakLines::line (loud, 0.0f, 1.0f, LevelAxis (0, graphHeight));
    const auto row = (int) line.getY() + 1;
    const auto x = innerColumns (5)[4];
    EXPECT_EQ (render (graph).getPixelAt (x, row).getARGB(), 0xffffffffu);

    // A double-click on a control lying over the graph is the control's; on the bare overlay
    // (or the graph) it resets the peaks.
    juce::Component overlay, control;
    overlay.setBounds (graph.getBounds());
    overlay.addAndMakeVisible (control);
    control.setBounds (0, 0, 100, 100);
    graph.listenToOverlay (overlay);

    const auto doubleClick = [] (juce::Component& target) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 50.0f, 50.0f },
                                 juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                 juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                                 juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &target,
                                 &target, now, { 50.0f, 50.0f }, now, 2, false);
    };

    graph.mouseDoubleClick (doubleClick (control));
    EXPECT_EQ (render (graph).getPixelAt (x, row).getARGB(), 0xffffffffu);

    graph.mouseDoubleClick (doubleClick (overlay));
    EXPECT_TRUE (samePixel (render (graph), blank, x, row));

    // The next tick starts from the present level.
    graph.timerCallback();
    EXPECT_TRUE (samePixel (render (graph), blank, x, row));
}

//==============================================================================
/** The first label of bar mode is centred on the first bar, which lies a few pixels from the
    left edge at fine resolutions (5.7 pixels at 1/6 octave, 2.8 at 1/12): its text must not be
    cut by the edge. The label row's left end shows the text as wide and with as many text pixels
    as the text drawn alone, at every resolution. */
TEST (GraphLabels, FirstLabelIsWholeAtEveryResolution)
{
    struct Text
    {
        int pixels = 0, left = -1, right = -1; ///< bright pixels and the columns they span
    };

    const auto brightText = [] (const juce::Image& image, juce::Rectangle<int> area) {
        Text text;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.5f)
                {
                    ++text.pixels;
                    text.left = text.left < 0 ? x : std::min (text.left, x);
                    text.right = std::max (text.right, x);
                }

        return text;
    };

    for (int resolution = 0; resolution < numResolutions; ++resolution)
    {
        const auto engine = makeEngine (resolution, 48000.0);
        Graph graph (engine, engine->getNumBands());
        graph.setBounds (0, 0, graphWidth, graphHeight);
        const auto label = GraphGeometry::frequencyLabelText (engine->getBandPlan().bands[0].frequency);
        SCOPED_TRACE (juce::String (resolutions[resolution].name) + ": " + label);

        juce::Image alone (juce::Image::RGB, 60, 20, true, juce::SoftwareImageType());
        {
            juce::Graphics g (alone);
            g.setColour (juce::Colours::white);
            g.setFont (GraphGeometry::fontHeight);
            g.drawText (label, alone.getBounds().toFloat(), juce::Justification::centred, false);
        }

        // The label rows above the ticks, left of the second label.
        const auto expected = brightText (alone, alone.getBounds());
        const auto drawn = brightText (render (graph), { 0, graphHeight - 20, 50, 15 });
        ASSERT_GT (expected.pixels, 10);
        EXPECT_NEAR (drawn.pixels, expected.pixels, expected.pixels / 10);
        EXPECT_NEAR (drawn.right - drawn.left, expected.right - expected.left, 1) << "from " << drawn.left;
    }
}

/** Labels whose texts reach past an edge move against it; the others stay where they were, so
    a window whose labels all fit looks as it always has. Column mode leaves out a label between
    the ends whose text would run into an end's. */
TEST (GraphLabels, TextsReachingPastAnEdgeMoveAgainstIt)
{
    using Justification = juce::Justification;
    using Area = juce::Rectangle<float>;

    // Texts 17, 30 and 40 pixels wide, centred: -2.5 .. 14.5, 90 .. 120, 920 .. 960 of 952.
    std::vector<GraphGeometry::TextPlacement> bars { { 0, { -34, 332, 80, 20 }, Justification::centred },
                                             { 7, { 65, 332, 80, 20 }, Justification::centred },
                                             { 60, { 900, 332, 80, 20 }, Justification::centred } };
    GraphGeometry::keepTextsInside (bars, { 17.0f, 30.0f, 40.0f }, graphWidth, false);

    EXPECT_EQ (bars[0].area, Area (0, 332, 80, 20));
    EXPECT_EQ (bars[0].justification, Justification (Justification::left));
    EXPECT_EQ (bars[1].area, Area (65, 332, 80, 20));
    EXPECT_EQ (bars[1].justification, Justification (Justification::centred));
    EXPECT_EQ (bars[2].area, Area (872, 332, 80, 20));
    EXPECT_EQ (bars[2].justification, Justification (Justification::right));

    // The ends' texts span 10 .. 40 and 912 .. 942; band 20's (25 .. 45) runs into the first.
    std::vector<GraphGeometry::TextPlacement> columns { { 0, { 10, 332, 40, 20 }, Justification::left },
                                                { 99, { 902, 332, 40, 20 }, Justification::right },
                                                { 20, { -5, 332, 80, 20 }, Justification::centred },
                                                { 50, { 400, 332, 80, 20 }, Justification::centred },
                                                { 90, { 850, 332, 80, 20 }, Justification::centred } };
    GraphGeometry::keepTextsInside (columns, { 30.0f, 30.0f, 20.0f, 20.0f, 20.0f }, graphWidth, true);

    std::vector<int> kept;

    for (const auto& label : columns)
        kept.push_back (label.value);

    EXPECT_EQ (kept, (std::vector<int> { 0, 99, 50, 90 }));
}

/** At every resolution and window size the window's frequency labels, laid out and kept whole as
    paint() does, show their texts inside the graph and apart from each other. */
TEST (GraphLabels, EveryTextStaysInsideAndApartAtEverySize)
{
    const juce::Font font (GraphGeometry::fontHeight);
    std::vector<juce::Rectangle<float>> ticks;
    std::vector<GraphGeometry::TextPlacement> labels;

    for (int resolution = 0; resolution < numResolutions; ++resolution)
    {
        const auto plan = planAt (resolution, 48000.0);

        for (const auto width : { 92, 200, 392, 600, 952, 1592, 2400 })
        {
            SCOPED_TRACE (juce::String (resolutions[resolution].name) + " at " + juce::String (width));
            const FrequencyAxis axis ((int) plan.bands.size(), width);
            GraphGeometry::layoutFrequencyAxis (axis, graphHeight, ticks, labels);
            std::vector<float> widths;

            for (const auto& label : labels)
                widths.push_back (font.getStringWidthFloat (GraphGeometry::frequencyLabelText (plan.bands[(size_t) label.value].frequency)));

            GraphGeometry::keepTextsInside (labels, widths, width, axis.isColumnMode());
            ASSERT_FALSE (labels.empty());
            std::vector<juce::Rectangle<float>> texts;

            for (const auto& label : labels)
            {
                const auto text = GraphGeometry::frequencyLabelText (plan.bands[(size_t) label.value].frequency);
                const auto box = label.justification.appliedToRectangle (
                    juce::Rectangle<float> (font.getStringWidthFloat (text), GraphGeometry::fontHeight), label.area);
                EXPECT_GE (box.getX(), 0.0f) << text;
                EXPECT_LE (box.getRight(), (float) width) << text;

                for (const auto& other : texts)
                    EXPECT_FALSE (box.intersects (other)) << text << " runs into " << other.toString();

                texts.push_back (box);
            }
        }
    }
}

//==============================================================================
// Zoomed on bands 15 .. 25 of the 1/3-octave plan at 48 kHz (349 .. 3520 Hz): 95.2 pixels a
// band, so band 20's bar (76.16 wide) is centred at 476 instead of at 592.1 as without zoom.
TEST (GraphZoom, BarsAndLabelsFollowTheSpan)
{
    const auto engine = makeEngine (1, 48000.0);
    OstrelAudioProcessor home;
    Graph graph { engine, engine->getNumBands() };
    graph.setBounds (0, 0, graphWidth, graphHeight);
    graph.showViewsOf (home);
    ASSERT_EQ (graph.getNumValues(), 33);
    const auto plan = engine->getBandPlan();

    std::vector<float> levels (33, 0.0f), changes (33, 0.0f);
    levels[20] = 0.1f;
    graph.setValues (levels, changes);
    const auto whole = render (graph);

    auto settings = home.getViewSettings();
    settings.zoom = FrequencyZoom::limit ({ 15.0, 25.0 }, plan, 33);
    ASSERT_NEAR (settings.zoom.low, 349.228, 0.01);
    home.setViewSettings (settings);
    const auto zoomed = render (graph);

    const auto background = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getARGB() == 0xff080808u; };

    // Without zoom band 20's bar stands at 592; zoomed it covers 438 .. 514 and 592 is empty
    // (band 21, silent).
    EXPECT_FALSE (background (whole, 592, 200));
    EXPECT_TRUE (background (whole, 476, 200));

    for (int x = 440; x <= 512; ++x)
        ASSERT_FALSE (background (zoomed, x, 200)) << x;

    for (const auto x : { 420, 435, 516, 530, 592 })
        EXPECT_TRUE (background (zoomed, x, 200)) << x;

    // The labels: 500 Hz, 1 kHz and 2 kHz at 147.9, 433.5 and 719.1, 285.6 pixels apart.
    std::vector<juce::Rectangle<float>> ticks;
    std::vector<GraphGeometry::TextPlacement> labels;
    const FrequencyAxis axis (33, graphWidth, *FrequencyZoom::spanOf (settings.zoom, plan, 33));
    GraphGeometry::layoutFrequencyAxis (axis, plan, graphHeight, ticks, labels, {});
    ASSERT_EQ (labels.size(), 3u);
    ASSERT_EQ (ticks.size(), 3u);
    const std::pair<double, float> expected[] = { { 500.0, 147.0f }, { 1000.0, 433.0f }, { 2000.0, 719.0f } };

    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_EQ (labels[k].frequency, expected[k].first);
        EXPECT_EQ (ticks[k].getX(), expected[k].second);
        EXPECT_EQ (labels[k].area, juce::Rectangle<float> (expected[k].second - 40.0f, 332.0f, 80.0f, 20.0f));
        EXPECT_EQ (GraphGeometry::frequencyLabelText (labels[k], plan), GraphGeometry::frequencyLabelText (expected[k].first));
    }

    // In the picture: text under 1 kHz, none where the whole plan's label of band 21 stood (621).
    const auto textPixels = [&] (int from, int to) {
        int n = 0;

        for (int y = 332; y < 346; ++y)
            for (int x = from; x < to; ++x)
                n += zoomed.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

        return n;
    };

    EXPECT_GT (textPixels (413, 453), 20);
    EXPECT_EQ (textPixels (590, 650), 0);

    // Unzoomed, the labels of a plan are exactly those of the axis alone.
    std::vector<juce::Rectangle<float>> plainTicks;
    std::vector<GraphGeometry::TextPlacement> plainLabels;
    GraphGeometry::layoutFrequencyAxis (FrequencyAxis (33, graphWidth), plan, graphHeight, ticks, labels, {});
    GraphGeometry::layoutFrequencyAxis (FrequencyAxis (33, graphWidth), graphHeight, plainTicks, plainLabels);
    EXPECT_EQ (ticks, plainTicks);
    ASSERT_EQ (labels.size(), plainLabels.size());

    for (size_t k = 0; k < labels.size(); ++k)
        EXPECT_TRUE (labels[k].value == plainLabels[k].value && labels[k].area == plainLabels[k].area && labels[k].frequency == 0.0);
}

// Shift-drag, the wheel over the labels and a double-click on them, from the graph's events; the
// 1/3-octave plan over 952 pixels puts band index i at 11.6268 + 29.0233 · i without zoom.
TEST (GraphZoom, PointerGesturesSetTheRegion)
{
    const auto engine = makeEngine (1, 48000.0);
    OstrelAudioProcessor home;
    Graph graph { engine, engine->getNumBands() };
    graph.setBounds (0, 0, graphWidth, graphHeight);
    graph.showViewsOf (home);
    const auto plan = engine->getBandPlan();
    const auto firstRevision = home.getViewsRevision();
    const auto told = [&] { return (int) (home.getViewsRevision() - firstRevision); };

    const auto event = [&graph] (float x, float y, juce::ModifierKeys mods, int clicks = 1) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y }, mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &graph, &graph, now, { x, y }, now, clicks, false);
    };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto shiftLeft = left.withFlags (juce::ModifierKeys::shiftModifier);
    const auto span = [&] {
        const auto zoom = home.getViewSettings().zoom;
        return std::pair { FrequencyAxis::bandIndex (zoom.low, plan, 33), FrequencyAxis::bandIndex (zoom.high, plan, 33) };
    };

    // A plain drag changes nothing.
    graph.mouseDown (event (300.0f, 100.0f, left));
    graph.mouseDrag (event (600.0f, 100.0f, left));
    graph.mouseUp (event (600.0f, 100.0f, {}));
    EXPECT_TRUE (graph.getViewSettings().zoom.isWhole());

    // Shift-drag from x 300 to 600: band indices 9.936 to 20.273; the selection is drawn meanwhile.
    graph.mouseDown (event (300.0f, 100.0f, shiftLeft));
    graph.mouseDrag (event (600.0f, 100.0f, shiftLeft));
    const auto selecting = render (graph);
    const auto shaded = juce::Colour (GraphColours::background).overlaidWith (juce::Colour (GraphColours::zoomSelection));
    EXPECT_TRUE (nearColour (selecting.getPixelAt (450, 20), shaded)) << selecting.getPixelAt (450, 20).toString();
    EXPECT_EQ (selecting.getPixelAt (250, 20).getARGB(), GraphColours::background);
    graph.mouseUp (event (600.0f, 100.0f, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
    EXPECT_NEAR (span().first, 9.936, 1e-3);
    EXPECT_NEAR (span().second, 20.273, 1e-3);
    EXPECT_EQ (told(), 1);

    // Double-click on the bars: the zoom stays; on the labels: the whole plan.
    graph.mouseDoubleClick (event (476.0f, 200.0f, left, 2));
    EXPECT_FALSE (graph.getViewSettings().zoom.isWhole());
    graph.mouseDoubleClick (event (476.0f, 340.0f, left, 2));
    EXPECT_TRUE (graph.getViewSettings().zoom.isWhole());
    EXPECT_EQ (told(), 2);

    // A wheel notch up over the labels at 440 Hz (band 16, x 476) narrows the span by 2^-0.3
    // about it; over the bars the wheel does nothing; down again and beyond: the whole plan.
    const juce::MouseWheelDetails up { 0.0f, 0.2f, false, false, false }, down { 0.0f, -0.4f, false, false, false };
    graph.mouseWheelMove (event (476.0f, 200.0f, {}), up);
    EXPECT_TRUE (graph.getViewSettings().zoom.isWhole());
    graph.mouseWheelMove (event (476.0f, 345.0f, {}), up);
    const auto [low, high] = span();
    EXPECT_NEAR (0.5 * (low + high), 16.0, 1e-3);
    EXPECT_NEAR (high - low, 32.8012 * std::exp2 (-0.3), 1e-3);
    graph.mouseWheelMove (event (476.0f, 345.0f, {}), down);
    EXPECT_TRUE (graph.getViewSettings().zoom.isWhole());

    // However far in, an octave (3 bands) stays.
    for (int notch = 0; notch < 40; ++notch)
        graph.mouseWheelMove (event (476.0f, 345.0f, {}), up);

    EXPECT_NEAR (span().second - span().first, 3.0, 1e-6);
}

// Zoomed anywhere on any plan and size, every label's text stays inside and apart from the others.
TEST (GraphZoom, LabelTextsStayInsideAndApart)
{
    const juce::Font font (GraphGeometry::fontHeight);
    std::vector<juce::Rectangle<float>> ticks;
    std::vector<GraphGeometry::TextPlacement> labels;
    std::vector<float> widths;

    for (int resolution = 0; resolution < numResolutions; ++resolution)
    {
        const auto plan = planAt (resolution, 48000.0);
        const auto n = (int) plan.bands.size();

        for (const auto width : { 200, 392, 952, 2400 })
            for (const auto& [low, high] : { std::pair { 9.0, 20.0 }, { 20.0, 40.0 }, { 100.0, 250.0 }, { 900.0, 1800.0 },
                                            { 50.0, 5000.0 }, { 12000.0, 30000.0 } })
            {
                SCOPED_TRACE (juce::String (resolutions[resolution].name) + " at " + juce::String (width) + ", "
                              + juce::String (low) + " .. " + juce::String (high));
                const auto span = FrequencyZoom::spanOf (FrequencyZoom::Region { low, high }, plan, n);
                ASSERT_TRUE (span.has_value());
                const FrequencyAxis axis (n, width, *span);
                GraphGeometry::layoutFrequencyAxis (axis, plan, graphHeight, ticks, labels, {});
                widths.clear();

                for (const auto& label : labels)
                    widths.push_back (font.getStringWidthFloat (GraphGeometry::frequencyLabelText (label, plan)));

                GraphGeometry::keepTextsInside (labels, widths, width, false);

                if (width >= 392)
                {
                    EXPECT_FALSE (labels.empty());
                }

                std::vector<juce::Rectangle<float>> texts;

                for (size_t k = 0; k < labels.size(); ++k)
                {
                    const auto box = labels[k].justification.appliedToRectangle (
                        juce::Rectangle<float> (widths[k], GraphGeometry::fontHeight), labels[k].area);
                    EXPECT_GE (box.getX(), 0.0f) << labels[k].frequency;
                    EXPECT_LE (box.getRight(), (float) width) << labels[k].frequency;

                    for (const auto& other : texts)
                        EXPECT_FALSE (box.intersects (other)) << labels[k].frequency << " runs into " << other.toString();

                    texts.push_back (box);
                }
            }
    }
}

//==============================================================================
/** The index of the colour map whose colour lies nearest a pixel. */
int mapIndexOf (juce::Colour pixel)
{
    const ColourMap map (GraphColours::spectrogramAnchors);
    auto best = 0, bestDistance = std::numeric_limits<int>::max();

    for (int i = 0; i < ColourMap::size; ++i)
    {
        const auto c = map.colour (i);
        const auto d = std::abs (c.getRed() - pixel.getRed()) + std::abs (c.getGreen() - pixel.getGreen())
                       + std::abs (c.getBlue() - pixel.getBlue());

        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }

    return best;
}

/** A graph at the window's size on an engine at 48 kHz, showing a full-window spectrogram of
    that many seconds from the views of a processor of its own, on the test's clock (now, moved
    on by the test). Its timer has taken the engine's count of intervals. */
struct ClockedSpectrogram
{
    ClockedSpectrogram (int resolution, float seconds)
        : engine (makeEngine (resolution, 48000.0)), graph (engine, engine->getNumBands())
    {
        graph.setBounds (0, 0, graphWidth, graphHeight);
        graph.showViewsOf (home);
        graph.setClock ([this] { return now; });
        views.spectrogram = ViewSettings::Spectrogram::fullWindow;
        views.spectrogramSeconds = seconds;
        home.setViewSettings (views);
        graph.timerCallback();
    }

    std::shared_ptr<EQOptimizedProcessor> engine;
    OstrelAudioProcessor home;
    Graph graph;
    double now = 100.0;
    ViewSettings views;
};

/** A tone at 250 Hz for half a second, then at 2 kHz for half a second, over a full-window
    spectrogram of 2 s: 2 s over 352 pixel rows, so pixel row p shows the time p * 2 / 352 s ago.
    The graph's clock is the test's, moved on with the audio. */
TEST (GraphSpectrogram, RowsFollowAToneThatChangesFrequency)
{
    ClockedSpectrogram clocked (2, 2.0f);
    auto& [engine, home, graph, now, views] = clocked;

    // The first half second with a timer tick after every interval, the second with one after
    // every fifth: the rows of the intervals the timer did not see are added all the same.
    Tone low { 48000.0, 250.0 }, high { 48000.0, 2000.0 };

    for (int k = 0; k < 50; ++k)
    {
        low.feed (*engine, 0.5f, 0.01);
        now += 0.01;
        graph.timerCallback();
    }

    for (int k = 0; k < 50; ++k)
    {
        high.feed (*engine, 0.5f, 0.01);
        now += 0.01;

        if (k % 5 == 4)
            graph.timerCallback();
    }

    EXPECT_EQ (graph.getSpectrogramView().getHistory().getRowsAdded(), 100);

    const auto image = render (graph);
    const auto plan = engine->getBandPlan();
    const FrequencyAxis axis ((int) plan.bands.size(), graphWidth);
    const auto xLow = (int) axis.frequencyX (250.0, plan), xHigh = (int) axis.frequencyX (2000.0, plan);
    const auto index = [&] (int x, int y) { return mapIndexOf (image.getPixelAt (x, y)); };

    // Newest rows (about 0.02 s old): bright at 2 kHz, dark at 250 Hz (whose filter still passes
    // the tone three octaves away some 40 dB down).
    EXPECT_GT (index (xHigh, 3), 220);
    EXPECT_LT (index (xLow, 3), index (xHigh, 3) - 100);

    // Rows 0.75 s old (pixel row 132): the other way round.
    EXPECT_GT (index (xLow, 132), 220);
    EXPECT_LT (index (xHigh, 132), index (xLow, 132) - 100);

    // Older than anything measured (1.1 s): the background.
    EXPECT_EQ (image.getPixelAt (xLow, 200).getARGB(), background);

    // The read-out names the band, the level drawn there and its age.
    const auto area = graph.getLayout().parts.spectrogram;
    const auto& view = graph.getSpectrogramView();
    const auto newest = view.readingAt (area, axis, {}, xHigh, 3, now);
    ASSERT_TRUE (newest.has_value() && newest->dB.has_value());
    EXPECT_LT (std::abs (std::log2 (plan.bands[(size_t) newest->band].frequency / 2000.0)), 1.0 / 6.0);
    EXPECT_GT (*newest->dB, -20.0f);
    EXPECT_LT (newest->secondsAgo, 0.03);

    const auto older = view.readingAt (area, axis, {}, xHigh, 132, now);
    ASSERT_TRUE (older.has_value() && older->dB.has_value());
    EXPECT_NEAR (older->secondsAgo, 0.75, 0.02);
    EXPECT_LT (*older->dB, *newest->dB - 30.0f);
    EXPECT_FALSE (view.readingAt (area, axis, {}, xHigh, 200, now).has_value());
    EXPECT_EQ (SpectrogramView::ageText (older->secondsAgo), NumberText::fixed (older->secondsAgo, 2) + " s ago");

    // Off frees the history; the bars are back over the whole graph.
    views.spectrogram = ViewSettings::Spectrogram::off;
    home.setViewSettings (views);
    render (graph);
    EXPECT_EQ (graph.getSpectrogramView().getHistory().getNumRows(), 0);
    EXPECT_EQ (graph.getLayout().parts.bars, graph.getLocalBounds());
}

/** A tone for a second, two seconds without audio (as when the source is disconnected), then
    the tone again: the picture keeps scrolling meanwhile, the silent stretch is a gap in the
    ground's colour, and the rows before it read their true age. A longer history and a finer
    resolution keep what was seen. */
TEST (GraphSpectrogram, AStretchWithoutAudioIsAGapAndAgesStayTrue)
{
    ClockedSpectrogram clocked (1, 5.0f);
    auto& [engine, home, graph, now, views] = clocked;

    Tone tone { 48000.0, 1000.0 };
    const auto play = [&] (double seconds, bool audio) {
        for (int k = 0; k < (int) std::lround (seconds * 100.0); ++k)
        {
            if (audio)
                tone.feed (*engine, 0.5f, 0.01);

            now += 0.01;
            graph.timerCallback();
        }
    };

    play (1.0, true);
    play (2.0, false);
    play (0.5, true);

    const auto plan = engine->getBandPlan();
    const FrequencyAxis axis ((int) plan.bands.size(), graphWidth);
    const auto x = (int) axis.frequencyX (1000.0, plan);
    const auto rowAt = [] (double secondsAgo) { return (int) (secondsAgo * graphHeight / 5.0); };

    const auto check = [&] (const char* when) {
        SCOPED_TRACE (when);
        const auto image = render (graph);
        const auto area = graph.getLayout().parts.spectrogram;
        const auto& view = graph.getSpectrogramView();

        EXPECT_GT (mapIndexOf (image.getPixelAt (x, rowAt (0.2))), 200);        // the tone again
        EXPECT_EQ (image.getPixelAt (x, rowAt (1.5)).getARGB(), background);    // no audio
        EXPECT_EQ (image.getPixelAt (x, rowAt (2.2)).getARGB(), background);
        EXPECT_GT (mapIndexOf (image.getPixelAt (x, rowAt (3.0))), 200);        // the tone before the pause

        const auto gap = view.readingAt (area, axis, {}, x, rowAt (1.5), now);
        ASSERT_TRUE (gap.has_value());
        EXPECT_FALSE (gap->dB.has_value());
        EXPECT_NEAR (gap->secondsAgo, 1.5, 0.03);

        const auto before = view.readingAt (area, axis, {}, x, rowAt (3.0), now);
        ASSERT_TRUE (before.has_value() && before->dB.has_value());
        EXPECT_NEAR (before->secondsAgo, 3.0, 0.03);
    };

    check ("as played");

    // Ten seconds of history over the same rows: every row is kept, each at its own time.
    const auto rowsBefore = graph.getSpectrogramView().getHistory().getNumFilled();
    views.spectrogramSeconds = 10.0f;
    home.setViewSettings (views);
    render (graph);
    EXPECT_EQ (graph.getSpectrogramView().getHistory().getNumFilled(), rowsBefore);
    views.spectrogramSeconds = 5.0f;
    home.setViewSettings (views);
    check ("after a longer history and back");

    // A finer resolution: the rows are carried over to its bands by frequency.
    engine->setResolution (3);
    graph.timerCallback();
    EXPECT_EQ (graph.getSpectrogramView().getHistory().getNumBands(), 135);
    EXPECT_EQ (graph.getSpectrogramView().getHistory().getNumFilled(), rowsBefore);
    const auto finer = render (graph);
    const auto finePlan = engine->getBandPlan();
    const auto fineX = (int) FrequencyAxis (135, graphWidth).frequencyX (1000.0, finePlan);
    EXPECT_GT (mapIndexOf (finer.getPixelAt (fineX, rowAt (3.0))), 200);
    EXPECT_EQ (finer.getPixelAt (fineX, rowAt (1.5)).getARGB(), background);

    // Long after the audio stopped the picture has scrolled it out: nothing is left to move.
    play (6.0, false);
    render (graph);
    EXPECT_FALSE (graph.getSpectrogramView().scrollsAt (now + 1.0, graphHeight));
}

TEST_F (GraphPixels, SpectrogramMenuAndDraggedSplit)
{
    auto menu = readMenu (graph.createViewMenu());
    EXPECT_TRUE (menu.at ({ "Spectrogram", "Off" }).ticked);
    EXPECT_TRUE (menu.at ({ "History", "10 s" }).ticked);

    const std::pair<const char*, const char*> picks[] = { { "Spectrogram", "Below the bars" }, { "History", "30 s" } };

    for (const auto& [parent, text] : picks)
        graph.handleViewMenuResult (readMenu (graph.createViewMenu()).at ({ parent, text }).id);

    EXPECT_EQ (home.getViewSettings().spectrogram, ViewSettings::Spectrogram::belowBars);
    EXPECT_EQ (home.getViewSettings().spectrogramSeconds, 30.0f);
    EXPECT_EQ (graph.getSpectrogramView().getHistory().getNumRows(), 3000);
    EXPECT_EQ (graph.getSpectrogramView().getHistory().getNumBands(), 11);

    // Below the bars, the bars keep the upper half and their scale: their bottom row is the
    // level offset - 70 dB as before, at the new height.
    const auto layout = graph.getLayout().parts;
    ASSERT_EQ (layout.handleY, graphHeight / 2);
    const auto split = render (graph);
    EXPECT_NE (split.getPixelAt (400, layout.handleY).getARGB(), background); // the handle line

    // The pointer drags the handle; the new split reaches the views' home once, when it is let go.
    const auto pressed = [&] (juce::Point<float> p) {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                 juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, &graph, &graph, now, p, now, 1, false);
    };

    auto revision = home.getViewsRevision();
    graph.mouseDown (pressed ({ 400.0f, (float) layout.handleY + 2.0f }));
    graph.mouseDrag (pressed ({ 400.0f, 100.0f }));
    EXPECT_EQ (graph.getLayout().parts.handleY, 100);
    graph.mouseDrag (pressed ({ 400.0f, 340.0f })); // past the spectrogram's least height
    EXPECT_EQ (home.getViewsRevision(), revision);
    graph.mouseUp (pressed ({ 400.0f, 340.0f }));
    EXPECT_EQ (home.getViewsRevision(), revision + 1);
    EXPECT_EQ (graph.getLayout().parts.handleY, graphHeight - 1 - SpectrogramLayout::minimumPartHeight);
    EXPECT_FLOAT_EQ (home.getViewSettings().spectrogramSplit, SpectrogramLayout::splitAt (340, graphHeight));

    // A press away from the handle drags nothing.
    revision = home.getViewsRevision();
    graph.mouseDown (pressed ({ 400.0f, 50.0f }));
    graph.mouseDrag (pressed ({ 400.0f, 150.0f }));
    graph.mouseUp (pressed ({ 400.0f, 150.0f }));
    EXPECT_EQ (home.getViewsRevision(), revision);
    EXPECT_EQ (graph.getLayout().parts.handleY, graphHeight - 1 - SpectrogramLayout::minimumPartHeight);
}

TEST (GraphRename, TheHostsNameConfirmedUnchangedKeepsFollowingTheHost)
{
    const auto longest = juce::String::repeatedString ("x", ViewLimits::maxTrackNameLength);

    struct Case
    {
        const char* what;
        std::string given;
        juce::String shown, typed;
        std::string expected;
    };

    const Case cases[] = {
        { "the host's name confirmed as shown", "", "Bass", "Bass", "" },
        { "the host's name with spaces around it", "", "Bass", "  Bass ", "" },
        { "a new name", "", "Bass", "Bass DI", "Bass DI" },
        { "a given name confirmed stays given", "Bass DI", "Bass DI", "Bass DI", "Bass DI" },
        { "a given name emptied returns to the host's", "Bass DI", "Bass DI", "   ", "" },
        { "a name of em, no-break and ideographic spaces is empty", "Bass DI", "Bass DI",
          juce::String::fromUTF8 ("\xe2\x80\x83\xc2\xa0\xe3\x80\x80"), "" },
        { "the host's name typed after a given one is given", "Bass DI", "Bass DI", "Bass", "Bass" },
        { "too long a name is cut", "", "Bass", longest + "yz", longest.toStdString() },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RenameWindow::renamedInstanceName (c.given, c.shown, c.typed), c.expected) << c.what;
}
