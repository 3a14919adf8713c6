// Starts the built Standalone application the way a new user would (a fresh home folder, no
// settings) on an X display and checks screenshots of what it shows. The audio input is an ALSA
// device defined in the scratch home's ~/.asoundrc: ALSA's "file" plug-in reads its capture data
// from a named pipe that this program fills with a tone at the pace of real time, so no sound
// card and no sound server are needed. Window size and pointer are driven with xdotool.
//
// Usage: ostrel_standalone_tests [gtest options] STANDALONE_PROGRAM SCREENSHOT_DIR

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>
#include "tests/support/CommandLineTools.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace
{
juce::File program;
juce::File screenshotDir;

// The editor's default size and its graph inside a 4-pixel margin.
constexpr int editorWidth = 960;
constexpr int editorHeight = 360;
constexpr int graphMargin = 4;

// The editor's smallest size in the Standalone application (OstrelAudioProcessorEditor).
constexpr int minimumEditorWidth = 400;
constexpr int minimumEditorHeight = 280;

// The input: a sine at half scale on both channels, 5% above the 880 Hz band's centre. Whether
// the application runs the device at 44.1 or 48 kHz (the tone then reads at 849 or 924 Hz), it
// lies nearest that band, which is band 19 of the 33 bands of the default 1/3-octave plan.
constexpr double toneFrequency = 924.0;
constexpr double feederRate = 48000.0;
constexpr float toneAmplitude = 0.5f;
constexpr int toneBand = 19;
constexpr int numBands = 33;

/** The application runs in a process of its own: this program has no windows to keep alive
    while a tool runs, and just waits. */
bool runTool (const juce::StringArray& command, juce::String& output, int timeLimitMs = 15000)
{
    return runCommandLineTool (command, output, timeLimitMs, {});
}

juce::String xdotool (const juce::String& arguments)
{
    return runXdotool (arguments, {}).trim();
}

//==============================================================================
/** Writes a sine, 16-bit stereo, into a named pipe at the pace of real time from a thread of its
    own. Each write is one page (1024 frames), which a pipe delivers whole, so the reader never
    sees a frame cut in two. Opens the pipe again whenever its reader goes away. */
class PipeFeeder
{
public:
    explicit PipeFeeder (const juce::File& pipeToFill)
        : pipe (pipeToFill)
    {
        // One second holds a whole number of periods, so the loop joins without a click.
        const auto frames = (int) feederRate;
        loop.resize ((size_t) frames * 2);

        for (int i = 0; i < frames; ++i)
        {
            const auto value = (int16_t) std::lround (toneAmplitude * 32767.0 * std::sin (2.0 * juce::MathConstants<double>::pi * toneFrequency * i / feederRate));
            loop[(size_t) i * 2] = loop[(size_t) i * 2 + 1] = value;
        }

        thread = std::thread ([this] { run(); });
    }

    ~PipeFeeder()
    {
        stop = true;
        thread.join();
    }

private:
    void run()
    {
        constexpr int chunkFrames = 1024;
        std::vector<int16_t> chunk ((size_t) chunkFrames * 2);
        const auto frames = loop.size() / 2;

        while (! stop)
        {
            // Non-blocking, so that stopping never waits for a reader.
            const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (fd < 0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                continue;
            }

            const auto start = std::chrono::steady_clock::now();
            size_t written = 0;

            while (! stop)
            {
                for (size_t i = 0; i < (size_t) chunkFrames; ++i)
                {
                    const auto frame = (written + i) % frames;
                    chunk[i * 2] = loop[frame * 2];
                    chunk[i * 2 + 1] = loop[frame * 2 + 1];
                }

                const auto result = ::write (fd, chunk.data(), chunk.size() * sizeof (int16_t));

                if (result < 0 && errno == EAGAIN)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
                    continue;
                }

                if (result < 0)
                    break; // the reader has gone: wait for the next one

                written += (size_t) chunkFrames;
                std::this_thread::sleep_until (start + std::chrono::microseconds ((long long) (written * 1.0e6 / feederRate)));
            }

            ::close (fd);
        }
    }

    const juce::File pipe;
    std::vector<int16_t> loop;
    std::atomic<bool> stop { false };
    std::thread thread;
};

