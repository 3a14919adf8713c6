// Opens the built VST3 bundle's editor in a real window, the way a DAW embeds it, feeds the
// plug-in tones and reads screenshots of the screen to check what a user would see; drives the
// settings panel with real pointer input. Needs an X display with GLX (under Xvfb, Mesa renders).
//
// Usage: ostrel_window_tests [gtest options] BUNDLE SCREENSHOT_DIR

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <tuple>
#include "tests/support/CommandLineTools.h"
#include "tests/support/HostState.h"
#include "tests/support/ViewMenuPointer.h"
#include "tests/support/XErrorHandling.h"

namespace
{
juce::String bundlePath;
juce::File screenshotDir;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// Geometry of the plug-in window at its initial size: the graph sits inside a 4-pixel margin.
constexpr int editorWidth = 960;
constexpr int editorHeight = 360;
const juce::Rectangle<int> graphArea { 4, 4, 952, 352 };
const juce::Rectangle<int> settingsPanel { 828, 76, 132, 208 };

/** Where the host window is put on the screen; without a window manager it stays there. */
const juce::Point<int> windowPosition { 60, 60 };

/** Rows above the graph's bottom edge where bars are measured: below them lie the labels. */
constexpr int labelRows = 20;
constexpr int measureRow = 352 - labelRows - 4;

/** Delivers messages for about the given time: the host's and, through the run loop the host
    lends it, the plug-in's (timers, repaints, X events of the embedded window). */
void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Runs a command-line tool while still delivering messages, so that the plug-in keeps
    rendering and answering X events meanwhile (see runCommandLineTool). */
bool runTool (const juce::StringArray& command, juce::String& output, int timeLimitMs = 10000)
{
    return runCommandLineTool (command, output, timeLimitMs, [] { runMessages (5); });
}

juce::String xdotool (const juce::String& arguments)
{
    return runXdotool (arguments, [] { runMessages (5); });
}

/** Delivers messages until the predicate holds or the time limit passes; returns whether it held. */
bool waitUntil (const std::function<bool()>& predicate, int timeLimitMs)
{
    return ::waitUntil (predicate, timeLimitMs, runMessages);
}

/** The visible popup menu windows, oldest first. */
juce::StringArray visibleMenus()
{
    return visibleWindows ("^menu$", [] { runMessages (5); });
}

/** A window's place on the screen, messages delivered meanwhile; empty when it has gone. */
juce::Rectangle<int> windowGeometry (const juce::String& window)
{
    return ::windowGeometry (window, [] { runMessages (5); });
}

juce::HostedAudioProcessorParameter* findParameter (juce::AudioPluginInstance& plugin, const juce::String& name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return dynamic_cast<juce::HostedAudioProcessorParameter*> (p);

    return nullptr;
}

//==============================================================================
/** Plays sines of equal amplitude into both input channels of the plug-in from a thread of its
    own, one block at a time at the pace of real time, as a host's audio thread would. */
class ToneFeeder : private juce::Thread
{
public:
    /** gateBlocks > 0 sounds the tones for that many blocks, then keeps silent for as many, and
        so on; 0 sounds them without a break. */
    ToneFeeder (juce::AudioPluginInstance& pluginToFeed, std::vector<double> toneFrequencies, float toneAmplitude,
                int gateBlocks = 0)
        : juce::Thread ("tone feeder"),
          plugin (pluginToFeed),
          frequencies (std::move (toneFrequencies)),
          amplitude (toneAmplitude),
          gate (gateBlocks)
    {
        startThread();
    }

    ~ToneFeeder() override { stopThread (5000); }

    /** Number of blocks handed to the plug-in so far; any thread. */
    int blocksFed() const noexcept { return blocks.load(); }

private:
    void run() override
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<double> phases (frequencies.size(), 0.0);
        const auto blockMs = 1000.0 * blockSize / sampleRate;
        auto due = juce::Time::getMillisecondCounterHiRes();

        while (! threadShouldExit())
        {
            const auto gain = gate == 0 || (blocks.load() / gate) % 2 == 0 ? amplitude : 0.0f;

            for (int i = 0; i < blockSize; ++i)
            {
                double sample = 0.0;

                for (size_t t = 0; t < frequencies.size(); ++t)
                {
                    sample += std::sin (phases[t]);
                    phases[t] = std::fmod (phases[t] + juce::MathConstants<double>::twoPi * frequencies[t] / sampleRate,
                                           juce::MathConstants<double>::twoPi);
                }

                buffer.setSample (0, i, (float) (sample * gain));
                buffer.setSample (1, i, (float) (sample * gain));
            }

            plugin.processBlock (buffer, midi);
            ++blocks;

            due += blockMs;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();

            if (wait > 0.0)
                Thread::wait ((int) wait);
        }
    }

    juce::AudioPluginInstance& plugin;
    const std::vector<double> frequencies;
    const float amplitude;
    const int gate;
    std::atomic<int> blocks { 0 };
};

//==============================================================================
/** Bar mode across a graph W pixels wide with n bands: gap = W·0.2/n, bar width =
    (W − (n − 1)·gap)/n, bars one pitch apart from x = 0. */
struct BarGeometry
{
    BarGeometry (int bands, double width = graphArea.getWidth())
        : gap (width * 0.2 / bands), barWidth ((width - (bands - 1) * gap) / bands), pitch (barWidth + gap)
    {
    }

    /** The graph column at the middle of a band's bar. */
    int centre (int band) const { return (int) (band * pitch + barWidth * 0.5); }

    /** The band index (fractional) whose bar's middle is at graph column x. */
    double indexAt (double x) const { return (x - barWidth * 0.5) / pitch; }

    double gap, barWidth, pitch;
};

//==============================================================================
/** One screenshot of the whole screen, read in the plug-in window's coordinates. */
struct Screenshot
{
    juce::Image image;
    juce::File file;
    juce::Point<int> origin;

    juce::Colour at (int x, int y) const { return image.getPixelAt (origin.x + x, origin.y + y); }

    juce::Colour atGraph (int x, int y) const { return at (graphArea.getX() + x, graphArea.getY() + y); }

    /** A pixel some drawing lit: brighter than the window background (0xff080808) and than the
        black that stands where nothing was rendered. The dimmest bar (a steady level) is about
        (25, 19, 19). */
    static bool lit (juce::Colour c) { return std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) >= 17; }

    /** The window background exactly as the graph fills it, give or take rounding. */
    static bool background (juce::Colour c)
    {
        return std::abs (c.getRed() - 8) <= 2 && std::abs (c.getGreen() - 8) <= 2 && std::abs (c.getBlue() - 8) <= 2;
    }

    /** White drawing (outlines, text, the slider fill): bars never come out this light, as their
        saturation is at least 0.25. */
    static bool white (juce::Colour c) { return std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) >= 200; }

    /** Height in pixels of the bar drawn in graph column x: the run of lit pixels that goes up
        from the row just above the labels; 0 when that row is not lit. */
    int barHeight (int x) const
    {
        if (! lit (atGraph (x, measureRow)))
            return 0;

        int top = measureRow;

        while (top > 0 && lit (atGraph (x, top - 1)))
            --top;

        return graphArea.getHeight() - top;
    }

    /** Height of the bar of a band of the 1/3-octave plan (33 bands in bar mode at the whole
        range): the tallest of three columns around its centre, as its top edge may be
        antialiased. */
    int barHeightOfBand (int band) const
    {
        const auto centre = BarGeometry (33).centre (band);
        return std::max ({ barHeight (centre - 1), barHeight (centre), barHeight (centre + 1) });
    }

    /** Graph rows at the middle of each of the level scale's texts, top first: runs of rows with
        light text pixels right of the scale marks, above the frequency labels. */
    std::vector<double> levelScaleTextRows() const
    {
        std::vector<double> rows;
        int first = -1, last = -10;

        for (int y = 0; y < graphArea.getHeight() - labelRows; ++y)
        {
            auto text = false;

            for (int x = 17; x < 60 && ! text; ++x)
                text = std::min ({ atGraph (x, y).getRed(), atGraph (x, y).getGreen(), atGraph (x, y).getBlue() }) >= 128;

            if (! text)
                continue;

            if (y > last + 2)
            {
                if (first >= 0)
                    rows.push_back ((first + last) / 2.0);

                first = y;
            }

            last = y;
        }

        if (first >= 0)
            rows.push_back ((first + last) / 2.0);

        return rows;
    }

    int count (juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test) const
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (at (x, y)) ? 1 : 0;

        return n;
    }

    /** Narrow gaps between tall bars in graph columns [from, to): runs of at most 10 columns
        with no bar, each with a bar of 30 pixels or more on both sides. Bar mode leaves such a
        gap between every two bars; the adjacent columns of column mode leave none, as a
        band's level changes smoothly from column to column. */
    int gapsBetweenBars (int from, int to) const
    {
        int gaps = 0, lastTall = -1000, lastLit = -1000;

        for (int x = from; x < to; ++x)
        {
            const auto h = barHeight (x);

            if (h >= 30)
            {
                const auto gapWidth = x - lastLit - 1;
                gaps += (lastTall == lastLit && gapWidth > 0 && gapWidth <= 10) ? 1 : 0;
                lastTall = x;
            }

            if (h > 0)
                lastLit = x;
        }

        return gaps;
    }
};

