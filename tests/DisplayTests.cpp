#include "display/ColourMap.h"
#include "display/CompareName.h"
#include "display/CompareMasking.h"
#include "display/ComparePalette.h"
#include "display/CompareRegistry.h"
#include "display/CompareSelection.h"
#include "display/GraphScene.h"
#include "display/CurveOutline.h"
#include "display/DrawnOffset.h"
#include "display/FrequencyAxis.h"
#include "display/FrequencyWeighting.h"
#include "display/FrequencyZoom.h"
#include "display/LevelAxis.h"
#include "display/NoteName.h"
#include "display/PeakHold.h"
#include "display/PeakLines.h"
#include "display/RoundFrequencies.h"
#include "display/SpectrogramGeometry.h"
#include "display/SpectrogramHistory.h"
#include "display/SpectrogramLayout.h"
#include "display/Tilt.h"
#include "display/ViewSettings.h"

#include <gtest/gtest.h>
#include "tests/support/BandPlans.h"

#include <cmath>
#include <limits>
#include <set>
#include <tuple>

namespace
{
// The live window's graph at its default size.
constexpr int graphWidth = 952;
constexpr int graphHeight = 352;
} // namespace

//==============================================================================
struct AxisCase
{
    int numBands;
    bool columnMode;
    float gap, barWidth, pitch;
};

TEST (FrequencyAxis, BarAndColumnModesAt952Pixels)
{
    const AxisCase cases[] = {
        { 11, false, 17.309f, 70.810f, 88.119f },   { 33, false, 5.7697f, 23.2536f, 29.0233f },
        { 67, false, 2.8418f, 11.4096f, 14.2514f }, { 135, false, 1.4104f, 5.6519f, 7.0623f },
        { 271, true, 0.0f, 3.5129f, 3.5129f },      { 2169, true, 0.0f, 0.43891f, 0.43891f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.numBands);
        const FrequencyAxis axis (c.numBands, graphWidth);
        EXPECT_EQ (axis.isColumnMode(), c.columnMode);
        EXPECT_NEAR (axis.getGap(), c.gap, 1e-3);
        EXPECT_NEAR (axis.getBarWidth(), c.barWidth, 1e-3);
        EXPECT_NEAR (axis.getPitch(), c.pitch, 1e-3);
        EXPECT_NEAR (axis.barLeft (3), 3.0f * c.pitch, 3e-3);
        EXPECT_NEAR (axis.barCentre (3), 3.0f * c.pitch + 0.5f * c.barWidth, 3e-3);
    }

    const FrequencyAxis empty (0, graphWidth);
    EXPECT_FALSE (empty.isColumnMode());
    EXPECT_EQ (empty.getPitch(), 0.0f);
    EXPECT_EQ (empty.bandAt (100.0f), -1);
}

TEST (FrequencyAxis, EveryColumnShowsOneBandInOrder)
{
    for (const auto numBands : { 271, 2169 })
    {
        const FrequencyAxis axis (numBands, graphWidth);
        std::set<int> shown { axis.bandAt (0.0f) };

        for (int x = 1; x < graphWidth; ++x)
        {
            const auto band = axis.bandAt ((float) x);
            ASSERT_GE (band, axis.bandAt ((float) (x - 1)));
            ASSERT_LT (band, numBands);
            shown.insert (band);
        }

        EXPECT_EQ (*shown.begin(), 0);
        EXPECT_EQ ((int) shown.size(), std::min (numBands, graphWidth)) << numBands;
    }
}