//==============================================================================
/** One screenshot of the screen, read in the coordinates of the application's window. */
struct Screenshot
{
    juce::Image image;
    juce::File file;
    juce::Rectangle<int> window;

    juce::Colour at (int x, int y) const { return image.getPixelAt (window.getX() + x, window.getY() + y); }

    /** Lit by a bar: brighter than the near-black background and not white (text, ticks). */
    static bool barPixel (juce::Colour c)
    {
        const auto brightest = std::max ({ c.getRed(), c.getGreen(), c.getBlue() });
        return brightest >= 17 && std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) < 200;
    }

    static bool white (juce::Colour c) { return std::min ({ c.getRed(), c.getGreen(), c.getBlue() }) >= 200; }

    /** The framework's feedback banner: light goldenrod yellow (250, 250, 210) and its darker edge. */
    static bool bannerYellow (juce::Colour c) { return c.getRed() > 150 && c.getGreen() > 150 && c.getBlue() < c.getRed() - 25; }

    int count (juce::Rectangle<int> area, bool (*test) (juce::Colour)) const
    {
        int n = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += test (at (x, y)) ? 1 : 0;

        return n;
    }
};

/** Frame of the application's window around the editor: left, right and bottom border, and the
    top (border and title bar). */
struct Frame
{
    int side = 0;
    int top = 0;

    /** The frame of a window that shows the editor at its default size. */
    static Frame aroundDefaultEditor (juce::Rectangle<int> window)
    {
        const int side = (window.getWidth() - editorWidth) / 2;
        return { side, window.getHeight() - editorHeight - side };
    }

    juce::Rectangle<int> editorIn (juce::Rectangle<int> window) const
    {
        return { side, top, window.getWidth() - 2 * side, window.getHeight() - top - side };
    }
};

} // namespace