/** Level, in dB on the graph's scale, of a sine of the given peak amplitude seen by a band
    centred on it: its RMS times the band weight √(bands per octave). */
double toneLevelDb (double amplitude, int bandsPerOctave)
{
    return 20.0 * std::log10 (amplitude / std::sqrt (2.0) * std::sqrt ((double) bandsPerOctave));
}

/** Height of a bar at the given level when the display level offset is L dB. */
double expectedBarHeight (double levelDb, int offsetDb)
{
    const auto pixelsPerDb = (graphArea.getHeight() - 1) / 80.0;
    return graphArea.getHeight() - (offsetDb + 10 - levelDb) * pixelsPerDb;
}

/** Centre frequency of band k of a plan with b bands per octave and h bands above 440 Hz, the
    way the plan builds it: ratio 2^x with x = 1/b taken in single precision. */
double bandFrequency (int bandsPerOctave, int index, int bandsAbove440)
{
    const auto ratio = std::pow (2.0, (double) (1.0f / (float) bandsPerOctave));
    return 440.0 * std::pow (ratio, index - bandsAbove440);
}
} // namespace

//==============================================================================
/** Loads the bundle as a host does and shows the plug-in's editor in a window at a known place. */
class Window : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no X display (DISPLAY is not set)";

        ASSERT_TRUE (juce::File (bundlePath).isDirectory()) << "no plug-in bundle at '" << bundlePath << "'";

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> types;
        format.findAllTypesForFile (types, bundlePath);
        ASSERT_EQ (types.size(), 1) << bundlePath;

        juce::String error;
        plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        ASSERT_NE (plugin, nullptr) << error;
        plugin->prepareToPlay (sampleRate, blockSize);

        screenshotDir.createDirectory();
    }

    void TearDown() override
    {
        feeder.reset();

        if (editor != nullptr)
        {
            editor.reset();
            runMessages (200);
        }

        if (plugin != nullptr)
            plugin->releaseResources();

        plugin.reset();
        runMessages (100);
    }

    /** Sets a parameter through the host, by its display name, and lets it arrive. */
    void setParameter (const juce::String& name, float normalised)
    {
        auto* p = findParameter (*plugin, name);
        ASSERT_NE (p, nullptr) << "no parameter named " << name;
        p->setValueNotifyingHost (normalised);
        runMessages (200);
    }

    float parameter (const juce::String& name)
    {
        auto* p = findParameter (*plugin, name);
        return p != nullptr ? p->getValue() : -1.0f;
    }

    void startTones (std::vector<double> frequencies, float amplitude, int gateBlocks = 0)
    {
        feeder = std::make_unique<ToneFeeder> (*plugin, std::move (frequencies), amplitude, gateBlocks);
    }

    /** Opens the editor as a top-level window with no decoration at windowPosition. */
    void openEditor()
    {
        editor.reset (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "the plug-in gave no editor";
        editor->setTopLeftPosition (windowPosition);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editor->toFront (false);
        shownAt = juce::Time::getMillisecondCounter();

        ASSERT_TRUE (waitUntil ([this] { return editor->getWidth() == editorWidth && editor->getHeight() == editorHeight; }, 5000))
            << "the host window took the size " << editor->getWidth() << "x" << editor->getHeight()
            << " instead of the plug-in's " << editorWidth << "x" << editorHeight;
    }

    /** Captures the whole screen into the named file in the screenshot folder. */
    Screenshot capture (const juce::String& name)
    {
        Screenshot shot;
        shot.file = screenshotDir.getChildFile (name + ".png");
        shot.origin = editor->getScreenPosition();
        shot.image = takeScreenshot (shot.file, [] { runMessages (5); });
        return shot;
    }

    /** Takes screenshots until the profile (bar heights at chosen places) stops changing, that
        is until the window has been mapped, rendered and the levels have settled; at least
        minimumMs after the window was shown and at most timeLimitMs. The last screenshot stays
        in the screenshot folder under the given name. */
    Screenshot captureWhenSteady (const juce::String& name, const std::function<std::vector<int> (const Screenshot&)>& profile,
                                  int minimumMs = 1500, int timeLimitMs = 45000)
    {
        const auto start = juce::Time::getMillisecondCounter();
        std::vector<int> previous;
        int steadyPairs = 0;

        for (;;)
        {
            auto shot = capture (name);

            if (! shot.image.isValid())
                return shot;

            const auto current = profile (shot);
            const bool anything = std::any_of (current.begin(), current.end(), [] (int h) { return h > 0; });
            bool same = previous.size() == current.size();

            // A bar that ends near the measuring row shows as 0 or as its full height from one
            // frame to the next; both count as "no taller than the row".
            const auto floorHeight = graphArea.getHeight() - measureRow;

            for (size_t i = 0; same && i < current.size(); ++i)
                same = std::abs (std::max (current[i], floorHeight) - std::max (previous[i], floorHeight)) <= 2;

            steadyPairs = (same && anything) ? steadyPairs + 1 : 0;
            previous = current;

            const auto now = juce::Time::getMillisecondCounter();

            if (steadyPairs >= 2 && now - shownAt >= (juce::uint32) minimumMs)
            {
                std::cout << "screenshot: " << shot.file.getFullPathName() << " (steady after " << (now - start) << " ms)" << std::endl;
                return shot;
            }

            if (now - start > (juce::uint32) timeLimitMs)
            {
                ADD_FAILURE() << "the window's picture did not settle within " << timeLimitMs << " ms"
                              << (anything ? "" : " and shows no bars at all (nothing rendered?)")
                              << "; last screenshot: " << shot.file.getFullPathName();
                return shot;
            }

            runMessages (400);
        }
    }

    /** Moves the pointer to a point of the plug-in window. */
    void pointTo (int x, int y)
    {
        const auto p = editor->getScreenPosition() + juce::Point<int> (x, y);
        xdotool ("mousemove " + juce::String (p.x) + " " + juce::String (p.y));
        runMessages (150);
    }

    /** Moves the pointer off the plug-in window, so no hover read-out is drawn. */
    void pointAway()
    {
        xdotool ("mousemove 1270 790");
        runMessages (150);
    }

    void clickAt (int x, int y)
    {
        pointTo (x, y);
        xdotool ("click 1");
        runMessages (150);
    }

    /** Replaces the tones by silence, moves the pointer away and captures the window once the
        bars have gone. */
    Screenshot captureAfterSilence (const juce::String& name)
    {
        feeder.reset();
        startTones ({}, 0.0f);
        pointAway();
        runMessages (1500);
        return capture (name);
    }

    /** Picks a row of the view menu, or an item of that row's submenu (see ViewMenuPointer),
        right-clicking bare graph to open it. The screenshots show the menu open at the pick. */
    void pickFromViewMenu (int row, int subItem, const juce::String& shotName)
    {
        ViewMenuPointer menu ([] (int ms) { runMessages (ms); },
                              [this] (const juce::String& name) { return capture (name).file.getFullPathName(); });
        menu.pick (editor->getScreenPosition() + graphArea.getPosition() + juce::Point<int> (300, 60), row, subItem, shotName);
    }

    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<ToneFeeder> feeder;
    juce::uint32 shownAt = 0;
};