// The band under a pointer or a pixel column, by hand: x / W · n truncated, and clamped for a
// pointer beside the graph.
TEST (FrequencyAxis, BandAtAPositionIsClampedToTheBands)
{
    struct Case
    {
        int numBands, width;
        float x;
        int band;
    };

    const Case cases[] = {
        { 11, 952, 476.0f, 5 },     { 11, 952, 951.0f, 10 },   { 11, 952, 2000.0f, 10 }, { 2169, 952, -4.0f, 0 },
        { 271, 952, 951.0f, 270 },  { 2169, 952, 476.0f, 1084 }, { 2169, 952, 477.0f, 1086 },
        { 11, 0, 10.0f, 10 },       { 11, 1, 0.5f, 5 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FrequencyAxis (c.numBands, c.width).bandAt (c.x), c.band) << c.numBands << " bands, x " << c.x;
}

TEST (FrequencyAxis, FrequenciesMapToTheBandsOfThePlan)
{
    // 48 kHz: 1/1 octave has 11 bands (440 Hz is band 5), 1/3 octave 33 (440 Hz is band 16).
    const auto octave = planAt (0, 48000.0), third = planAt (1, 48000.0);
    ASSERT_EQ (octave.bands.size(), 11u);
    ASSERT_EQ (third.bands.size(), 33u);

    const FrequencyAxis octaveAxis (11, graphWidth); // pitch 88.119, bar 70.810
    const FrequencyAxis thirdAxis (33, graphWidth);  // pitch 29.0233, bar 23.2536

    struct Case
    {
        double frequency;
        float octaveX, thirdX;
    };

    const Case cases[] = {
        { 440.0, 475.999f, 475.999f },    // 5 · 88.119 + 35.405; 16 · 29.0233 + 11.6268
        { 1760.0, 652.238f, 650.140f },   // band 7; band 22
        { 1244.51f, 608.179f, 606.605f }, // 2^1.5 · 440: band 6.5; band 20.5
        { 13.75, 35.405f, 40.650f },      // band 0; band 1 (the third plan starts at 10.9 Hz)
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (octaveAxis.frequencyX (c.frequency, octave), c.octaveX, 0.01) << c.frequency;
        EXPECT_NEAR (thirdAxis.frequencyX (c.frequency, third), c.thirdX, 0.01) << c.frequency;
    }

    for (const auto odd : { 0.0, -440.0, std::numeric_limits<double>::infinity(), std::nan ("") })
        EXPECT_EQ (thirdAxis.frequencyX (odd, third), 0.0f) << odd;
}

//==============================================================================
TEST (LevelAxis, EightyDbFromTenAboveTheOffset)
{
    const LevelAxis scale (0, graphHeight);
    EXPECT_NEAR (scale.getPixelsPerDb(), 4.3875f, 1e-5);
    EXPECT_EQ (scale.getTopDb(), 10.0f);
    EXPECT_EQ (scale.getHeight(), 352.0f);
    EXPECT_NEAR (scale.dbToY (0.0f), 43.875f, 1e-4);
    EXPECT_NEAR (scale.dbToY (-70.0f), 351.0f, 1e-4); // the bottom row
    EXPECT_NEAR (scale.yToDb (131.625f), -20.0f, 1e-4);

    const LevelAxis lowered (-30, graphHeight);
    EXPECT_EQ (lowered.getTopDb(), -20.0f);
    EXPECT_NEAR (lowered.dbToY (-100.0f), 351.0f, 1e-3);
    EXPECT_EQ (LevelAxis::bottomDb (-30.0f), -100.0f);
    EXPECT_EQ (LevelAxis::bottomDb (0.0f), -70.0f);

    // Tiny windows keep a usable scale.
    EXPECT_EQ (LevelAxis (0, 0).getHeight(), 2.0f);
    EXPECT_NEAR (LevelAxis (0, 0).getPixelsPerDb(), 1.0f / 80.0f, 1e-7);
}

// Each range on a 321-pixel scale: 320 pixels over the range + 10 dB, the range's bottom on the
// last row; a range that is not one of the choices is the default 70 dB.
TEST (LevelAxis, RangesSpanTheirDbUnderTheOffset)
{
    struct Case
    {
        int range;
        float pixelsPerDb;
        int effectiveRange, textStep, marks;
    };

    const Case cases[] = {
        { 30, 8.0f, 30, 10, 4 },              // 320 / 40
        { 50, 320.0f / 60.0f, 50, 10, 6 },
        { 70, 4.0f, 70, 20, 8 },              // today's scale
        { 90, 3.2f, 90, 20, 10 },
        { 120, 320.0f / 130.0f, 120, 30, 13 },
        { 60, 4.0f, 70, 20, 8 },              // not a choice
        { 0, 4.0f, 70, 20, 8 },
        { -70, 4.0f, 70, 20, 8 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.range);
        const LevelAxis scale (0, 321, c.range);
        EXPECT_FLOAT_EQ (scale.getPixelsPerDb(), c.pixelsPerDb);
        EXPECT_EQ (scale.getRangeDb(), c.effectiveRange);
        EXPECT_EQ (scale.getTextStepDb(), c.textStep);
        EXPECT_EQ (scale.getNumMarks(), c.marks);
        EXPECT_EQ (scale.getTopDb(), 10.0f);
        EXPECT_NEAR (scale.dbToY ((float) -c.effectiveRange), 320.0f, 1e-3); // the bottom row
        EXPECT_NEAR (scale.dbToY (0.0f), 10.0f * c.pixelsPerDb, 1e-4);
        EXPECT_NEAR (scale.yToDb (320.0f), (float) -c.effectiveRange, 1e-4);
        EXPECT_EQ (LevelAxis::bottomDb (-30.0f, c.range), -30.0f - (float) c.effectiveRange);

        // The offset moves the whole scale.
        EXPECT_NEAR (LevelAxis (-30, 321, c.range).dbToY (-30.0f - (float) c.effectiveRange), 320.0f, 1e-3);
    }

    EXPECT_NE (LevelAxis::findRange (120), nullptr);
    EXPECT_EQ (LevelAxis::findRange (80), nullptr);
}

//==============================================================================
// Peak hold: each band keeps its highest level for the hold time, then falls at 20 dB/s until a
// level reaches it again.
TEST (PeakHold, HoldsThenFallsAtTwentyDbPerSecond)
{
    struct Frame
    {
        double time;
        float level, peak;
    };

    struct Case
    {
        const char* name;
        float holdSeconds;
        std::vector<Frame> frames;
    };

    const Case cases[] = {
        { "held for the hold time, then falling",
          1.0f,
          { { 0.0, -10, -10 }, { 0.5, -40, -10 }, { 1.0, -40, -10 }, { 1.5, -40, -20 }, { 2.0, -40, -30 }, { 2.5, -40, -40 }, { 3.0, -40, -40 } } },
        { "a frame across the end of the hold falls only by the time past it",
          1.0f,
          { { 0.0, -10, -10 }, { 1.25, -50, -15 } } },
        { "a new high restarts the hold",
          1.0f,
          { { 0.0, -10, -10 }, { 0.9, -5, -5 }, { 1.5, -30, -5 }, { 2.4, -30, -15 } } },
        { "a level that meets a falling peak holds it again",
          3.0f,
          { { 0.0, 0, 0 }, { 3.5, -20, -10 }, { 4.0, -20, -20 }, { 5.0, -30, -20 }, { 7.0, -30, -20 }, { 7.5, -30, -30 } } },
        { "infinite hold never falls",
          ViewSettings::holdForever,
          { { 0.0, -10, -10 }, { 100.0, -90, -10 }, { 1.0e6, -100, -10 }, { 1.0e6 + 1, -3, -3 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PeakHold hold;
        hold.setHoldTime (c.holdSeconds);
        ASSERT_TRUE (hold.isActive());

        for (const auto& frame : c.frames)
        {
            hold.update ({ frame.level }, frame.time);
            ASSERT_EQ (hold.getPeaks().size(), 1u);
            EXPECT_NEAR (hold.getPeaks()[0], frame.peak, 1e-4) << "at " << frame.time << " s";
        }
    }
}

TEST (PeakHold, BandsAreIndependentAndResetOffAndNewCountsStartAgain)
{
    PeakHold hold;
    hold.setHoldTime (1.0f);
    hold.update ({ -10.0f, -60.0f }, 0.0);
    hold.update ({ -50.0f, -20.0f }, 1.5);
    EXPECT_EQ (hold.getPeaks(), (std::vector<float> { -20.0f, -20.0f }));

    hold.reset();
    EXPECT_TRUE (hold.getPeaks().empty());
    hold.update ({ -50.0f, -70.0f }, 1.6);
    EXPECT_EQ (hold.getPeaks(), (std::vector<float> { -50.0f, -70.0f }));

    // Another band count (a resolution change) starts from that frame's levels.
    hold.update ({ -80.0f, -80.0f, -30.0f }, 1.7);
    EXPECT_EQ (hold.getPeaks(), (std::vector<float> { -80.0f, -80.0f, -30.0f }));

    // Turning a longer hold on keeps the peaks; off clears them and ignores frames.
    hold.setHoldTime (ViewSettings::holdForever);
    EXPECT_EQ (hold.getPeaks().size(), 3u);

    for (const auto off : { 0.0f, -1.0f, std::nanf ("") })
    {
        hold.setHoldTime (1.0f);
        hold.update ({ -1.0f }, 2.0);
        hold.setHoldTime (off);
        EXPECT_FALSE (hold.isActive()) << off;
        EXPECT_TRUE (hold.getPeaks().empty()) << off;
        hold.update ({ -1.0f }, 3.0);
        EXPECT_TRUE (hold.getPeaks().empty()) << off;
    }
}

//==============================================================================
TEST (PeakLines, LineTopAtThePeakKeptInsideTheTop)
{
    // 352 pixels at offset 0: 0 dB at 43.875, +20 dB above the top, -75 dB below the bottom row.
    const LevelAxis scale (0, graphHeight);
    EXPECT_EQ (PeakLines::line (0.0f, 10.0f, 5.0f, scale), juce::Rectangle<float> (10.0f, 43.875f, 5.0f, 2.0f));
    EXPECT_EQ (PeakLines::line (20.0f, 10.0f, 5.0f, scale), juce::Rectangle<float> (10.0f, 0.0f, 5.0f, 2.0f));
    EXPECT_TRUE (PeakLines::line (-75.0f, 10.0f, 5.0f, scale).isEmpty());
    EXPECT_TRUE (PeakLines::line (std::nanf (""), 10.0f, 5.0f, scale).isEmpty());
}

namespace
{
juce::Image drawnPeaks (const std::vector<float>& peaks, const std::vector<float>& offsets, const FrequencyAxis& axis)
{
    juce::Image image (juce::Image::RGB, axis.getWidth(), graphHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    PeakLines::draw (g, peaks, offsets, axis, LevelAxis (0, graphHeight), juce::Colours::white);
    return image;
}
} // namespace

TEST (PeakLines, BarModeDrawsALineOverEachBarWithItsOffset)
{
    // 11 bars: -20 dB over band 5 (top 131.625), -40 dB + 10 dB of tilt over band 8 (top 175.5).
    const FrequencyAxis axis (11, graphWidth);
    std::vector<float> peaks (11, -100.0f), offsets (11, 0.0f);
    peaks[5] = -20.0f;
    peaks[8] = -40.0f;
    offsets[8] = 10.0f;
    const auto image = drawnPeaks (peaks, offsets, axis);

    for (const auto& [band, row] : { std::pair<int, int> { 5, 132 }, { 8, 176 } })
        for (auto x = (int) axis.barLeft (band) + 2; x < (int) (axis.barLeft (band) + axis.getBarWidth()) - 1; ++x)
        {
            EXPECT_EQ (image.getPixelAt (x, row), juce::Colours::white) << band << " at " << x;
            EXPECT_EQ (image.getPixelAt (x, row - 2), juce::Colours::black) << band << " at " << x;
            EXPECT_EQ (image.getPixelAt (x, row + 2), juce::Colours::black) << band << " at " << x;
        }

    // The gap beside a bar stays empty, and a count of values not the axis's draws nothing.
    EXPECT_EQ (image.getPixelAt ((int) (axis.barLeft (6) - axis.getGap() * 0.5f), 132), juce::Colours::black);
    EXPECT_EQ (drawnPeaks (std::vector<float> (12, 0.0f), std::vector<float> (12, 0.0f), axis).getPixelAt (440, 44),
               juce::Colours::black);
}

TEST (PeakLines, ColumnModeDrawsALineAlongTheTopsJoinedAtSteps)
{
    // 2169 bands in 952 columns: -20 dB (top 131.625) up to band 1084, -40 dB (219.375) above.
    const FrequencyAxis axis (2169, graphWidth);
    std::vector<float> peaks (2169, -40.0f);
    std::fill (peaks.begin(), peaks.begin() + 1085, -20.0f);
    const auto image = drawnPeaks (peaks, std::vector<float> (2169, 0.0f), axis);

    // Column x shows band (int) (x · 2169 / 952): 476 shows 1084 (1084.5), 477 shows 1086 (1086.8).
    const auto step = 477;

    for (int x = 0; x < graphWidth; ++x)
    {
        const auto row = x < step ? 132 : 220;
        ASSERT_EQ (image.getPixelAt (x, row), juce::Colours::white) << x;
        ASSERT_EQ (image.getPixelAt (x, row + 3), juce::Colours::black) << x;

        if (x != step)
        {
            ASSERT_EQ (image.getPixelAt (x, row - 2), juce::Colours::black) << x;
        }
    }

    // The column of the step joins the two levels.
    for (int y = 132; y <= 220; ++y)
        ASSERT_EQ (image.getPixelAt (step, y), juce::Colours::white) << y;
}

//==============================================================================
TEST (Tilt, PivotsAtOneKilohertz)
{
    struct Case
    {
        double frequency;
        float dbPerOctave, tilt;
    };

    const Case cases[] = {
        { 1000.0, 3.0f, 0.0f },   { 2000.0, 3.0f, 3.0f },  { 500.0, 3.0f, -3.0f },   { 8000.0, 1.5f, 4.5f },
        { 4000.0, -3.0f, -6.0f }, { 125.0, 4.5f, -13.5f }, { 16000.0, 0.0f, 0.0f }, { 0.0, 3.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Tilt::dbAt (c.frequency, c.dbPerOctave), c.tilt, 1e-5) << c.frequency << " Hz";

    // One value per band of the octave plan at 48 kHz (440 Hz is band 5), 0 past its bands.
    std::vector<float> bands;
    Tilt::forBands (planAt (0, 48000.0), 13, 3.0f, bands);
    ASSERT_EQ (bands.size(), 13u);
    EXPECT_NEAR (bands[5], 3.0f * std::log2 (0.44f), 1e-5);
    EXPECT_NEAR (bands[10], 3.0f * std::log2 (14.08f), 1e-5);
    EXPECT_EQ (bands[11], 0.0f);
    EXPECT_EQ (bands[12], 0.0f);
}

//==============================================================================
// The standard's table of A and C weighting at the nominal one-third-octave frequencies, which
// stand for the exact base-10 ones, 1 kHz · 10^(k/10); the table rounds to 0.1 dB.
TEST (FrequencyWeighting, MatchesTheStandardsTableFrom10HzTo20kHz)
{
    struct Row
    {
        const char* nominal;
        float a, c;
    };

    const Row rows[] = {
        { "10", -70.4f, -14.3f },   { "12.5", -63.4f, -11.2f }, { "16", -56.7f, -8.5f },   { "20", -50.5f, -6.2f },
        { "25", -44.7f, -4.4f },    { "31.5", -39.4f, -3.0f },  { "40", -34.6f, -2.0f },   { "50", -30.2f, -1.3f },
        { "63", -26.2f, -0.8f },    { "80", -22.5f, -0.5f },    { "100", -19.1f, -0.3f },  { "125", -16.1f, -0.2f },
        { "160", -13.4f, -0.1f },   { "200", -10.9f, 0.0f },    { "250", -8.6f, 0.0f },    { "315", -6.6f, 0.0f },
        { "400", -4.8f, 0.0f },     { "500", -3.2f, 0.0f },     { "630", -1.9f, 0.0f },    { "800", -0.8f, 0.0f },
        { "1000", 0.0f, 0.0f },     { "1250", 0.6f, 0.0f },     { "1600", 1.0f, -0.1f },   { "2000", 1.2f, -0.2f },
        { "2500", 1.3f, -0.3f },    { "3150", 1.2f, -0.5f },    { "4000", 1.0f, -0.8f },   { "5000", 0.5f, -1.3f },
        { "6300", -0.1f, -2.0f },   { "8000", -1.1f, -3.0f },   { "10000", -2.5f, -4.4f }, { "12500", -4.3f, -6.2f },
        { "16000", -6.6f, -8.5f },  { "20000", -9.3f, -11.2f },
    };

    using Mode = FrequencyWeighting::Mode;
    constexpr float halfStep = 0.051f; // the table's rounding, with room for float

    for (int k = 0; k < (int) std::size (rows); ++k)
    {
        const auto frequency = 1000.0 * std::pow (10.0, (k - 20) / 10.0);
        const auto& row = rows[(size_t) k];
        EXPECT_NEAR (FrequencyWeighting::dbAt (frequency, Mode::a), row.a, halfStep) << row.nominal << " Hz";
        EXPECT_NEAR (FrequencyWeighting::dbAt (frequency, Mode::c), row.c, halfStep) << row.nominal << " Hz";
        EXPECT_EQ (FrequencyWeighting::dbAt (frequency, Mode::z), 0.0f) << row.nominal << " Hz";
    }

    // Normalised at 1 kHz exactly; nothing is added below 0 Hz.
    EXPECT_NEAR (FrequencyWeighting::dbAt (1000.0, Mode::a), 0.0f, 1e-6);
    EXPECT_NEAR (FrequencyWeighting::dbAt (1000.0, Mode::c), 0.0f, 1e-6);
    EXPECT_EQ (FrequencyWeighting::dbAt (0.0, Mode::a), 0.0f);
    EXPECT_EQ (FrequencyWeighting::dbAt (-50.0, Mode::c), 0.0f);
}

// The names the state and the command line use, and the units the read-out shows; the drawn
// offset per band is the tilt plus the weighting, and exactly the tilt with Z.
TEST (FrequencyWeighting, NamesUnitsAndTheOffsetPerBand)
{
    using Mode = FrequencyWeighting::Mode;
    EXPECT_EQ (FrequencyWeighting::fromName ("A"), Mode::a);
    EXPECT_EQ (FrequencyWeighting::fromName ("C"), Mode::c);
    EXPECT_EQ (FrequencyWeighting::fromName ("Z"), Mode::z);

    for (const auto* refused : { "a", "B", "", " A", "dB(A)", "AC" })
        EXPECT_FALSE (FrequencyWeighting::fromName (refused).has_value()) << refused;

    EXPECT_STREQ (FrequencyWeighting::info (Mode::a).unit, "dB(A)");
    EXPECT_STREQ (FrequencyWeighting::info (Mode::c).unit, "dB(C)");
    EXPECT_STREQ (FrequencyWeighting::info (Mode::z).unit, "dB");
    EXPECT_STREQ (FrequencyWeighting::info (Mode::z).menuText, "Z (none)");

    // The octave plan at 48 kHz: 27.5 Hz is band 1, 440 Hz band 5; 13 values, 11 bands.
    const auto plan = planAt (0, 48000.0);
    ViewSettings views;
    views.tiltDbPerOctave = 3.0f;
    std::vector<float> tilt, offset, weighting;
    Tilt::forBands (plan, 13, 3.0f, tilt);
    DrawnOffset::forBands (plan, 13, views, offset);
    EXPECT_EQ (offset, tilt);

    views.weighting = Mode::a;
    DrawnOffset::forBands (plan, 13, views, offset);
    FrequencyWeighting::forBands (plan, 13, Mode::a, weighting);
    ASSERT_EQ (offset.size(), 13u);
    EXPECT_NEAR (weighting[1], -42.58f, 0.01f); // A at 27.5 Hz
    EXPECT_NEAR (weighting[5], -4.09f, 0.01f);  // A at 440 Hz

    for (size_t i = 0; i < 13; ++i)
        EXPECT_EQ (offset[i], tilt[i] + weighting[i]) << i;

    EXPECT_EQ (weighting[12], 0.0f);
}

//==============================================================================
TEST (CurveOutline, StepsAtTheReferencesOwnFrequenciesOnTheCurrentAxis)
{
    // A reference captured in octaves, drawn on the 1/3-octave axis: the step of its 1760 Hz
    // value spans from 2^1.5 · 440 to 2^2.5 · 440, bands 20.5 to 23.5, at that value's height
    // plus the tilt; with no bands nothing is laid out.
    const auto octave = planAt (0, 48000.0), third = planAt (1, 48000.0);
    const FrequencyAxis thirdAxis (33, graphWidth);
    SpectrumCurve reference;
    reference.resolution = 0;

    for (const auto& band : octave.bands)
    {
        reference.frequencies.push_back (band.frequency);
        reference.levelsDb.push_back (-20.0f);
    }

    reference.levelsDb[7] = 0.0f;
    const LevelAxis scale (0, graphHeight);
    std::vector<juce::Point<float>> points;
    ViewSettings tilted;
    tilted.tiltDbPerOctave = 3.0f;
    CurveOutline::layout (reference, tilted, third, thirdAxis, scale, points);

    ASSERT_EQ (points.size(), 22u);
    const auto tilt = 3.0f * std::log2 (1.76f); // 2.4468 dB above 1 kHz
    EXPECT_NEAR (points[14].x, 606.605f, 0.01);
    EXPECT_NEAR (points[15].x, 693.675f, 0.01); // 23.5 · 29.0233 + 11.6268
    EXPECT_NEAR (points[14].y, (10.0f - tilt) * 4.3875f, 1e-3);
    EXPECT_EQ (points[15].y, points[14].y);
    EXPECT_EQ (points[13].x, points[14].x); // the steps join
    EXPECT_NEAR (points[0].x, -2.885f, 0.01); // half an octave below 13.75 Hz: band -0.5

    // A weighting adds its value at the reference's own frequency, on top of the tilt.
    auto weighted = tilted;
    weighted.weighting = FrequencyWeighting::Mode::a;
    CurveOutline::layout (reference, weighted, third, thirdAxis, scale, points);
    const auto a1760 = FrequencyWeighting::dbAt (1760.0, FrequencyWeighting::Mode::a);
    EXPECT_NEAR (points[14].y, (10.0f - tilt - a1760) * 4.3875f, 1e-3);

    // Values off the scale stay just outside it; non-numbers go below.
    reference.levelsDb[0] = 200.0f;
    reference.levelsDb[1] = std::nanf ("");
    CurveOutline::layout (reference, {}, third, thirdAxis, scale, points);
    EXPECT_EQ (points[0].y, -1.0f);
    EXPECT_EQ (points[2].y, 353.0f);

    // A single value spans one band's pitch around its frequency.
    SpectrumCurve single;
    single.frequencies = { 440.0 };
    single.levelsDb = { -20.0f };
    CurveOutline::layout (single, {}, third, thirdAxis, scale, points);
    ASSERT_EQ (points.size(), 2u);
    EXPECT_NEAR (points[0].x, 475.999f - 0.5f * 29.0233f, 0.01);
    EXPECT_NEAR (points[1].x, 475.999f + 0.5f * 29.0233f, 0.01);

    CurveOutline::layout (reference, {}, third, FrequencyAxis (0, graphWidth), scale, points);
    EXPECT_TRUE (points.empty());
}

//==============================================================================
TEST (NoteName, NearestNoteWithCentsFromA440)
{
    const std::pair<double, const char*> cases[] = {
        { 440.0, "A4 +0 ct" },
        { 261.6256, "C4 +0 ct" },            // middle C
        { 138.5913 * std::pow (2.0, -0.12 / 12.0), "C#3 -12 ct" },
        { 1000.0, "B5 +21 ct" },            // 14.21 semitones above A4
        { 453.0, "A#4 -50 ct" },            // 50.4 cents above A4: A#4 is nearer
        { 27.5, "A0 +0 ct" },
        { 13.75, "A-1 +0 ct" },
        { 8.1758, "C-1 +0 ct" },            // note 0
        { 14080.0, "A9 +0 ct" },
        { 0.0, "" },
        { -440.0, "" },
        { std::numeric_limits<double>::infinity(), "" },
        { std::nan (""), "" },
    };

    for (const auto& [frequency, text] : cases)
        EXPECT_EQ (NoteName::text (frequency), juce::String (text)) << frequency;
}

//==============================================================================
TEST (ColourMap, InterpolatesBetweenEvenlySpacedAnchors)
{
    // Black, red, white: index 0 black, 255 white, the middle (127.5) red; between, linear in
    // each channel, rounded.
    const juce::uint32 anchors[] = { 0xff000000, 0xffff0000, 0xffffffff };
    const ColourMap map (anchors);

    EXPECT_EQ (map.colour (0), juce::Colour (0, 0, 0));
    EXPECT_EQ (map.colour (255), juce::Colour (255, 255, 255));
    EXPECT_EQ (map.colour (51), juce::Colour (102, 0, 0));   // 51 / 127.5 = 0.4 of the way to red
    EXPECT_EQ (map.colour (204), juce::Colour (255, 153, 153)); // 0.6 of the way from red to white
    EXPECT_EQ (map.colour (-5), map.colour (0));
    EXPECT_EQ (map.colour (300), map.colour (255));
}

TEST (ColourMap, MapsTheRangeOntoTheIndices)
{
    struct Case
    {
        float dB;
        int index;
    };

    for (const auto c : { Case { -70.0f, 0 }, Case { 0.0f, 255 }, Case { -35.0f, 128 }, Case { -69.9f, 0 },
                          Case { -120.0f, 0 }, Case { 6.0f, 255 }, Case { std::numeric_limits<float>::quiet_NaN(), 0 },
                          Case { std::numeric_limits<float>::infinity(), 255 } })
        EXPECT_EQ (ColourMap::indexFor (c.dB, -70.0f, 0.0f), c.index) << c.dB;
}

//==============================================================================
TEST (SpectrogramGeometry, StepsOfOneTwoFive)
{
    const std::pair<double, double> steps[] = { { 0.7, 1.0 }, { 1.0, 1.0 }, { 1.3, 2.0 }, { 3.0, 5.0 },
                                                { 6.0, 10.0 }, { 0.013, 0.02 }, { 450.0, 500.0 } };

    for (const auto& [minimum, step] : steps)
        EXPECT_NEAR (SpectrogramGeometry::niceStep (minimum), step, step * 1e-12) << minimum;

    EXPECT_EQ (SpectrogramGeometry::decimalsFor (10.0), 0);
    EXPECT_EQ (SpectrogramGeometry::decimalsFor (1.0), 0);
    EXPECT_EQ (SpectrogramGeometry::decimalsFor (0.5), 1);
    EXPECT_EQ (SpectrogramGeometry::decimalsFor (0.02), 2);
}

TEST (SpectrogramGeometry, LegendRunsFromTheLoudestColourAtTheTop)
{
    // 211 rows for 70 dB: 3 pixels per dB. Marks at least 18 pixels apart need 6 dB: every 10 dB,
    // 0 dB at the top row (10), -70 dB at the bottom row (220).
    const juce::Rectangle<int> bar (500, 10, 20, 211);
    const auto scale = SpectrogramGeometry::legendScale (-70.0f, 0.0f, bar, 18.0);

    EXPECT_EQ (scale.decimals, 0);
    ASSERT_EQ (scale.marks.size(), 8u);

    for (size_t k = 0; k < 8; ++k)
    {
        EXPECT_NEAR (scale.marks[k].dB, -70.0 + 10.0 * (double) k, 1e-9);
        EXPECT_NEAR (scale.marks[k].y, 220.0f - 30.0f * (float) k, 1e-4);
    }

    EXPECT_TRUE (SpectrogramGeometry::legendScale (0.0f, 0.0f, bar, 18.0).marks.empty());

    EXPECT_EQ (SpectrogramGeometry::legendIndex (0, 211), ColourMap::size - 1);
    EXPECT_EQ (SpectrogramGeometry::legendIndex (210, 211), 0);
    EXPECT_EQ (SpectrogramGeometry::legendIndex (105, 211), 128); // the middle row: 127.5 rounded
    EXPECT_EQ (SpectrogramGeometry::legendIndex (-3, 211), ColourMap::size - 1);
    EXPECT_EQ (SpectrogramGeometry::legendIndex (0, 1), ColourMap::size - 1);
}

//==============================================================================
// A span of the 1/3-octave plan at 48 kHz (33 bands, 440 Hz is band 16) over 952 pixels.
TEST (FrequencyAxis, ASpanFillsTheWidthWithItsBands)
{
    const auto third = planAt (1, 48000.0);

    // Bands 10 to 20: 95.2 pixels a band, bar mode (gap 19.04, bar 76.16), band 10's centre at 0.
    const FrequencyAxis axis (33, graphWidth, { 10.0, 20.0 });
    ASSERT_TRUE (axis.isZoomed());
    EXPECT_FALSE (axis.isColumnMode());
    EXPECT_NEAR (axis.getPitch(), 95.2f, 1e-4);
    EXPECT_NEAR (axis.getGap(), 19.04f, 1e-4);
    EXPECT_NEAR (axis.getBarWidth(), 76.16f, 1e-4);
    EXPECT_NEAR (axis.barCentre (15), 476.0f, 1e-3);
    EXPECT_NEAR (axis.barLeft (15), 437.92f, 1e-3);
    EXPECT_NEAR (axis.barCentre (10), 0.0f, 1e-3);
    EXPECT_NEAR (axis.barLeft (20), 913.92f, 1e-3);

    // Half of band 10 and half of band 20 reach into the width; 9 and 21 lie outside.
    EXPECT_EQ (axis.firstVisibleBand(), 10);
    EXPECT_EQ (axis.endVisibleBand(), 21);

    // x -> band: the bar (and the gap after it up to half a pitch) covering x; clamped far out.
    const std::pair<float, int> bands[] = { { 0.0f, 10 },   { 47.5f, 10 }, { 47.7f, 11 },  { 476.0f, 15 },
                                            { 951.0f, 20 }, { -500.0f, 5 }, { -5000.0f, 0 }, { 5000.0f, 32 } };

    for (const auto& [x, band] : bands)
        EXPECT_EQ (axis.bandAt (x), band) << x;

    // Frequencies at their band index, and back: 440 Hz (band 16) at 6 · 95.2; 349.2 Hz (band 15)
    // in the middle; 3520 Hz (band 25) off the right edge.
    const std::pair<double, float> places[] = { { 440.0, 571.2f }, { 349.228, 476.0f }, { 3520.0, 1428.0f } };

    for (const auto& [frequency, x] : places)
    {
        EXPECT_NEAR (axis.frequencyX (frequency, third), x, 0.01) << frequency;
        EXPECT_NEAR (axis.frequencyAt (x, third), frequency, frequency * 1e-5) << x;
    }

    EXPECT_NEAR (axis.getSpan().first, 10.0, 1e-9);
    EXPECT_NEAR (axis.getSpan().last, 20.0, 1e-5);
    EXPECT_NEAR (axis.indexAt (571.2f), 16.0, 1e-5);

    // 500 of 2169 bands: 1.904 pixels a band, column mode; column x shows band 1000 + x / 1.904
    // rounded, band 1000's column centred on x = 0.
    const FrequencyAxis columns (2169, graphWidth, { 1000.0, 1500.0 });
    EXPECT_TRUE (columns.isColumnMode());
    EXPECT_EQ (columns.bandAt (0.0f), 1000);
    EXPECT_EQ (columns.bandAt (0.95f), 1000);
    EXPECT_EQ (columns.bandAt (0.96f), 1001);
    EXPECT_EQ (columns.bandAt (476.0f), 1250);
    EXPECT_NEAR (columns.barLeft (1250), 475.048f, 1e-3);
}

TEST (FrequencyAxis, WithoutAUsableSpanTheWholePlanAsBefore)
{
    const FrequencyAxis plain (33, graphWidth);
    const auto third = planAt (1, 48000.0);

    for (const auto span : { FrequencyAxis::Span {}, FrequencyAxis::Span { 20.0, 10.0 }, FrequencyAxis::Span { std::nan (""), 3.0 },
                             FrequencyAxis::Span { 0.0, std::numeric_limits<double>::infinity() } })
    {
        const FrequencyAxis axis (33, graphWidth, span);
        EXPECT_FALSE (axis.isZoomed());
        EXPECT_EQ (axis.getPitch(), plain.getPitch());
        EXPECT_EQ (axis.barLeft (7), plain.barLeft (7));
        EXPECT_EQ (axis.bandAt (300.0f), plain.bandAt (300.0f));
        EXPECT_EQ (axis.frequencyX (1000.0, third), plain.frequencyX (1000.0, third));
        EXPECT_EQ (axis.firstVisibleBand(), 0);
        EXPECT_EQ (axis.endVisibleBand(), 33);
    }

    // Unzoomed, x maps back to the band index frequencyX gives: band 16 (440 Hz) at 475.999.
    EXPECT_NEAR (plain.indexAt (475.999f), 16.0, 1e-4);
    EXPECT_NEAR (plain.frequencyAt (475.999f, third), 440.0, 0.01);
}

//==============================================================================
TEST (FrequencyZoom, RegionsAreAnOctaveAtLeastAndInsideThePlan)
{
    // The 1/3-octave plan at 48 kHz: 33 bands from 10.9134 Hz (band 16 is 440 Hz), its ends at
    // bands -0.5 (9.7227 Hz) and 32.5 (19912 Hz).
    const auto third = planAt (1, 48000.0);

    struct Case
    {
        FrequencyAxis::Span wanted;
        double low, high; ///< 0, 0: the whole plan
    };

    const Case cases[] = {
        { { 15.0, 17.0 }, 311.127, 622.254 },  // two thirds widened about band 16 to 14.5 .. 17.5
        { { 17.0, 15.0 }, 311.127, 622.254 },  // either order
        { { -3.0, 1.0 }, 9.7227, 24.4997 },    // moved up to the low end: -0.5 .. 3.5
        { { 30.0, 34.0 }, 7902.13, 19912.1 },  // moved down to the high end: 28.5 .. 32.5
        { { 15.0, 25.0 }, 349.228, 3520.0 },   // kept
        { { -1.0, 40.0 }, 0.0, 0.0 },          // past both ends: the whole plan
        { { -0.5, 32.5 }, 0.0, 0.0 },          // exactly the whole plan
        { { 1.0, std::nan ("") }, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.wanted.first) + " .. " + juce::String (c.wanted.last));
        const auto region = FrequencyZoom::limit (c.wanted, third, 33);
        EXPECT_NEAR (region.low, c.low, c.low * 1e-5);
        EXPECT_NEAR (region.high, c.high, c.high * 1e-5);
        EXPECT_TRUE (FrequencyZoom::isValid (region));
    }

    // Back to a span: a region's own span; one partly below the plan held to it (5 .. 100 Hz is
    // bands -3.378 .. 9.587, moved up by 2.878); the whole plan and no bands give none.
    const auto exact = FrequencyZoom::spanOf ({ 311.127, 622.254 }, third, 33);
    ASSERT_TRUE (exact.has_value());
    EXPECT_NEAR (exact->first, 14.5, 1e-4);
    EXPECT_NEAR (exact->last, 17.5, 1e-4);

    const auto held = FrequencyZoom::spanOf ({ 5.0, 100.0 }, third, 33);
    ASSERT_TRUE (held.has_value());
    EXPECT_NEAR (held->first, -0.5, 1e-6);
    EXPECT_NEAR (held->last, 12.4658, 1e-4);

    EXPECT_FALSE (FrequencyZoom::spanOf ({}, third, 33).has_value());
    EXPECT_FALSE (FrequencyZoom::spanOf ({ 311.127, 622.254 }, BandPlan(), 33).has_value());

    // The same region on the octave plan (440 Hz is band 5): bands 4.5 .. 5.5.
    const auto octave = FrequencyZoom::spanOf ({ 311.127, 622.254 }, planAt (0, 48000.0), 11);
    ASSERT_TRUE (octave.has_value());
    EXPECT_NEAR (octave->first, 4.5, 1e-4);
    EXPECT_NEAR (octave->last, 5.5, 1e-4);

    const auto scaled = FrequencyZoom::scaledAbout ({ 10.0, 20.0 }, 12.0, 0.5);
    EXPECT_DOUBLE_EQ (scaled.first, 11.0);
    EXPECT_DOUBLE_EQ (scaled.last, 16.0);
}

TEST (FrequencyZoom, ValidRegionsAreTheWholePlanOrAnOctaveOfPositiveFrequencies)
{
    const std::pair<FrequencyZoom::Region, bool> cases[] = {
        { {}, true },
        { { 100.0, 200.0 }, true },
        { { 100.0, 199.9 }, false },
        { { 200.0, 100.0 }, false },
        { { 0.0, 100.0 }, false },
        { { -100.0, 300.0 }, false },
        { { 100.0, std::numeric_limits<double>::infinity() }, false },
        { { std::nan (""), 300.0 }, false },
    };

    for (const auto& [region, valid] : cases)
        EXPECT_EQ (FrequencyZoom::isValid (region), valid) << region.low << " .. " << region.high;
}

//==============================================================================
TEST (RoundFrequencies, DensestOneTwoFiveStepsThatKeepTheirSpacing)
{
    struct Case
    {
        double low, high, minOctaves;
        std::vector<double> values;
    };

    const Case cases[] = {
        // 1-2-5 are an octave apart at least; 20 and 30 only 0.58.
        { 20.0, 20000.0, 1.0, { 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000 } },
        // 100 -> 200 is too close for 1.4 octaves: the decades.
        { 20.0, 20000.0, 1.4, { 100, 1000, 10000 } },
        // 30 -> 40 is 0.415 octaves; the fives (35 -> 40: 0.19) are too close.
        { 20.0, 40.0, 0.25, { 20, 30, 40 } },
        // steps of 20 (180 -> 200: 0.152) fit 0.1 octaves, steps of 10 (0.074) do not.
        { 100.0, 200.0, 0.1, { 100, 120, 140, 160, 180, 200 } },
        // bands 15 .. 25 of the 1/3-octave plan over 952 pixels: 100 pixels are 0.35 octaves.
        { 349.228, 3520.0, 0.35, { 500, 1000, 2000 } },
        // whole hertz only: steps of 0.5 Hz would fit, 1 Hz is the finest.
        { 10.0, 20.0, 0.01, { 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 } },
        // not even the decades fit 4 octaves: every other one.
        { 10.0, 100000.0, 4.0, { 10, 1000, 100000 } },
        // no whole hertz inside
        { 101.2, 101.8, 0.01, {} },
    };

    std::vector<double> values { 1.0 };

    for (const auto& c : cases)
    {
        RoundFrequencies::between (c.low, c.high, c.minOctaves, values);
        EXPECT_EQ (values, c.values) << c.low << " .. " << c.high << " at " << c.minOctaves;
    }

    for (const auto& [low, high, spacing] : { std::tuple { 0.0, 100.0, 1.0 }, { 100.0, 50.0, 1.0 }, { 20.0, 20000.0, 0.0 },
                                              { 20.0, std::nan (""), 1.0 } })
    {
        RoundFrequencies::between (low, high, spacing, values);
        EXPECT_TRUE (values.empty()) << low << " .. " << high << " at " << spacing;
    }
}

//==============================================================================
TEST (SpectrogramHistory, RingKeepsTheNewestRowsAndCarriesThemOverToANewSizeOrNewBands)
{
    SpectrogramHistory history;
    EXPECT_EQ (SpectrogramHistory::rowsFor (10.0), 1000);
    EXPECT_EQ (SpectrogramHistory::rowsFor (0.0), 1);

    const std::vector<double> two { 100.0, 200.0 };
    ASSERT_TRUE (history.setSize (3, two));
    const float rows[][2] = { { 1.0f, 2.0f }, { 3.0f, 4.0f }, { 5.0f, 6.0f }, { 7.0f, 8.0f } };

    for (int r = 0; r < 4; ++r)
        history.addRows (1, rows[r], 1.0 + 0.01 * r);

    // Four rows in a ring of three: row 0 is gone, row 3 took its place.
    EXPECT_EQ (history.getRowsAdded(), 4);
    EXPECT_EQ (history.getNumFilled(), 3);
    EXPECT_FALSE (history.holds (0));
    EXPECT_TRUE (history.holds (1) && history.holds (3));
    EXPECT_FALSE (history.holds (4));
    EXPECT_FLOAT_EQ (history.dbAt (1, 1), 4.0f);
    EXPECT_FLOAT_EQ (history.dbAt (3, 0), 7.0f);
    EXPECT_DOUBLE_EQ (history.endOf (3), 1.03);

    // The same size keeps everything; a longer history keeps every row, a shorter one the
    // newest that fit, all under their own indices.
    EXPECT_FALSE (history.setSize (3, two));
    EXPECT_TRUE (history.setSize (5, two));
    EXPECT_EQ (history.getNumFilled(), 3);
    EXPECT_FLOAT_EQ (history.dbAt (1, 0), 3.0f);
    EXPECT_TRUE (history.setSize (2, two));
    EXPECT_EQ (history.getNumFilled(), 2);
    EXPECT_FALSE (history.holds (1));
    EXPECT_FLOAT_EQ (history.dbAt (2, 1), 6.0f);
    EXPECT_DOUBLE_EQ (history.endOf (3), 1.03);

    // New bands take the level of the old band nearest in log frequency: 150 Hz is nearer 200
    // than 100 (a ratio of 1.33 against 1.5), and 300 Hz beyond the old bands takes the last.
    ASSERT_TRUE (history.setSize (2, { 100.0, 150.0, 300.0 }));
    EXPECT_EQ (history.getNumBands(), 3);
    EXPECT_FLOAT_EQ (history.dbAt (3, 0), 7.0f);
    EXPECT_FLOAT_EQ (history.dbAt (3, 1), 8.0f);
    EXPECT_FLOAT_EQ (history.dbAt (3, 2), 8.0f);

    // More rows at once than the ring holds: the absolute count goes on, the last two are kept.
    const float quiet[] = { -12.344f, -std::numeric_limits<float>::infinity(), 400.0f };
    history.addRows (5, quiet, 2.0);
    EXPECT_EQ (history.getRowsAdded(), 9);
    EXPECT_FALSE (history.holds (6));

    for (int r = 7; r < 9; ++r)
    {
        EXPECT_NEAR (history.dbAt (r, 0), -12.34f, 1e-4f); // kept to 0.01 dB
        EXPECT_LT (history.dbAt (r, 1), -300.0f);           // silence stays far below any range
        EXPECT_NEAR (history.dbAt (r, 2), 327.0f, 1e-3f);   // limited, not wrapped
    }

    history.release();
    EXPECT_EQ (history.getNumRows(), 0);
    history.addRows (1, quiet, 3.0); // nothing to write into
    EXPECT_EQ (history.getRowsAdded(), 0);
}

TEST (SpectrogramHistory, RowsTakeTheTimeTheyWereSeenAndAPauseLeavesAGap)
{
    SpectrogramHistory history;
    history.setSize (20, { 1000.0 });
    const float first[] = { -20.0f }, second[] = { -30.0f };

    struct Step
    {
        std::uint32_t intervals;
        const float* levels;
        double now;
        int rowsAdded;
    };

    const Step steps[] = {
        { 7, first, 1.000, 0 },           // the first count is only remembered
        { 8, first, 1.010, 1 },           // one interval
        { 11, second, 1.040, 3 },         // two missed: three rows, all with the latest levels
        { 11, second, 1.045, 0 },         // none
        { 2, second, 1.050, 0 },          // went back (a new bank): remembered, no rows
        { 4, first, 1.070, 2 },
        { 0xffffffffu, first, 1.08, 0 },  // a huge step is a step back
        { 1, second, 2.000, 2 },          // across the wrap at 2^32, after a pause of 0.93 s
    };

    std::int64_t total = 0;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.intervals);
        EXPECT_EQ (history.addIntervals (step.intervals, step.levels, step.now), step.rowsAdded);
        total += step.rowsAdded;
        EXPECT_EQ (history.getRowsAdded(), total);
    }

    // Rows 1..3 came at 1.04 s: one interval apart before it, the first already with the newer
    // levels.
    EXPECT_FLOAT_EQ (history.dbAt (0, 0), -20.0f);
    EXPECT_FLOAT_EQ (history.dbAt (1, 0), -30.0f);
    EXPECT_NEAR (history.endOf (1), 1.02, 1e-9);
    EXPECT_NEAR (history.endOf (3), 1.04, 1e-9);

    // Rows close after each other cover the time between them; after the pause a row covers
    // one interval, and the time before it is a gap.
    EXPECT_NEAR (history.startOf (1), 1.01, 1e-9);
    EXPECT_NEAR (history.startOf (5), 1.06, 1e-9);
    EXPECT_NEAR (history.startOf (6), 1.99 - SpectrogramHistory::intervalSeconds, 1e-9);
    EXPECT_NEAR (history.endOf (6), 1.99, 1e-9);
    EXPECT_EQ (history.firstEndingAtOrAfter (1.5), 6);
    EXPECT_EQ (history.firstEndingAtOrAfter (0.5), 0);
    EXPECT_EQ (history.firstEndingAtOrAfter (3.0), history.getRowsAdded());
}

TEST (SpectrogramLayout, PartsSplitWithinTheirLimits)
{
    using Mode = ViewSettings::Spectrogram;

    struct Case
    {
        Mode mode;
        float split;
        int height, reservedTop;
        juce::Rectangle<int> bars, spectrogram;
        int handleY;
    };

    const Case cases[] = {
        { Mode::off, 0.5f, 400, 0, { 0, 0, 800, 400 }, {}, -1 },
        { Mode::off, 0.5f, 400, 84, { 0, 0, 800, 400 }, {}, -1 },                            // the plain bars as they were
        { Mode::fullWindow, 0.5f, 400, 0, {}, { 0, 0, 800, 400 }, -1 },
        { Mode::fullWindow, 0.5f, 400, 84, {}, { 0, 84, 800, 316 }, -1 },                    // the newest rows below the title
        { Mode::fullWindow, 0.5f, 100, 84, {}, { 0, 0, 800, 100 }, -1 },                     // too little room below it
        { Mode::belowBars, 0.5f, 400, 0, { 0, 0, 800, 200 }, { 0, 201, 800, 199 }, 200 },
        { Mode::belowBars, 0.05f, 400, 0, { 0, 0, 800, 60 }, { 0, 61, 800, 339 }, 60 },     // the bars' least
        { Mode::belowBars, 0.05f, 400, 84, { 0, 0, 800, 144 }, { 0, 145, 800, 255 }, 144 }, // ... below the title
        { Mode::belowBars, 0.99f, 400, 84, { 0, 0, 800, 339 }, { 0, 340, 800, 60 }, 339 },  // the spectrogram's
        { Mode::belowBars, std::nanf (""), 400, 0, { 0, 0, 800, 200 }, { 0, 201, 800, 199 }, 200 },
        { Mode::belowBars, 0.9f, 100, 0, { 0, 0, 800, 50 }, { 0, 51, 800, 49 }, 50 },      // too small: halves
        { Mode::belowBars, 0.1f, 200, 84, { 0, 0, 800, 60 }, { 0, 61, 800, 139 }, 60 },    // the title gives way first
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.mode) + " " + juce::String (c.split) + " " + juce::String (c.height) + " "
                      + juce::String (c.reservedTop));
        const auto layout = SpectrogramLayout::of (c.mode, c.split, 800, c.height, c.reservedTop);
        EXPECT_EQ (layout.bars, c.bars);
        EXPECT_EQ (layout.spectrogram, c.spectrogram);
        EXPECT_EQ (layout.handleY, c.handleY);
    }

    // Dragging the handle: the share that puts it under the pointer, within the limits.
    EXPECT_FLOAT_EQ (SpectrogramLayout::splitAt (200, 400), 0.5f);
    EXPECT_FLOAT_EQ (SpectrogramLayout::splitAt (10, 400), 60.0f / 400.0f);
    EXPECT_FLOAT_EQ (SpectrogramLayout::splitAt (10, 400, 84), 144.0f / 400.0f);
    EXPECT_FLOAT_EQ (SpectrogramLayout::splitAt (395, 400), 339.0f / 400.0f);
    EXPECT_EQ (SpectrogramLayout::of (Mode::belowBars, SpectrogramLayout::splitAt (123, 400), 800, 400).handleY, 123);

    const auto split = SpectrogramLayout::of (Mode::belowBars, 0.5f, 800, 400);
    EXPECT_TRUE (split.isOnHandle (197) && split.isOnHandle (203));
    EXPECT_FALSE (split.isOnHandle (196) || split.isOnHandle (204));
    EXPECT_FALSE (SpectrogramLayout::of (Mode::fullWindow, 0.5f, 800, 400).isOnHandle (200));

    // The legend: 8 wide, right of the time axis and 8 in from the top, clear of a bottom
    // margin, at most 240 high.
    const auto left = SpectrogramLayout::timeAxisWidth + 8;
    EXPECT_EQ (SpectrogramLayout::legendBar ({ 0, 201, 800, 199 }, 0), juce::Rectangle<int> (left, 209, 8, 183));
    EXPECT_EQ (SpectrogramLayout::legendBar ({ 0, 0, 800, 400 }, 24), juce::Rectangle<int> (left, 8, 8, 240));
    EXPECT_TRUE (SpectrogramLayout::legendBar ({ 0, 0, 800, 30 }, 0).isEmpty());
}

TEST (SpectrogramLayout, PixelRowsAreSlotsOfTheClockAndTheTimeAxisMarksSecondsAgo)
{
    // 10 s over 400 rows: 25 ms a row, counted on the clock, so a row keeps its slot.
    const auto slot = SpectrogramLayout::slotSeconds (10.0, 400);
    EXPECT_DOUBLE_EQ (slot, 0.025);
    EXPECT_EQ (SpectrogramLayout::slotOf (100.0, slot), 4000);
    EXPECT_EQ (SpectrogramLayout::slotOf (100.024, slot), 4000);
    EXPECT_EQ (SpectrogramLayout::slotOf (100.025, slot), 4001);
    EXPECT_EQ (SpectrogramLayout::slotOf (-0.01, slot), -1);

    // Marks a 1-2-5 step apart that keeps them at least 27 rows apart: 40 rows a second gives
    // 1 s steps; 60 s over the same rows gives 5 s.
    std::vector<SpectrogramLayout::TimeMark> marks;
    SpectrogramLayout::timeMarks (10.0, 400, 27.0, marks);
    ASSERT_EQ (marks.size(), 9u);
    EXPECT_DOUBLE_EQ (marks[0].secondsAgo, 1.0);
    EXPECT_EQ (marks[0].y, 40);
    EXPECT_EQ (marks[8].y, 360);

    SpectrogramLayout::timeMarks (60.0, 400, 27.0, marks);
    ASSERT_FALSE (marks.empty());
    EXPECT_DOUBLE_EQ (marks[0].secondsAgo, 5.0);
    EXPECT_EQ (marks.back().secondsAgo, 55.0);

    SpectrogramLayout::timeMarks (10.0, 0, 27.0, marks);
    EXPECT_TRUE (marks.empty());
}

//==============================================================================
TEST (CompareMasking, WithinThreeDbOrLouderAndBothAboveTheQuietBottom)
{
    // Scale at level offset 0: bottom -70 dB, so the floor is -60 dB.
    constexpr float bottom = -70.0f;
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        float own, other;
        bool masks;
    };
    const Case cases[] = {
        { -20.0f, -20.0f, true },   // equal
        { -20.0f, -23.0f, true },   // exactly 3 dB under
        { -20.0f, -23.01f, false }, // just more than 3 dB under
        { -20.0f, -5.0f, true },    // louder
        { -60.0f, -50.0f, false },  // own exactly at the floor: in the quiet bottom
        { -59.9f, -58.0f, true },   // both just above it
        { -30.0f, -60.0f, false },  // other at the floor
        { -59.0f, -61.0f, false },  // within 3 dB, but the other is in the quiet bottom
        { nan, -20.0f, false },
        { -20.0f, nan, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (CompareMasking::masks (c.own, c.other, bottom), c.masks) << c.own << " " << c.other;

    // The floor moves with the scale: at offset +20 the bottom is -50 dB and the floor -40 dB.
    EXPECT_FALSE (CompareMasking::masks (-45.0f, -45.0f, -50.0f));
    EXPECT_TRUE (CompareMasking::masks (-39.0f, -39.5f, -50.0f));
}

TEST (SpectrumCurve, StepAtAFrequencyIsTheOutlinesStep)
{
    SpectrumCurve curve;
    curve.frequencies = { 100.0, 200.0, 400.0 };
    curve.levelsDb = { -10.0f, -20.0f, -30.0f };

    // Edges at the geometric means (141.42, 282.84) and half a step out: 70.71 and 565.69 Hz.
    const std::pair<double, int> cases[] = {
        { 70.0, -1 }, { 71.0, 0 }, { 100.0, 0 }, { 141.0, 0 }, { 142.0, 1 }, { 200.0, 1 },
        { 282.0, 1 }, { 283.0, 2 }, { 400.0, 2 }, { 565.0, 2 }, { 566.0, -1 }, { 0.0, -1 }, { -5.0, -1 },
    };

    for (const auto& [frequency, step] : cases)
        EXPECT_EQ (curve.stepAt (frequency), step) << frequency;

    // One value spans a sixth of an octave either way; no values span nothing.
    SpectrumCurve one { 0, { 1000.0 }, { -3.0f } };
    EXPECT_EQ (one.stepAt (1100.0), 0);
    EXPECT_EQ (one.stepAt (1130.0), -1);
    EXPECT_EQ (one.stepAt (900.0), 0);
    EXPECT_EQ (one.stepAt (880.0), -1);
    EXPECT_EQ (SpectrumCurve().stepAt (1000.0), -1);
}

TEST (CompareRegistry, NumbersNamesAndColoursInOrderReusingFreedNumbers)
{
    juce::SharedResourcePointer<CompareRegistry> registry;
    auto a = registry->add(), b = registry->add(), c = registry->add();
    EXPECT_EQ (a->getName(), "Ostrel 1");
    EXPECT_EQ (b->getName(), "Ostrel 2");
    EXPECT_EQ (c->getColour(), juce::Colour (ComparePalette::colours[2]));
    EXPECT_NE (a->getId(), b->getId());

    std::set<juce::uint32> distinct (std::begin (ComparePalette::colours), std::end (ComparePalette::colours));
    EXPECT_EQ ((int) distinct.size(), ComparePalette::size);

    // A freed number is the next one given, so a project's instances made again in order get
    // their names back; the id is never given again.
    const auto oldId = b->getId();
    registry->remove (b);
    auto d = registry->add();
    EXPECT_EQ (d->getName(), "Ostrel 2");
    EXPECT_NE (d->getId(), oldId);
    EXPECT_EQ (registry->getSources(), (std::vector<std::shared_ptr<CompareSource>> { a, c, d }));

    // A host's name and colour replace the defaults; empty or transparent give them back. A
    // name of spaces of any kind is empty.
    EXPECT_TRUE (a->setName ("  Bass "));
    EXPECT_EQ (a->getName(), "Bass");
    EXPECT_TRUE (a->setName (juce::String::fromUTF8 ("\xe3\x80\x80\xc2\xa0")));
    EXPECT_EQ (a->getName(), "Ostrel 1");
    EXPECT_TRUE (a->setName ("Bass"));
    EXPECT_TRUE (a->setColour (juce::Colours::red));
    EXPECT_FALSE (a->setColour (juce::Colours::red));
    EXPECT_TRUE (a->setName (""));
    EXPECT_EQ (a->getName(), "Ostrel 1");
    EXPECT_TRUE (a->setColour (juce::Colours::transparentBlack));
    EXPECT_EQ (a->getColour(), juce::Colour (ComparePalette::colours[0]));

    for (const auto& s : { a, c, d })
        registry->remove (s);
}

// White space as Unicode defines it, whatever the C library's locale says: a name of em spaces,
// no-break spaces or ideographic spaces is blank like one of spaces.
TEST (CompareName, TrimsEveryKindOfSpaceAndNothingElse)
{
    struct Case
    {
        const char* name; ///< UTF-8
        const char* trimmed;
    };
    // clang-format off
    const Case cases[] = {
        { "  Bass\t", "Bass" },
        { "\xe2\x80\x83", "" },                         // em space
        { "\xc2\xa0\xc2\xa0", "" },                     // no-break spaces
        { "\xe3\x80\x80", "" },                         // ideographic space
        { "\xe2\x80\x80\xe2\x80\x8a\xe2\x80\xaf\xe2\x81\x9f\xe1\x9a\x80\xc2\x85\xe2\x80\xa8\xe2\x80\xa9\n", "" },
        { "\xe3\x80\x80Lead\xc2\xa0vocal\xe2\x80\x83", "Lead\xc2\xa0vocal" }, // inside a name, kept
        { "\xe2\x80\x8b", "\xe2\x80\x8b" },             // a zero-width space is no white space
        { "\xf0\x9f\x8e\xb8 ", "\xf0\x9f\x8e\xb8" },
        { "", "" },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (CompareName::trimmed (juce::String::fromUTF8 (c.name)), juce::String::fromUTF8 (c.trimmed)) << c.name;
}

TEST (CompareSelection, ShowsTickedSourcesByNameAndFollowsThemComingGoingAndRenamed)
{
    juce::SharedResourcePointer<CompareRegistry> registry;
    auto own = registry->add(), a = registry->add();
    a->setName ("Kick");
    registry->noteChanged();

    CompareSelection selection (own);
    selection.setChoices ({ "Kick", "Later", "Kick", "" }); // the repeat and the empty name are left out
    EXPECT_EQ (selection.getChoices(), (std::vector<std::string> { "Kick", "Later" }));
    EXPECT_EQ (selection.getTracks().size(), 1u);
    EXPECT_TRUE (a->isViewed());

    // The menu: the other present sources (not the own), then the ticked name nobody has.
    const auto entries = selection.menuEntries();
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].name, "Kick");
    EXPECT_TRUE (entries[0].ticked && entries[0].present);
    EXPECT_EQ (entries[1].name, "Later");
    EXPECT_TRUE (entries[1].ticked);
    EXPECT_FALSE (entries[1].present);

    // What is published is read, with a new revision, and its level at a frequency as drawn is
    // the step's plus the views'.
    const double frequencies[] = { 500.0, 1000.0, 2000.0 };
    const float levels[] = { -40.0f, -12.5f, -30.0f };
    const auto before = selection.getTracks()[0].revision;
    a->publish (frequencies, levels, 3);
    EXPECT_TRUE (selection.update());
    EXPECT_FALSE (selection.update()); // nothing new
    const auto& curve = selection.getTracks()[0].curve;
    EXPECT_NE (selection.getTracks()[0].revision, before);
    EXPECT_FLOAT_EQ (GraphScene::drawnLevelAt (curve, 1000.0, {}), -12.5f);
    EXPECT_FLOAT_EQ (GraphScene::drawnLevelAt (curve, 1100.0, {}), -12.5f);
    ViewSettings tilted;
    tilted.tiltDbPerOctave = 3.0f;
    EXPECT_FLOAT_EQ (GraphScene::drawnLevelAt (curve, 2000.0, tilted), -27.0f);
    EXPECT_TRUE (std::isnan (GraphScene::drawnLevelAt (curve, 5000.0, {})));

    // A source named as a ticked name appears in its place; a rename keeps the tick.
    auto later = registry->add();
    later->setName ("Later");
    registry->noteChanged();
    EXPECT_TRUE (selection.update());
    EXPECT_EQ (selection.getTracks().size(), 2u);
    EXPECT_FALSE (selection.takeChoicesChanged());
    a->setName ("Kick 2");
    registry->noteChanged();
    selection.update();
    EXPECT_TRUE (selection.takeChoicesChanged());
    EXPECT_EQ (selection.getChoices(), (std::vector<std::string> { "Kick 2", "Later" }));

    // A shown source that goes away is dropped at once, and stops being viewed.
    registry->remove (a);
    selection.update();
    EXPECT_TRUE (selection.takeChoicesChanged());
    EXPECT_EQ (selection.getChoices(), (std::vector<std::string> { "Later" }));
    ASSERT_EQ (selection.getTracks().size(), 1u);
    EXPECT_EQ (selection.getTracks()[0].name, "Later");
    EXPECT_FALSE (a->isViewed());

    // Unticked, and when the selection goes: no longer viewed.
    selection.setChoices (CompareSelection::toggled (selection.getChoices(), "Later"));
    EXPECT_FALSE (later->isViewed());
    selection.setChoices ({ "Later" });
    EXPECT_TRUE (later->isViewed());

    {
        CompareSelection other (later); // its own source is never shown to it
        other.setChoices ({ "Later" });
        EXPECT_TRUE (other.getTracks().empty());
    }

    registry->remove (later);
    registry->remove (own);
}

TEST (CompareSelection, ToggledTicksUpToEight)
{
    std::vector<std::string> names;

    for (int i = 0; i < 9; ++i)
        names = CompareSelection::toggled (names, "T" + std::to_string (i));

    EXPECT_EQ ((int) names.size(), ViewLimits::maxComparedTracks);
    EXPECT_EQ (names.back(), "T7");
    names = CompareSelection::toggled (names, "T3");
    EXPECT_EQ ((int) names.size(), ViewLimits::maxComparedTracks - 1);
    EXPECT_EQ (std::count (names.begin(), names.end(), "T3"), 0);
}