//==============================================================================
/** A scratch home folder holding the ALSA set-up, and the application started in it. */
class Standalone : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! hasDisplay())
            GTEST_SKIP() << "no X display (DISPLAY is not set)";

        ASSERT_TRUE (program.existsAsFile()) << "no Standalone program at '" << program.getFullPathName() << "'";
        ASSERT_TRUE (home.createDirectory());
        screenshotDir.createDirectory();
    }

    void TearDown() override
    {
        quitByForce();
        feeder.reset();
        home.deleteRecursively();
    }

    /** Makes ALSA's default capture device read the tone from a pipe, and starts the tone. */
    void provideToneInput()
    {
        const auto pipe = home.getChildFile ("input.pipe");
        ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

        // "plug" converts the application's sample format to the pipe's 16 bits; the "null"
        // device under the file plug-in accepts any rate, so the frame counts stay as asked.
        ASSERT_TRUE (home.getChildFile (".asoundrc").replaceWithText (
            "pcm.tone {\n"
            "    type file\n"
            "    slave.pcm null\n"
            "    file \"/dev/null\"\n"
            "    infile \"" + pipe.getFullPathName() + "\"\n"
            "    format raw\n"
            "}\n"
            "pcm.!default {\n"
            "    type plug\n"
            "    slave { pcm \"tone\"; format S16_LE; channels 2 }\n"
            "}\n"));

        feeder = std::make_unique<PipeFeeder> (pipe);
    }

    /** Starts the application with the scratch home and waits for its window. */
    void start()
    {
        ASSERT_FALSE (app.isRunning());
        ASSERT_TRUE (app.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), program.getFullPathName() }, 0));

        juce::String output;
        ASSERT_TRUE (runTool ({ "xdotool", "search", "--sync", "--onlyvisible", "--name", "^Ostrel$" }, output, 30000)) << output;
        windowId = juce::StringArray::fromLines (output.trim())[0];

        // Away from the window, so that the graph draws no read-out.
        xdotool ("mousemove 1279 799");
    }

    /** The window's place and size on the screen, as X reports them. */
    juce::Rectangle<int> windowBounds()
    {
        const auto bounds = windowGeometry (windowId, {});
        EXPECT_FALSE (bounds.isEmpty()) << "no geometry for the application's window " << windowId;
        return bounds;
    }

    Screenshot capture (const juce::String& name)
    {
        Screenshot shot;
        shot.file = screenshotDir.getChildFile (name + ".png");
        shot.window = windowBounds();
        shot.image = takeScreenshot (shot.file, {});
        return shot;
    }

    /** Takes screenshots every 300 ms until `done` holds for one (the window has been mapped,
        rendered and, where asked, the levels have settled), at most for timeLimitMs; returns the
        last one, which stays in the screenshot folder under the given name. */
    Screenshot captureUntil (const juce::String& name, const std::function<bool (const Screenshot&)>& done, int timeLimitMs = 30000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;

        for (;;)
        {
            auto shot = capture (name);

            if (! shot.image.isValid() || done (shot) || juce::Time::getMillisecondCounter() > deadline)
                return shot;

            juce::Thread::sleep (300);
        }
    }

    /** The window's bounds once they have stayed the same for 300 ms (at most 10 s). */
    juce::Rectangle<int> settledWindowBounds()
    {
        auto previous = windowBounds();

        for (int tries = 0; tries < 33; ++tries)
        {
            juce::Thread::sleep (300);
            const auto current = windowBounds();

            if (current == previous)
                return current;

            previous = current;
        }

        return previous;
    }

    /** Drags the editor's corner resizer so that its bottom-right corner goes to the given point
        of the window. */
    void dragCornerTo (const Frame& frame, juce::Point<int> target)
    {
        // The resizer is grabbed a little inside the corner, and that point is moved as far.
        const juce::Point<int> grip { 3, 3 };
        const auto window = windowBounds();
        const auto corner = window.getPosition() + frame.editorIn (window).getBottomRight() - grip;
        const auto to = window.getPosition() + target - grip;
        xdotool ("mousemove " + juce::String (corner.x) + " " + juce::String (corner.y));
        xdotool ("mousedown 1");

        // In steps, as a hand moves, so that the resizer follows every one.
        for (int step = 1; step <= 10; ++step)
        {
            const auto p = corner + (to - corner) * step / 10;
            xdotool ("mousemove " + juce::String (p.x) + " " + juce::String (p.y));
        }

        xdotool ("mouseup 1");
        xdotool ("mousemove 1279 799");
    }

    /** Clicks the title bar's close button, as a user ends the application, and waits for it to
        exit; returns its exit code (-1 when it does not exit). */
    int quitByCloseButton()
    {
        const auto window = windowBounds();
        xdotool ("mousemove " + juce::String (window.getRight() - 21) + " " + juce::String (window.getY() + 17));
        xdotool ("click 1");

        if (! app.waitForProcessToFinish (10000))
            return -1;

        return (int) app.getExitCode();
    }

    /** Ends the application if it still runs, and waits until its window has left the screen,
        so that the next start cannot find it. */
    void quitByForce()
    {
        if (app.isRunning())
            app.kill();

        app.waitForProcessToFinish (5000);

        for (int tries = 0; tries < 50; ++tries)
        {
            juce::String output;

            if (! runTool ({ "xdotool", "search", "--onlyvisible", "--name", "^Ostrel$" }, output))
                return;

            juce::Thread::sleep (100);
        }
    }

    juce::File settingsFile() const { return home.getChildFile (".config/Ostrel.settings"); }

    juce::File home { juce::File::createTempFile ("ostrel-standalone-home") };
    std::unique_ptr<PipeFeeder> feeder;
    juce::ChildProcess app;
    juce::String windowId;
};