//==============================================================================
// Three tones at band centres of the 1/3-octave plan (48 kHz: 33 bands, 16 above 440 Hz):
// bands 10, 20 and 30 at 110, 1108.73 and 11175.3 Hz. The bars of those bands must stand out,
// at the height the tone's level gives on the dB scale.
TEST_F (Window, AnalyserShowsTheTonesItIsFed)
{
    constexpr int bands = 33, bandsAbove440 = 16, bandsPerOctave = 3;
    const int toneBands[] = { 10, 20, 30 };
    constexpr float amplitude = 0.1f;

    std::vector<double> frequencies;

    for (auto band : toneBands)
        frequencies.push_back (bandFrequency (bandsPerOctave, band, bandsAbove440));

    EXPECT_NEAR (frequencies[0], 110.0, 0.01);
    EXPECT_NEAR (frequencies[1], 1108.73, 0.01);
    EXPECT_NEAR (frequencies[2], 11175.3, 0.1);

    // The title and the settings panel would cover the top right of the graph.
    setParameter ("Show Settings", 0.0f);
    setParameter ("Show Logo", 0.0f);
    startTones (frequencies, amplitude);
    openEditor();
    ASSERT_FALSE (HasFatalFailure());

    // The X server starts with the pointer in the middle of the screen, over the graph, where
    // it would show the hover read-out.
    pointAway();

    const BarGeometry bars (bands);
    const auto [gap, barWidth, pitch] = std::tuple (bars.gap, bars.barWidth, bars.pitch);
    const auto barCentre = [&] (int band) { return bars.centre (band); };

    // The tallest of three columns around a bar's centre (its top edge may be antialiased).
    const auto heights = [&] (const Screenshot& shot) {
        std::vector<int> h;

        for (int band = 0; band < bands; ++band)
            h.push_back (std::max ({ shot.barHeight (barCentre (band) - 1), shot.barHeight (barCentre (band)),
                                     shot.barHeight (barCentre (band) + 1) }));

        return h;
    };

    const auto shot = captureWhenSteady ("analyser-tones", heights);
    ASSERT_TRUE (shot.image.isValid());
    EXPECT_GT (feeder->blocksFed(), 100) << "the audio thread did not keep feeding the plug-in";

    // The window really rendered: most of the graph is the background colour, the frequency
    // labels are there in white, and there are bars.
    const auto graphPixels = graphArea.getWidth() * graphArea.getHeight();
    const auto backgroundPixels = shot.count (graphArea, Screenshot::background);
    EXPECT_GT (backgroundPixels, graphPixels / 5) << "the graph is not drawn over its background colour; see " << shot.file.getFullPathName();

    const auto labelArea = graphArea.withTop (graphArea.getBottom() - labelRows);
    EXPECT_GT (shot.count (labelArea, Screenshot::white), 100) << "no frequency labels; see " << shot.file.getFullPathName();

    // Bar mode with 33 bands: the gap between every two neighbours shows the background.
    for (int band = 0; band + 1 < bands; ++band)
    {
        const auto gapCentre = (int) (band * pitch + barWidth + gap * 0.5);
        EXPECT_TRUE (Screenshot::background (shot.atGraph (gapCentre, measureRow)))
            << "no gap after bar " << band << " at graph x " << gapCentre << "; see " << shot.file.getFullPathName();
    }

    const auto h = heights (shot);
    int tallestOther = 0;

    for (int band = 0; band < bands; ++band)
        if (std::find (std::begin (toneBands), std::end (toneBands), band) == std::end (toneBands))
            tallestOther = std::max (tallestOther, h[(size_t) band]);

    juce::String profile;

    for (int band = 0; band < bands; ++band)
        profile << h[(size_t) band] << " ";

    std::cout << "bar heights: " << profile << std::endl;

    // A neighbouring band lets a centred tone through about 7 dB down (about 30 pixels).
    constexpr int margin = 15;
    const auto expected = expectedBarHeight (toneLevelDb (amplitude, bandsPerOctave), 0);

    for (auto band : toneBands)
    {
        EXPECT_GE (h[(size_t) band], tallestOther + margin)
            << "the bar of band " << band << " does not stand out over the tallest other bar (" << tallestOther
            << " px); heights: " << profile << "; see " << shot.file.getFullPathName();
        EXPECT_NEAR (h[(size_t) band], expected, 9.0)
            << "band " << band << " is not at the tone's level; heights: " << profile << "; see " << shot.file.getFullPathName();
    }
}

//==============================================================================
// A host sets "Level" to -12 dB and "Time" to 100 ms while the window is closed, as a project
// or an automation lane does; the window then opens on an analyser that follows them: the
// tone's bar stands where the -12 dB offset puts it, not where the old 0 dB would. (The
// averaging time leaves a steady tone's bar where it is; the unit tests check that it too
// reaches the engine.)
/** With one tone, the height of the tallest bar, which is the tone's band's. */
static std::vector<int> tallestBar (const Screenshot& shot)
{
    int h = 0;

    for (int x = 0; x < graphArea.getWidth(); ++x)
        h = std::max (h, shot.barHeight (x));

    return { h };
}

TEST_F (Window, HostChangesMadeWhileClosedReachTheAnalyser)
{
    constexpr int bandsPerOctave = 3;
    constexpr float amplitude = 0.1f;

    setParameter ("Show Settings", 0.0f);
    setParameter ("Show Logo", 0.0f);
    setParameter ("Level", (-12.0f + 30.0f) / 40.0f);
    setParameter ("Time", (100.0f - 10.0f) / 490.0f);
    startTones ({ bandFrequency (bandsPerOctave, 20, 16) }, amplitude);
    openEditor();
    ASSERT_FALSE (HasFatalFailure());
    pointAway();

    const auto shot = captureWhenSteady ("host-changes-while-closed", tallestBar);
    ASSERT_TRUE (shot.image.isValid());

    const auto level = toneLevelDb (amplitude, bandsPerOctave);
    EXPECT_NEAR (tallestBar (shot)[0], expectedBarHeight (level, -12), 9.0)
        << "at the old 0 dB offset the bar would be " << expectedBarHeight (level, 0) << " px; see " << shot.file.getFullPathName();
}

// The averaging time a host sets while the window is closed reaches the analysis. The tone sounds
// for five blocks and pauses for five (every 512-sample block ends a 10 ms interval): averaged
// over 100 ms, ten intervals, it reads a steady half of its level, 6 dB down, while over the 50 ms
// it started with it would swing between nothing and the whole level.
TEST_F (Window, AveragingTimeSetWhileClosedReachesTheAnalyser)
{
    constexpr int bandsPerOctave = 3;
    constexpr float amplitude = 0.1f;

    setParameter ("Show Settings", 0.0f);
    setParameter ("Show Logo", 0.0f);
    startTones ({ bandFrequency (bandsPerOctave, 20, 16) }, amplitude, 5);
    setParameter ("Time", (100.0f - 10.0f) / 490.0f);
    openEditor();
    ASSERT_FALSE (HasFatalFailure());
    pointAway();

    const auto halfLevel = toneLevelDb (amplitude, bandsPerOctave) - 20.0 * std::log10 (2.0);
    const auto expected = expectedBarHeight (halfLevel, 0);
    const auto shot = captureWhenSteady ("averaging-time-while-closed", tallestBar);
    ASSERT_TRUE (shot.image.isValid());
    EXPECT_NEAR (tallestBar (shot)[0], expected, 9.0)
        << "the whole level would be " << expectedBarHeight (halfLevel + 20.0 * std::log10 (2.0), 0) << " px; see "
        << shot.file.getFullPathName();

    // Pictures over more than one gate period all show the same half level.
    for (int i = 0; i < 3; ++i)
    {
        runMessages (40);
        const auto later = capture ("averaging-time-while-closed-" + juce::String (i));
        EXPECT_NEAR (tallestBar (later)[0], expected, 9.0) << "see " << later.file.getFullPathName();
    }
}