//==============================================================================
// A first start with a tone on the default input: without anything being clicked the window
// shows no feedback banner, the bar of the tone's band stands at the tone's level and far bands
// stay low.
TEST_F (Standalone, AnalysesItsInputFromTheFirstStart)
{
    provideToneInput();
    start();

    // The first window holds the editor at its default size; the frame is what is left around it.
    const auto window = settledWindowBounds();
    const auto frame = Frame::aroundDefaultEditor (window);
    std::cout << "window " << window.toString() << ", frame side " << frame.side << " top " << frame.top << std::endl;
    ASSERT_GE (frame.side, 0);
    ASSERT_GT (frame.top, frame.side) << "no title bar above the editor";
    EXPECT_LT (frame.top, 60) << "something stands between the title bar and the editor (a banner?)";

    // Bar heights measured in the middle of each band's bar, from the row above the labels up.
    const auto graph = frame.editorIn (window).reduced (graphMargin);
    const auto pitch = (float) graph.getWidth() / (float) numBands;
    const auto measureRow = graph.getBottom() - 24;

    auto barHeights = [&] (const Screenshot& shot) {
        std::vector<int> heights;

        for (int band = 0; band < numBands; ++band)
        {
            const auto x = graph.getX() + (int) ((band + 0.4f) * pitch);
            int top = measureRow;

            while (top > graph.getY() && Screenshot::barPixel (shot.at (x, top - 1)))
                --top;

            heights.push_back (Screenshot::barPixel (shot.at (x, measureRow)) ? graph.getBottom() - top : 0);
        }

        return heights;
    };

    // Until the tone's bar has stood at the same height (within 2 pixels) in two screenshots.
    std::vector<int> heights;
    const auto shot = captureUntil ("standalone-1-first-start", [&] (const Screenshot& next) {
        const auto previous = std::exchange (heights, barHeights (next));
        return ! previous.empty() && heights[(size_t) toneBand] > 0
               && std::abs (heights[(size_t) toneBand] - previous[(size_t) toneBand]) <= 2;
    });
    ASSERT_TRUE (shot.image.isValid());
    std::cout << "screenshot " << shot.file.getFullPathName() << std::endl;

    EXPECT_EQ (shot.count ({ 0, 0, window.getWidth(), window.getHeight() }, Screenshot::bannerYellow), 0)
        << "the feedback banner's yellow is on screen; see " << shot.file.getFullPathName();

    const auto tallest = (int) (std::max_element (heights.begin(), heights.end()) - heights.begin());
    std::cout << "bar heights:";
    for (auto h : heights)
        std::cout << " " << h;
    std::cout << std::endl;

    EXPECT_EQ (tallest, toneBand) << "see " << shot.file.getFullPathName();

    // A sine of amplitude A reads 20 log10 (A / sqrt 2 * sqrt 3) dB in its band (-4.3 dB here;
    // at most 1 dB less 5% off the centre); the scale spans 80 dB from +10 dB at the top.
    const auto levelDb = 20.0 * std::log10 (toneAmplitude / std::sqrt (2.0) * std::sqrt (3.0));
    const auto expectedHeight = graph.getHeight() - (10.0 - levelDb) * (graph.getHeight() - 1) / 80.0;
    const auto pixelsPerDb = (graph.getHeight() - 1) / 80.0;
    EXPECT_NEAR (heights[(size_t) toneBand], expectedHeight, 2.0 * pixelsPerDb) << "see " << shot.file.getFullPathName();

    // Four octaves below and above the tone the band-pass skirts leave it more than 20 dB down.
    for (const auto far : { toneBand - 12, toneBand + 12 })
        EXPECT_LT (heights[(size_t) far], heights[(size_t) toneBand] - 20.0 * pixelsPerDb) << "band " << far;
}