//==============================================================================
// Real pointer input on the settings panel: pick 1/192 octave in the resolution menu, drag the
// level slider, fold the panel; each change reaches the host's parameters and the picture.
TEST_F (Window, SettingsPanelFollowsThePointer)
{
    constexpr int bandsPerOctave = 192, bands = 2169, bandsAbove440 = 1084;
    const std::vector<double> frequencies { 110.0, bandFrequency (3, 20, 16), bandFrequency (3, 30, 16) };
    constexpr float amplitude = 0.02f;

    startTones (frequencies, amplitude);
    openEditor();
    ASSERT_FALSE (HasFatalFailure());

    // Controls in plug-in window coordinates: the panel's rows at y 58, 90 and 122, 12 pixels in.
    const auto panelRow = [] (int y) { return juce::Rectangle<int> (settingsPanel.getX() + 12, settingsPanel.getY() + y, 108, 28); };
    const auto levelRow = panelRow (58), resolutionRow = panelRow (122);
    const auto controlsArea = levelRow.getUnion (resolutionRow);
    const auto iconArea = juce::Rectangle<int> (settingsPanel.getRight() - 12, settingsPanel.getY() + 95, 12, 18);

    // Bar heights over the part of the graph that neither the panel nor the title covers, from
    // about 45 Hz up: the narrow low bands of the finest plan ring for many seconds after the
    // filter bank is rebuilt, so lower columns would keep the picture from settling.
    constexpr int from = 190, to = 740;
    const auto columns = [] (const Screenshot& shot) {
        std::vector<int> h;

        for (int x = from; x < to; ++x)
            h.push_back (shot.barHeight (x));

        return h;
    };

    const auto height = [] (const std::vector<int>& h, int x) { return h[(size_t) (x - from)]; };

    // The column of the tallest bar in graph columns [a, b).
    const auto tallest = [&] (const std::vector<int>& h, int a, int b) {
        int best = a;

        for (int x = a; x < b; ++x)
            if (height (h, x) > height (h, best))
                best = x;

        return best;
    };

    // Which way the panel's triangle points, from its white pixels: the upright edge is the
    // tallest column, at the left of a triangle pointing right (panel open) and at the right of
    // one pointing left (folded). +1 right, -1 left, 0 when there is no clear triangle.
    const auto iconDirection = [&] (const Screenshot& shot) {
        std::vector<int> counts;

        for (int x = iconArea.getX(); x < iconArea.getRight(); ++x)
            counts.push_back (shot.count ({ x, iconArea.getY(), 1, iconArea.getHeight() }, Screenshot::white));

        const auto first = std::find_if (counts.begin(), counts.end(), [] (int n) { return n > 0; });
        const auto last = std::find_if (counts.rbegin(), counts.rend(), [] (int n) { return n > 0; });

        if (first == counts.end() || std::accumulate (counts.begin(), counts.end(), 0) < 20)
            return 0;

        return *first >= *last + 3 ? 1 : (*last >= *first + 3 ? -1 : 0);
    };

    pointAway();
    const auto initial = captureWhenSteady ("settings-1-initial", columns);
    ASSERT_TRUE (initial.image.isValid());
    std::cout << "1/3 octave: " << initial.gapsBetweenBars (from, to) << " gaps between bars, "
              << initial.count (controlsArea, Screenshot::white) << " white pixels in the controls, icon points (1 right, -1 left) "
              << iconDirection (initial) << std::endl;
    EXPECT_GE (initial.gapsBetweenBars (from, to), 15) << "1/3 octave should draw separate bars; see " << initial.file.getFullPathName();
    EXPECT_GT (initial.count (controlsArea, Screenshot::white), 200) << "the panel's controls are not drawn; see " << initial.file.getFullPathName();
    EXPECT_EQ (iconDirection (initial), 1) << "the open panel's icon should point right; see " << initial.file.getFullPathName();
    EXPECT_NEAR (parameter ("Res"), 1.0f / 7.0f, 1e-4f);

    // 1. Open the resolution menu and pick its last item, "1/192 octave".
    clickAt (resolutionRow.getCentreX(), resolutionRow.getCentreY());

    juce::String menu;
    ASSERT_TRUE (waitUntil ([&] { return (menu = visibleMenus().strings.getLast()).isNotEmpty(); }, 5000))
        << "clicking the resolution selector opened no menu window";

    const auto menuArea = windowGeometry (menu);
    ASSERT_FALSE (menuArea.isEmpty()) << "no geometry for the menu window " << menu;
    const auto menuX = menuArea.getX(), menuY = menuArea.getY();
    const auto menuWidth = menuArea.getWidth(), menuHeight = menuArea.getHeight();
    std::cout << "menu window " << menu << " at " << menuX << "," << menuY << " size " << menuWidth << "x" << menuHeight << std::endl;
    ASSERT_GT (menuHeight, 8 * 10) << "the menu is too small for eight items";

    runMessages (500);
    const auto menuShot = capture ("settings-2-menu");
    std::cout << "screenshot: " << menuShot.file.getFullPathName() << std::endl;

    // Eight items of equal height: the last one's centre lies 1/16 of the height from the bottom.
    const auto itemX = menuX + menuWidth / 2, itemY = menuY + menuHeight - menuHeight / 16;
    xdotool ("mousemove " + juce::String (itemX) + " " + juce::String (itemY));
    runMessages (400);
    xdotool ("click 1");

    EXPECT_TRUE (waitUntil ([&] { return parameter ("Res") > 1.0f - 1e-5f; }, 5000))
        << "picking 1/192 octave left \"res\" at " << parameter ("Res");

    pointAway();
    const auto fine = captureWhenSteady ("settings-3-resolution-192", columns, 0);
    ASSERT_TRUE (fine.image.isValid());
    const auto fineHeights = columns (fine);

    // Column mode: no gaps between bars any more, and each tone is a narrow peak at the place
    // of its band in the 2169-band plan (graph x = band · W / n).
    std::cout << "1/192 octave: " << fine.gapsBetweenBars (from, to) << " gaps between bars" << std::endl;
    EXPECT_EQ (fine.gapsBetweenBars (from, to), 0) << "1/192 octave should draw adjacent columns; see " << fine.file.getFullPathName();

    for (size_t t = 0; t < 2; ++t)
    {
        const auto band = bandsAbove440 + (int) std::lround (std::log2 (frequencies[t] / 440.0) * bandsPerOctave);
        const auto x = (double) band * graphArea.getWidth() / bands;
        const auto peak = tallest (fineHeights, (int) x - 40, (int) x + 40);
        std::cout << frequencies[t] << " Hz: band " << band << " expected at graph x " << x << ", tallest column at " << peak
                  << " (" << height (fineHeights, peak) << " px; " << height (fineHeights, peak - 6) << " and "
                  << height (fineHeights, peak + 6) << " px six columns either side)" << std::endl;
        EXPECT_NEAR (peak, x, 3.0) << frequencies[t] << " Hz (band " << band << ") peaks at graph x " << peak << "; see " << fine.file.getFullPathName();
        EXPECT_GE (height (fineHeights, peak), height (fineHeights, peak - 6) + 40) << frequencies[t] << " Hz is not a thin column";
        EXPECT_GE (height (fineHeights, peak), height (fineHeights, peak + 6) + 40) << frequencies[t] << " Hz is not a thin column";
    }

    // 2. Drag the level slider from its middle to 30 % of its length.
    const auto levelBefore = parameter ("Level");
    const auto slider = levelRow.reduced (3);
    pointTo (slider.getCentreX(), slider.getCentreY());
    xdotool ("mousedown 1");
    runMessages (100);

    const auto target = slider.getX() + (int) std::lround (slider.getWidth() * 0.3);

    for (int step = 1; step <= 5; ++step)
        pointTo (slider.getCentreX() + (target - slider.getCentreX()) * step / 5, slider.getCentreY());

    xdotool ("mouseup 1");
    runMessages (200);

    EXPECT_TRUE (waitUntil ([&] { return std::abs (parameter ("Level") - levelBefore) > 0.1f; }, 5000))
        << "dragging the level slider left \"level\" at " << parameter ("Level");
    const auto level = parameter ("Level");
    EXPECT_NEAR (level, 0.3f, 0.06f) << "the slider did not follow the pointer";

    pointAway();
    const auto shifted = captureWhenSteady ("settings-4-level", columns, 0);
    ASSERT_TRUE (shifted.image.isValid());
    const auto shiftedHeights = columns (shifted);

    // The graph's scale follows the new offset (whole dB, truncated toward zero): every bar
    // that is not cut off at either end grows by the offset's change in pixels.
    const auto offset = (int) (-30.0f + 40.0f * level);
    const auto expectedGrowth = -offset * (graphArea.getHeight() - 1) / 80.0;
    std::vector<int> growth;

    for (int x = from; x < to; ++x)
        if (height (fineHeights, x) >= 30 && height (shiftedHeights, x) <= graphArea.getHeight() - 30)
            growth.push_back (height (shiftedHeights, x) - height (fineHeights, x));

    ASSERT_GE (growth.size(), 50u) << "too few bars to compare; see " << shifted.file.getFullPathName();
    std::nth_element (growth.begin(), growth.begin() + (long) growth.size() / 2, growth.end());
    std::cout << "level " << level << " (offset " << offset << " dB): bars grew by " << growth[growth.size() / 2]
              << " px (median of " << growth.size() << " columns), expected " << expectedGrowth << std::endl;
    EXPECT_NEAR (growth[growth.size() / 2], expectedGrowth, 3.0)
        << "at " << offset << " dB the bars should grow by " << expectedGrowth << " pixels; see " << shifted.file.getFullPathName();

    // 3. Fold the panel with a click in its left margin, beside the controls.
    EXPECT_NEAR (parameter ("Show Settings"), 1.0f, 1e-6f);
    clickAt (settingsPanel.getX() + 6, settingsPanel.getY() + 104);
    EXPECT_TRUE (waitUntil ([&] { return parameter ("Show Settings") == 0.0f; }, 5000))
        << "clicking the panel's margin left \"showsettings\" at " << parameter ("Show Settings");
    EXPECT_NEAR (parameter ("Res"), 1.0f, 1e-5f) << "folding the panel changed the resolution";
    EXPECT_EQ (parameter ("Level"), level) << "folding the panel changed the level";

    pointAway();
    const auto folded = captureWhenSteady ("settings-5-folded", columns, 0);
    ASSERT_TRUE (folded.image.isValid());
    std::cout << "folded: " << folded.count (controlsArea, Screenshot::white) << " white pixels in the controls, icon points (1 right, -1 left) "
              << iconDirection (folded) << std::endl;
    EXPECT_LE (folded.count (controlsArea, Screenshot::white), 5) << "the panel's controls are still drawn; see " << folded.file.getFullPathName();
    EXPECT_EQ (iconDirection (folded), -1) << "the folded panel's icon should point left; see " << folded.file.getFullPathName();
}