// With no audio device at all (no sound card in the scratch home's ALSA and no tone), the window
// still opens without a banner and shows the frequency axis of the default plan, no bars.
TEST_F (Standalone, WithoutAnyInputDeviceShowsTheAxis)
{
    ASSERT_TRUE (home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type hw card 99 }\n"));
    start();

    const auto window = settledWindowBounds();
    const auto frame = Frame::aroundDefaultEditor (window);
    const auto graph = frame.editorIn (window).reduced (graphMargin);

    // The labels and ticks along the bottom, left of the settings panel's column.
    const juce::Rectangle<int> labelRows { graph.getX() + 60, graph.getBottom() - 14, graph.getWidth() - 200, 14 };
    const auto shot = captureUntil ("standalone-2-no-device", [&] (const Screenshot& next) { return next.count (labelRows, Screenshot::white) > 200; });
    ASSERT_TRUE (shot.image.isValid());

    EXPECT_EQ (shot.count ({ 0, 0, window.getWidth(), window.getHeight() }, Screenshot::bannerYellow), 0)
        << "see " << shot.file.getFullPathName();

    const auto labelPixels = shot.count (labelRows, Screenshot::white);
    std::cout << labelPixels << " white pixels in the label rows; screenshot " << shot.file.getFullPathName() << std::endl;
    EXPECT_GT (labelPixels, 200) << "no frequency labels; see " << shot.file.getFullPathName();

    // No bars: the graph between the level scale and the settings panel stays background.
    const juce::Rectangle<int> barArea { graph.getX() + 60, graph.getY() + 100, graph.getWidth() - 200, graph.getHeight() - 130 };
    EXPECT_EQ (shot.count (barArea, Screenshot::barPixel), 0) << "see " << shot.file.getFullPathName();
}

// The window cannot be dragged smaller than the editor's minimum; the size the user leaves it
// at comes back at the next start, after the application was closed with its close button.
TEST_F (Standalone, KeepsItsMinimumSizeAndRemembersItsSize)
{
    start();

    const auto first = settledWindowBounds();
    const auto frame = Frame::aroundDefaultEditor (first);
    ASSERT_GE (frame.side, 0);
    ASSERT_GT (frame.top, frame.side) << "no title bar above the editor";

    dragCornerTo (frame, { 40, 40 });
    settledWindowBounds();
    const auto smallest = capture ("standalone-3-smallest");
    std::cout << "dragged to the smallest: window " << smallest.window.toString() << "; screenshot " << smallest.file.getFullPathName() << std::endl;
    EXPECT_EQ (frame.editorIn (smallest.window).getWidth(), minimumEditorWidth);
    EXPECT_EQ (frame.editorIn (smallest.window).getHeight(), minimumEditorHeight);

    const juce::Point<int> chosen { frame.side + 720, frame.top + 300 };
    dragCornerTo (frame, chosen);
    const auto resized = settledWindowBounds();
    ASSERT_EQ (frame.editorIn (resized).getBottomRight(), chosen) << resized.toString();

    EXPECT_EQ (quitByCloseButton(), 0);
    ASSERT_TRUE (settingsFile().existsAsFile());

    start();
    settledWindowBounds();
    const auto reopened = capture ("standalone-4-reopened");
    std::cout << "reopened: window " << reopened.window.toString() << "; screenshot " << reopened.file.getFullPathName() << std::endl;
    EXPECT_EQ (reopened.window.getWidth(), resized.getWidth());
    EXPECT_EQ (reopened.window.getHeight(), resized.getHeight());
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The program to start and the folder for screenshots (test discovery runs without them).
    if (argc >= 2)
        program = juce::File (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    screenshotDir = argc >= 3 ? juce::File (argv[2]) : juce::File::getCurrentWorkingDirectory().getChildFile ("standalone-screenshots");

    // A feeder writing to a pipe whose reader has gone gets an error, not a signal.
    std::signal (SIGPIPE, SIG_IGN);

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