//==============================================================================
// Real pointer input on the graph's view menu: a right-click on the graph opens it; "Tilt" then
// "+3 dB/oct" tilts the bars (a tone at 11175 Hz rises 3 · log2 (11.1753) = 10.45 dB, one at
// 1108.7 Hz 0.45 dB); the processor keeps the choice, so a newly opened window shows it too;
// "Capture reference" leaves an outline at the captured bars once the tone is gone.
TEST_F (Window, ViewMenuFollowsThePointer)
{
    constexpr int bands = 33, bandsPerOctave = 3;
    constexpr float amplitude = 0.1f;
    const int toneBands[] = { 20, 30 };

    setParameter ("Show Settings", 0.0f);
    setParameter ("Show Logo", 0.0f);
    startTones ({ bandFrequency (bandsPerOctave, 20, 16), bandFrequency (bandsPerOctave, 30, 16) }, amplitude);
    openEditor();
    ASSERT_FALSE (HasFatalFailure());

    const BarGeometry bars (bands);
    const auto [gap, barWidth] = std::pair (bars.gap, bars.barWidth);
    const auto barCentre = [&] (int band) { return bars.centre (band); };
    const auto heights = [&] (const Screenshot& shot) {
        std::vector<int> h;

        for (auto band : toneBands)
            h.push_back (std::max ({ shot.barHeight (barCentre (band) - 1), shot.barHeight (barCentre (band)),
                                     shot.barHeight (barCentre (band) + 1) }));

        return h;
    };

    pointAway();
    const auto flat = captureWhenSteady ("views-1-flat", heights);
    ASSERT_TRUE (flat.image.isValid());

    // 1. Tilt, then "+3 dB/oct", the third of its five items.
    pickFromViewMenu (tiltRow, 2, "views-2-tilt-menu");
    ASSERT_FALSE (HasFatalFailure());

    pointAway();
    const auto tilted = captureWhenSteady ("views-4-tilted", heights, 0);
    ASSERT_TRUE (tilted.image.isValid());
    const auto pixelsPerDb = (graphArea.getHeight() - 1) / 80.0;
    const auto before = heights (flat), after = heights (tilted);
    std::cout << "bar heights flat " << before[0] << ", " << before[1] << "; tilted " << after[0] << ", " << after[1]
              << " (expected rises " << 0.447 * pixelsPerDb << " and " << 10.45 * pixelsPerDb << " px)" << std::endl;
    EXPECT_NEAR (after[0] - before[0], 0.447 * pixelsPerDb, 3.0) << "see " << tilted.file.getFullPathName();
    EXPECT_NEAR (after[1] - before[1], 10.45 * pixelsPerDb, 3.0) << "see " << tilted.file.getFullPathName();

    // 2. The processor holds the tilt: a new window opens tilted.
    editor.reset();
    runMessages (300);
    openEditor();
    ASSERT_FALSE (HasFatalFailure());
    pointAway();
    const auto reopened = captureWhenSteady ("views-5-reopened", heights, 1500);
    EXPECT_NEAR (heights (reopened)[1], after[1], 3.0) << "the new window lost the tilt; see " << reopened.file.getFullPathName();

    // 3. Hold the peaks for ever, capture the bars as the reference and name the notes; then
    // silence the input: the bars go, while the outline (light grey, 0xa0) and the peak lines
    // (white) stay at the captured tops.
    pickFromViewMenu (peakHoldRow, 4, "views-6-hold-menu");
    pickFromViewMenu (captureRow, -1, "views-7-capture-menu");
    pickFromViewMenu (noteNamesRow, -1, "views-8-notes-menu");
    ASSERT_FALSE (HasFatalFailure());

    const auto silent = captureAfterSilence ("views-9-reference-and-peaks");
    ASSERT_TRUE (silent.image.isValid());
    // The peak line covers the bar's width; the outline shows in the gap beside it.
    const auto top = graphArea.getHeight() - after[1];
    const auto gapX = (int) (30 * (barWidth + gap) + barWidth) + 1;
    int grey = 0, white = 0;

    for (int y = top - 3; y <= top + 3; ++y)
    {
        const auto c = silent.atGraph (gapX, y);
        grey += (std::abs (c.getRed() - 0xa0) <= 24 && c.getRed() == c.getGreen() && c.getGreen() == c.getBlue()) ? 1 : 0;
        white += Screenshot::white (silent.atGraph (barCentre (30), y)) ? 1 : 0;
    }

    EXPECT_EQ (heights (silent)[1], 0) << "the tone's bar should be gone; see " << silent.file.getFullPathName();
    EXPECT_GE (grey, 1) << "no reference outline near graph row " << top << " beside band 30's peak; see " << silent.file.getFullPathName();
    EXPECT_GE (white, 1) << "no held peak near graph row " << top << " over band 30; see " << silent.file.getFullPathName();

    // 4. The read-out names the note: its dark box (56 pixels wide without) reaches past 80
    // pixels for "x: 220.0 Hz  A3 +0 ct" at graph (400, 150), whose box starts at (417, 146).
    pointTo (graphArea.getX() + 400, graphArea.getY() + 150);
    runMessages (500);
    const auto named = capture ("views-10-note-names");
    const auto dark = [] (juce::Colour c) { return std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) <= 5; };
    EXPECT_TRUE (dark (named.atGraph (417 + 85, 147))) << "the read-out box is not widened; see " << named.file.getFullPathName();
    EXPECT_TRUE (dark (named.atGraph (417 + 20, 147))) << "no read-out; see " << named.file.getFullPathName();
}

//==============================================================================
// Held peaks and the reference outline belong to the graph: they pass under the controls lying
// over it instead of across them. Tones at every 1/3-octave band centre are held and captured
// as the reference, then silenced; the views stay at the bars' old tops, a row that crosses the
// resolution selector's text. The controls look exactly as they did before there were views,
// and beside them the views are drawn.
TEST_F (Window, ViewsPassUnderTheSettingsPanel)
{
    constexpr int bands = 33, bandsAbove440 = 16, bandsPerOctave = 3;

    // Each band's own tone at -38.5 dB; with its neighbours' it reads about -37 dB, graph row 206.
    // The lowest bands get no tone: tones there, a third of an octave apart, beat slower than the
    // averaging time and the bars would never settle.
    const auto amplitude = (float) (std::pow (10.0, -38.5 / 20.0) * std::sqrt (2.0 / bandsPerOctave));
    constexpr int firstTone = 6, firstMeasured = 10;
    std::vector<double> frequencies;

    for (int band = firstTone; band < bands; ++band)
        frequencies.push_back (bandFrequency (bandsPerOctave, band, bandsAbove440));

    openEditor();
    ASSERT_FALSE (HasFatalFailure());
    pointAway();
    runMessages (1500);
    const auto plain = capture ("under-panel-1-plain");
    ASSERT_TRUE (plain.image.isValid());

    startTones (frequencies, amplitude);
    const BarGeometry bars (bands);
    const auto heights = [&] (const Screenshot& shot) {
        std::vector<int> h;

        for (int band = firstMeasured; band < bands; ++band)
            h.push_back (shot.barHeight (bars.centre (band)));

        return h;
    };

    captureWhenSteady ("under-panel-2-tones", heights, 0);
    pickFromViewMenu (peakHoldRow, 4, "under-panel-3-hold-menu");
    pickFromViewMenu (captureRow, -1, "under-panel-4-capture-menu");
    ASSERT_FALSE (HasFatalFailure());

    const auto views = captureAfterSilence ("under-panel-5-views");
    ASSERT_TRUE (views.image.isValid());

    // Pixels of the window that differ from the picture before the views.
    const auto changed = [&] (juce::Rectangle<int> area) {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += views.at (x, y) != plain.at (x, y) ? 1 : 0;

        return n;
    };

    // The title and the panel's three rows (108 x 28 at x 12 and y 58, 90, 122 inside the panel).
    const juce::Rectangle<int> title { 756, 12, 192, 76 };
    const auto selector = juce::Rectangle<int> (settingsPanel.getX() + 12, settingsPanel.getY() + 122, 108, 28);
    const juce::Rectangle<int> controls[] = { title, selector.withY (settingsPanel.getY() + 58),
                                              selector.withY (settingsPanel.getY() + 90), selector };

    // The views really lie in the selector's rows: beside the panel they changed those rows.
    const auto besidePanel = selector.withX (graphArea.getX()).withRight (settingsPanel.getX() - 2);
    std::cout << "changed pixels beside the panel in the selector's rows: " << changed (besidePanel) << std::endl;
    EXPECT_GT (changed (besidePanel), 500) << "no views in the selector's rows; see " << views.file.getFullPathName();

    for (const auto& area : controls)
        EXPECT_LE (changed (area), 4) << "the views cross the control at " << area.toString() << "; see "
                                      << views.file.getFullPathName() << " and " << plain.file.getFullPathName();
}

// The first frequency label of bar mode is centred on the first bar, a few pixels from the
// graph's left edge at fine resolutions (5.7 at 1/6 octave, 2.8 at 1/12): its text stays whole,
// as wide on the screen as the text is. Cut by the edge it showed only part of "9 Hz".
TEST_F (Window, FirstLabelStaysWholeAtFineResolutions)
{
    struct Case
    {
        float res; ///< the normalised "res"
        const char* shotName;
    };

    const Case cases[] = { { 2.0f / 7.0f, "labels-1-sixth-octave" }, { 3.0f / 7.0f, "labels-2-twelfth-octave" } };
    const auto textWidth = juce::Font (9.0f).getStringWidthFloat ("9 Hz");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shotName);
        setParameter ("Res", c.res);

        if (editor == nullptr)
        {
            openEditor();
            ASSERT_FALSE (HasFatalFailure());
        }

        pointAway();
        runMessages (1000);
        const auto shot = capture (c.shotName);
        ASSERT_TRUE (shot.image.isValid());

        // The first label's columns: its text rows above the ticks, from the left edge up to the
        // first gap of 6 columns.
        int left = -1, right = -1;

        for (int x = 0; x < 60 && (left < 0 || x - right <= 6); ++x)
        {
            auto text = false;

            for (int y = graphArea.getHeight() - labelRows; y < graphArea.getHeight() - 5; ++y)
                text = text || std::min ({ shot.atGraph (x, y).getRed(), shot.atGraph (x, y).getGreen(), shot.atGraph (x, y).getBlue() }) >= 128;

            if (text)
            {
                left = left < 0 ? x : left;
                right = x;
            }
        }

        std::cout << c.shotName << ": first label from graph x " << left << " to " << right << ", \"9 Hz\" is "
                  << textWidth << " pixels wide" << std::endl;
        ASSERT_GE (left, 0) << "no label; see " << shot.file.getFullPathName();
        EXPECT_GE ((float) (right - left + 1), textWidth - 1.5f) << "the label is cut; see " << shot.file.getFullPathName();
    }
}

//==============================================================================
// Frequency zoom with real pointer input: with a tone at 1108.73 Hz (band 20 of the 1/3-octave
// plan) a Shift-drag from band 15's bar to band 25's zooms on that region: the band index
// under each end of the drag goes to the graph's edges, so the tone's bar moves to where the
// span puts it and widens to 0.8 of 952 pixels over the span's bands. A double-click on the
// frequency labels shows the whole plan again.
namespace
{
/** The tallest bar's columns: the run of columns within 4 pixels of its height. */
struct BarRun
{
    int centre = 0, width = 0, height = 0;
};

BarRun tallestRun (const Screenshot& shot)
{
    BarRun run;

    for (int x = 0; x < graphArea.getWidth(); ++x)
        run.height = std::max (run.height, shot.barHeight (x));

    int start = 0;

    while (start < graphArea.getWidth() && shot.barHeight (start) < run.height - 4)
        ++start;

    auto end = start;

    while (end + 1 < graphArea.getWidth() && shot.barHeight (end + 1) >= run.height - 4)
        ++end;

    run.centre = (start + end) / 2;
    run.width = end - start + 1;
    return run;
}
} // namespace

TEST_F (Window, ShiftDragZoomsAndADoubleClickOnTheLabelsReturns)
{
    constexpr int bands = 33, bandsPerOctave = 3;
    constexpr float amplitude = 0.1f;

    setParameter ("Show Settings", 0.0f);
    setParameter ("Show Logo", 0.0f);
    startTones ({ bandFrequency (bandsPerOctave, 20, 16) }, amplitude);
    openEditor();
    ASSERT_FALSE (HasFatalFailure());
    pointAway();

    // Without zoom: bar mode, band i's centre at i · pitch + bar / 2, and back.
    const auto width = (double) graphArea.getWidth();
    const BarGeometry bars (bands, width);
    const auto barCentre = [&] (int band) { return bars.centre (band); };
    const auto indexAt = [&] (int x) { return bars.indexAt (x); };
    const auto profile = [] (const Screenshot& shot) {
        const auto run = tallestRun (shot);
        return std::vector<int> { run.centre, run.width, run.height };
    };

    const auto whole = captureWhenSteady ("zoom-1-whole", profile);
    ASSERT_TRUE (whole.image.isValid());
    const auto before = tallestRun (whole);
    std::cout << "whole plan: tone's bar at " << before.centre << ", " << before.width << " wide, " << before.height << " high" << std::endl;
    EXPECT_NEAR (before.centre, barCentre (20), 2) << "see " << whole.file.getFullPathName();

    // Shift held, the left button down at band 15's bar, moved in steps to band 25's: the
    // selection shows meanwhile.
    const auto y = graphArea.getY() + 150;
    const auto from = barCentre (15), to = barCentre (25);
    const auto screenX = [&] (int graphX) { return juce::String (editor->getScreenX() + graphArea.getX() + graphX); };
    const auto screenY = juce::String (editor->getScreenY() + y);
    xdotool ("mousemove " + screenX (from) + " " + screenY);
    runMessages (150);
    xdotool ("keydown shift mousedown 1");
    runMessages (150);

    for (const auto x : { from + 60, from + 150, to - 40 })
    {
        xdotool ("mousemove " + screenX (x) + " " + screenY);
        runMessages (100);
    }

    runMessages (300);
    const auto selecting = capture ("zoom-2-selecting");
    std::cout << "screenshot: " << selecting.file.getFullPathName() << std::endl;
    xdotool ("mousemove " + screenX (to) + " " + screenY);
    runMessages (150);
    xdotool ("mouseup 1 keyup shift");
    runMessages (300);

    // Inside the selection the background is lightened; beside it, it is not.
    const auto shaded = [&] (int x) { return selecting.atGraph (x, 40); };
    EXPECT_FALSE (Screenshot::background (shaded (from + 100))) << "no selection shown; see " << selecting.file.getFullPathName();
    EXPECT_TRUE (Screenshot::background (shaded (from - 30))) << "see " << selecting.file.getFullPathName();

    pointAway();
    const auto first = indexAt (from), last = indexAt (to);
    const auto bandPixels = width / (last - first);
    const auto expectedCentre = (20.0 - first) * bandPixels;
    const auto zoomed = captureWhenSteady ("zoom-3-zoomed", profile, 0);
    ASSERT_TRUE (zoomed.image.isValid());
    const auto after = tallestRun (zoomed);
    std::cout << "zoomed on bands " << first << " .. " << last << ": tone's bar at " << after.centre << " (expected "
              << expectedCentre << "), " << after.width << " wide (expected " << 0.8 * bandPixels << "), " << after.height
              << " high" << std::endl;
    EXPECT_NEAR (after.centre, expectedCentre, 3.0) << "see " << zoomed.file.getFullPathName();
    EXPECT_NEAR (after.width, 0.8 * bandPixels, 4.0) << "see " << zoomed.file.getFullPathName();
    EXPECT_NEAR (after.height, before.height, 3) << "see " << zoomed.file.getFullPathName();

    // The labels changed: text where 1 kHz now stands, (3 · log2 (1000 / 440) + 16 - first) band pixels in.
    const auto labelArea = [&] (int centre) {
        return juce::Rectangle<int> (graphArea.getX() + centre - 20, graphArea.getBottom() - labelRows, 40, labelRows - 5);
    };
    const auto kilohertz = (int) ((3.0 * std::log2 (1000.0 / 440.0) + 16.0 - first) * bandPixels);
    EXPECT_GT (zoomed.count (labelArea (kilohertz), Screenshot::white), 10) << "no 1 kHz label at " << kilohertz
                                                                          << "; see " << zoomed.file.getFullPathName();

    // A double-click on the labels: the whole plan again, the bar back where it was.
    pointTo (graphArea.getX() + 300, graphArea.getBottom() - 8);
    xdotool ("click --repeat 2 --delay 80 1");
    runMessages (300);
    pointAway();
    const auto back = captureWhenSteady ("zoom-4-whole-again", profile, 0);
    ASSERT_TRUE (back.image.isValid());
    const auto restored = tallestRun (back);
    EXPECT_NEAR (restored.centre, before.centre, 2) << "see " << back.file.getFullPathName();
    EXPECT_NEAR (restored.width, before.width, 2) << "see " << back.file.getFullPathName();
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The bundle to load and the folder for screenshots (test discovery runs without them).
    if (argc >= 2)
        bundlePath = juce::File (argv[1]).getFullPathName();

    screenshotDir = argc >= 3 ? juce::File (argv[2]) : juce::File::getCurrentWorkingDirectory().getChildFile ("window-screenshots");

    if (hasDisplay())
        ignoreXErrors();

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}

// A tone in band 14 of the 1/3-octave plan (277 Hz); the spectrogram below the bars, picked
// from the view menu with the pointer; after 3.5 s the tone moves to band 24 (2794 Hz) for 3 s.
// The graph splits at half its height: the bars stay above the handle line; below it the
// spectrogram (175 rows for 10 s) fills with the colour map from the top down, brightest in the
// new tone's columns at the top and in the old tone's further down.
TEST_F (Window, SpectrogramBelowTheBarsShowsTheTone)
{
    constexpr int bands = 33, oldBand = 14, newBand = 24;
    openEditor();
    ASSERT_FALSE (HasFatalFailure());
    startTones ({ bandFrequency (3, oldBand, 16) }, 0.1f);
    pointAway();
    runMessages (1000);

    pickFromViewMenu (spectrogramRow, 1, "spectrogram-1-menu");
    ASSERT_FALSE (HasFatalFailure());
    pointAway();
    runMessages (3500);
    feeder.reset();
    startTones ({ bandFrequency (3, newBand, 16) }, 0.1f);
    runMessages (3000);
    const auto shot = capture ("spectrogram-2-below-the-bars");
    ASSERT_TRUE (shot.image.isValid());
    std::cout << "screenshot: " << shot.file.getFullPathName() << std::endl;

    const auto handleY = graphArea.getHeight() / 2;
    const auto columnOf = [&] (int band) { return (int) ((band + 0.5) * graphArea.getWidth() / bands); };

    // Below the handle, right of the legend and left of the settings panel, the rows of the last
    // 5 s: all of them coloured, none of them ground.
    const juce::Rectangle<int> picture (graphArea.getX() + 80, graphArea.getY() + handleY + 2, 700, 85);
    const auto coloured = shot.count (picture, [] (juce::Colour c) { return Screenshot::lit (c); });
    EXPECT_GT (coloured, picture.getWidth() * picture.getHeight() * 95 / 100) << "see " << shot.file.getFullPathName();

    // The brightest columns of a row: the new tone's 1 s ago, the old tone's 4.5 s ago.
    const auto brightestIn = [&] (int row) {
        auto brightest = 80;

        for (int x = 80; x < 780; ++x)
            if (shot.atGraph (x, row).getPerceivedBrightness() > shot.atGraph (brightest, row).getPerceivedBrightness())
                brightest = x;

        return brightest;
    };

    EXPECT_NEAR (brightestIn (handleY + 18), columnOf (newBand), graphArea.getWidth() / bands) << "see " << shot.file.getFullPathName();
    EXPECT_NEAR (brightestIn (handleY + 78), columnOf (oldBand), graphArea.getWidth() / bands) << "see " << shot.file.getFullPathName();

    // Above the handle the new tone's bar still stands: lit some rows over the line, ground far off it.
    EXPECT_TRUE (Screenshot::lit (shot.atGraph (columnOf (newBand), handleY - 40))) << "see " << shot.file.getFullPathName();
    EXPECT_TRUE (Screenshot::background (shot.atGraph (columnOf (newBand), 20))) << "see " << shot.file.getFullPathName();
}

// The spectrogram below the bars, picked with the pointer: the frequency labels stand on the
// graph's bottom edge, under the picture, and that is where the wheel zooms and a double-click
// returns to the whole plan (they answered only at the window's bottom edge, where no labels
// were, while the labels stood between bars and picture). The saved state holds the zoom.
TEST_F (Window, LabelGesturesWorkWhereTheLabelsStandWithTheSpectrogramBelowTheBars)
{
    openEditor();
    ASSERT_FALSE (HasFatalFailure());
    startTones ({ bandFrequency (3, 20, 16) }, 0.1f);
    pointAway();
    runMessages (500);
    pickFromViewMenu (spectrogramRow, 1, "label-gestures-1-menu");
    ASSERT_FALSE (HasFatalFailure());
    pointAway();
    runMessages (1500);

    // The labels' texts: white pixels in the bottom rows, under the spectrogram.
    const auto shot = capture ("label-gestures-2-split");
    ASSERT_TRUE (shot.image.isValid());
    const juce::Rectangle<int> bottomRows (graphArea.getX() + 60, graphArea.getBottom() - labelRows, 760, labelRows);
    EXPECT_GT (shot.count (bottomRows, Screenshot::white), 100) << "no labels at the bottom; see " << shot.file.getFullPathName();

    const auto zoomSaved = [this] { return savedText (*plugin).contains ("zoomLow=\""); };
    EXPECT_FALSE (zoomSaved());

    // Two wheel notches up over the labels zoom in about the pointer.
    pointTo (graphArea.getX() + 476, graphArea.getBottom() - 8);
    xdotool ("click --repeat 2 --delay 80 4");
    runMessages (500);
    EXPECT_TRUE (zoomSaved()) << "the wheel over the labels did not zoom: " << savedText (*plugin);

    // A double-click there shows the whole plan again.
    xdotool ("click --repeat 2 --delay 80 1");
    runMessages (500);
    EXPECT_FALSE (zoomSaved()) << "a double-click on the labels did not return: " << savedText (*plugin);
    const auto after = capture ("label-gestures-3-whole");
    std::cout << "screenshots: " << shot.file.getFullPathName() << ", " << after.file.getFullPathName() << std::endl;
}

//==============================================================================
// Weighting and range picked from the view menu with real pointer input, tones at 110 Hz and
// 1108.73 Hz (bands 10 and 20 of the 1/3-octave plan). The graph draws a level L at
// (offset + 10 − L) · (H − 1) / (range + 10) pixels from its top: the bars' levels, read from the
// picture before any pick (Z, 70 dB), give each bar's height after every pick. A weighting,
// worked out from its pole frequencies and 0 dB at 1 kHz, is −17.85 dB at 110 Hz and +0.29 dB at
// 1108.73 Hz. The scale's texts stand at the offset and every text step below it: 20 dB at 70,
// 30 dB at 120 and 10 dB at 30. The host's saved state holds each choice.
TEST_F (Window, WeightingAndRangeFromTheViewMenuRedrawTheBarsAndTheScale)
{
    constexpr int bandsPerOctave = 3, defaultRangeDb = 70;
    constexpr float amplitude = 0.5f;
    const int toneBands[] = { 10, 20 };
    const double aWeightingDb[] = { -17.85, 0.29 };

    struct Step
    {
        int row, subItem; ///< the pick; none for the first picture
        bool aWeighted;
        int rangeDb, textStepDb;
        const char* shotName;
    };

    const Step steps[] = {
        { -1, -1, false, 70, 20, "weighting-range-1-plain" },
        { weightingRow, 1, true, 70, 20, "weighting-range-2-a-weighted" },
        { rangeRow, 4, true, 120, 30, "weighting-range-3-range-120" },
        { rangeRow, 0, true, 30, 10, "weighting-range-4-range-30" },
    };

    setParameter ("Show Settings", 0.0f);
    setParameter ("Show Logo", 0.0f);
    startTones ({ bandFrequency (bandsPerOctave, toneBands[0], 16), bandFrequency (bandsPerOctave, toneBands[1], 16) }, amplitude);
    openEditor();
    ASSERT_FALSE (HasFatalFailure());

    const auto heights = [&] (const Screenshot& shot) {
        std::vector<int> h;

        for (auto band : toneBands)
            h.push_back (shot.barHeightOfBand (band));

        return h;
    };

    const auto graphHeight = graphArea.getHeight();
    const auto pixelsPerDb = [&] (int rangeDb) { return (graphHeight - 1) / (rangeDb + 10.0); };
    std::vector<double> levels;

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.shotName);

        if (step.row >= 0)
        {
            pickFromViewMenu (step.row, step.subItem, juce::String (step.shotName) + "-menu");
            ASSERT_FALSE (HasFatalFailure());
        }

        pointAway();
        const auto shot = captureWhenSteady (step.shotName, heights, step.row >= 0 ? 0 : 1500);
        ASSERT_TRUE (shot.image.isValid());
        const auto h = heights (shot);

        // The bars' levels on the scale, from the first picture, where they show the tones.
        if (levels.empty())
            for (auto height : h)
            {
                EXPECT_NEAR (height, expectedBarHeight (toneLevelDb (amplitude, bandsPerOctave), 0), 9.0) << "see " << shot.file.getFullPathName();
                levels.push_back (10.0 - (graphHeight - height) / pixelsPerDb (defaultRangeDb));
            }

        for (size_t t = 0; t < h.size(); ++t)
        {
            const auto drawnDb = levels[t] + (step.aWeighted ? aWeightingDb[t] : 0.0);
            const auto expected = graphHeight - (10.0 - drawnDb) * pixelsPerDb (step.rangeDb);
            std::cout << "band " << toneBands[t] << ": " << h[t] << " px, expected " << expected << std::endl;
            EXPECT_NEAR (h[t], expected, 3.0) << "band " << toneBands[t] << "; see " << shot.file.getFullPathName();
        }

        // The scale's texts: where the rows of text lie beside the scale marks.
        std::vector<double> expectedTexts { std::floor (pixelsPerDb (step.rangeDb) * 10.0 - 10.0) + 10.0 };

        for (int dB = step.textStepDb; dB < step.rangeDb; dB += step.textStepDb)
            expectedTexts.push_back (std::floor ((dB + 10.0) * pixelsPerDb (step.rangeDb) - 11.0) + 10.0);

        const auto texts = shot.levelScaleTextRows();
        juce::String found;

        for (auto y : texts)
            found << y << " ";

        std::cout << "scale texts at graph rows " << found << std::endl;
        ASSERT_EQ (texts.size(), expectedTexts.size()) << "scale texts at rows " << found << "; see " << shot.file.getFullPathName();

        for (size_t k = 0; k < texts.size(); ++k)
            EXPECT_NEAR (texts[k], expectedTexts[k], 3.0) << "scale text " << k << "; see " << shot.file.getFullPathName();

        const auto saved = savedText (*plugin);
        EXPECT_EQ (saved.contains (R"( weighting="A")"), step.aWeighted) << saved;
        EXPECT_EQ (saved.contains (" range=\"" + juce::String (step.rangeDb) + "\""), step.rangeDb != defaultRangeDb) << saved;
    }
}
