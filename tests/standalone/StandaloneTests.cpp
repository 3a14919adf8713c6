// Starts the built Standalone application the way a new user would (a fresh home folder, no
// settings) on an X display and checks screenshots of what it shows. The audio input is an ALSA
// device defined in the scratch home's ~/.asoundrc: ALSA's "file" plug-in reads its capture data
// from a named pipe that this program fills with a tone at the pace of real time, so no sound
// card and no sound server are needed. For JACK, the test starts a JACK server of its own (jackd
// with its dummy driver, under a private name) and plays the tone from a JACK client of its own.
// Window size and pointer are driven with xdotool.
//
// The command-line answers (--help, --version, no display) are checked without a display.
//
// Usage: ostrel_standalone_tests [gtest options] STANDALONE_PROGRAM SCREENSHOT_DIR

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>
#include "tests/support/CommandLineTools.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

// The line that says no input is open (NoInputHint): its bottom 50 pixels above the editor's
// bottom, 60 pixels in from its sides, 20 pixels high.
constexpr int hintBottomGap = 50;
constexpr int hintSideGap = 60;
constexpr int hintHeight = 20;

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
/** A JACK server of its own: jackd with its dummy driver (no sound card) under a private name,
    so that no server of the machine's user is touched. Its messages go to a log file. Ended
    with SIGTERM, on which jackd cleans up after itself. */
class JackServer
{
public:
    JackServer (const juce::String& name, const juce::File& logFile)
    {
        const juce::StringArray arguments { "jackd", "--no-realtime", "--name", name, "-d", "dummy", "-r", "48000", "-p", "256" };
        std::vector<char*> argv;

        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.toRawUTF8()));

        argv.push_back (nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init (&files);
        posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, logFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&files, STDOUT_FILENO, STDERR_FILENO);

        if (posix_spawnp (&pid, "jackd", &files, nullptr, argv.data(), environ) != 0)
            pid = 0;

        posix_spawn_file_actions_destroy (&files);
    }

    ~JackServer()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

private:
    pid_t pid = 0;
};

/** A JACK client that plays the test tone, at the server's rate, on two output ports. */
class JackTone
{
public:
    static constexpr const char* name = "ostrel-test-tone";

    /** Connects to the named server; isConnected() says whether it could. */
    explicit JackTone (const juce::String& server)
    {
        jack_status_t status {};
        client = jack_client_open (name, (jack_options_t) (JackNoStartServer | JackServerName), &status, server.toRawUTF8());

        if (client == nullptr)
            return;

        phaseStep = 2.0 * juce::MathConstants<double>::pi * toneFrequency / jack_get_sample_rate (client);

        for (size_t i = 0; i < ports.size(); ++i)
            ports[i] = jack_port_register (client, ("out_" + juce::String (i + 1)).toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);

        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~JackTone()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isConnected() const { return client != nullptr; }

    /** True when the server has a port of that full name ("client:port"). */
    bool hasPort (const juce::String& port) const { return jack_port_by_name (client, port.toRawUTF8()) != nullptr; }

    /** Connects output port `index` (1 or 2) to the port of that full name. */
    bool connect (int index, const juce::String& destination)
    {
        return jack_connect (client, (juce::String (name) + ":out_" + juce::String (index)).toRawUTF8(), destination.toRawUTF8()) == 0;
    }

private:
    static int process (jack_nframes_t numFrames, void* self)
    {
        auto& tone = *static_cast<JackTone*> (self);
        auto* left = static_cast<float*> (jack_port_get_buffer (tone.ports[0], numFrames));
        auto* right = static_cast<float*> (jack_port_get_buffer (tone.ports[1], numFrames));

        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            left[i] = right[i] = toneAmplitude * (float) std::sin (tone.phase);
            tone.phase = std::fmod (tone.phase + tone.phaseStep, 2.0 * juce::MathConstants<double>::pi);
        }

        return 0;
    }

    jack_client_t* client = nullptr;
    std::array<jack_port_t*, 2> ports {};
    double phase = 0.0, phaseStep = 0.0;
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

    /** Where the line that says no input is open lies. */
    juce::Rectangle<int> hintIn (juce::Rectangle<int> window) const
    {
        return editorIn (window).reduced (hintSideGap, 0).withTrimmedBottom (hintBottomGap).removeFromBottom (hintHeight);
    }
};

/** Heights of the bars of the default plan's bands in a screenshot, measured in the middle of
    each band's bar from the row above the labels up; 0 where a band shows no bar. */
std::vector<int> barHeights (const Screenshot& shot, juce::Rectangle<int> graph)
{
    const auto pitch = (float) graph.getWidth() / (float) numBands;
    const auto measureRow = graph.getBottom() - 24;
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
}

/** The bars show the tone alone: its band's bar is the tallest and stands at the tone's level,
    and bands four octaves away stay more than 20 dB lower. */
void expectToneAlone (const std::vector<int>& heights, juce::Rectangle<int> graph, const juce::File& shot)
{
    std::cout << "bar heights:";
    for (auto h : heights)
        std::cout << " " << h;
    std::cout << std::endl;

    const auto tallest = (int) (std::max_element (heights.begin(), heights.end()) - heights.begin());
    EXPECT_EQ (tallest, toneBand) << "see " << shot.getFullPathName();

    // A sine of amplitude A reads 20 log10 (A / sqrt 2 * sqrt 3) dB in its band (-4.3 dB here;
    // at most 1 dB less 5% off the centre); the scale spans 80 dB from +10 dB at the top.
    const auto levelDb = 20.0 * std::log10 (toneAmplitude / std::sqrt (2.0) * std::sqrt (3.0));
    const auto expectedHeight = graph.getHeight() - (10.0 - levelDb) * (graph.getHeight() - 1) / 80.0;
    const auto pixelsPerDb = (graph.getHeight() - 1) / 80.0;
    EXPECT_NEAR (heights[(size_t) toneBand], expectedHeight, 2.0 * pixelsPerDb) << "see " << shot.getFullPathName();

    // Four octaves below and above the tone the band-pass skirts leave it more than 20 dB down.
    for (const auto far : { toneBand - 12, toneBand + 12 })
        EXPECT_LT (heights[(size_t) far], heights[(size_t) toneBand] - 20.0 * pixelsPerDb) << "band " << far;
}

/** The number of text lines in a column of a screenshot: runs of rows holding white pixels,
    runs less than 4 rows apart counted as one. */
int textLines (const juce::Image& image, juce::Rectangle<int> column)
{
    int lines = 0, lastTextRow = -100;

    for (int y = column.getY(); y < column.getBottom(); ++y)
    {
        bool text = false;

        for (int x = column.getX(); x < column.getRight() && ! text; ++x)
            text = Screenshot::white (image.getPixelAt (x, y));

        if (text)
        {
            lines += y - lastTextRow >= 4 ? 1 : 0;
            lastTextRow = y;
        }
    }

    return lines;
}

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

        if (lockedFolder != juce::File())
        {
            juce::String output;
            EXPECT_TRUE (runTool ({ "chattr", "-i", lockedFolder.getFullPathName() }, output)) << output;
        }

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

    /** Gives ALSA no device at all: its default is a sound card that does not exist. */
    void provideNoInput()
    {
        ASSERT_TRUE (home.getChildFile (".asoundrc").replaceWithText ("pcm.!default { type hw card 99 }\n"));
    }

    /** Starts the application with the scratch home and waits for its window. It looks for
        JACK devices on this test's own JACK server (none unless the test starts it).
        @param streamFlags  juce::ChildProcess's flags: what of its output to keep for
                            app.readAllProcessOutput() */
    void start (int streamFlags = 0)
    {
        ASSERT_FALSE (app.isRunning());
        ASSERT_TRUE (app.start (juce::StringArray { "env", "HOME=" + home.getFullPathName(), "JACK_DEFAULT_SERVER=" + jackServerName,
                                                    program.getFullPathName() },
                                streamFlags));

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
        // Under load a click on the title bar is now and then lost; the button is then clicked
        // once more, a pixel aside. An application still running after that is ended by force,
        // so that reading its output cannot wait for ever, and the quit counts as failed.
        const auto window = windowBounds();

        for (int attempt = 0; attempt < 2; ++attempt)
        {
            xdotool ("mousemove " + juce::String (window.getRight() - 21 - attempt) + " " + juce::String (window.getY() + 17));
            xdotool ("click 1");

            if (app.waitForProcessToFinish (10000))
                return (int) app.getExitCode();

            std::cout << "the application still runs 10 s after a click on its close button" << std::endl;
        }

        quitByForce();
        return -1;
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

    /** Screenshots until the tone's bar has stood at the same height (within 2 pixels) in two
        of them; returns the last, and the bar heights measured in it. */
    Screenshot captureSettledBars (const juce::String& name, juce::Rectangle<int> graph, std::vector<int>& heights)
    {
        heights.clear();
        auto shot = captureUntil (name, [&] (const Screenshot& next) {
            const auto previous = std::exchange (heights, barHeights (next, graph));
            return ! previous.empty() && heights[(size_t) toneBand] > 0
                   && std::abs (heights[(size_t) toneBand] - previous[(size_t) toneBand]) <= 2;
        });
        std::cout << "screenshot " << shot.file.getFullPathName() << std::endl;
        return shot;
    }

    /** Opens Options > Audio Settings... with the pointer, as a user does; returns the dialog's
        place on the screen, empty when it did not open. */
    juce::Rectangle<int> openAudioSettings()
    {
        // The Options button at the title bar's left end; its menu's first item. Under load a
        // click on the button or the menu is now and then lost; the pick is then made again,
        // from the menu if it is still open.
        const auto window = windowBounds();

        for (int attempt = 0; attempt < 3; ++attempt)
        {
            auto menu = visibleWindows ("^menu$", {}).isEmpty() ? juce::Rectangle<int>() : waitForWindow ("^menu$");

            if (menu.isEmpty())
            {
                xdotool ("mousemove " + juce::String (window.getX() + 38) + " " + juce::String (window.getY() + 12));
                xdotool ("click 1");
                menu = waitForWindow ("^menu$");
            }

            if (menu.isEmpty())
                continue;

            xdotool ("mousemove " + juce::String (menu.getCentreX() + 3 * attempt) + " " + juce::String (menu.getY() + 10));
            xdotool ("click 1");

            if (const auto dialog = waitForWindow ("^Audio Settings$"); ! dialog.isEmpty())
                return dialog;

            std::cout << "Options > Audio Settings... opened no dialog; trying again" << std::endl;
        }

        return {};
    }

    /** The place of the newest visible window of that name once there is one (at most 5 s). */
    juce::Rectangle<int> waitForWindow (const juce::String& namePattern)
    {
        for (int tries = 0; tries < 50; ++tries)
        {
            if (const auto windows = visibleWindows (namePattern, {}); ! windows.isEmpty())
            {
                // A menu takes no click in its first moments, so a click that opened it cannot
                // pick an item as well.
                juce::Thread::sleep (500);
                return windowGeometry (windows.strings.getLast(), {});
            }

            juce::Thread::sleep (100);
        }

        return {};
    }

    juce::File settingsFile() const { return home.getChildFile (".config/Ostrel.settings"); }

    const juce::String jackServerName { "ostrel-test-" + juce::String (::getpid()) };
    juce::File lockedFolder; // made unchangeable by a test; changeable again at the end
    juce::File home { juce::File::createTempFile ("ostrel-standalone-home") };
    std::unique_ptr<PipeFeeder> feeder;
    juce::ChildProcess app;
    juce::String windowId;
};

//==============================================================================
// A first start with a tone on the default input: without anything being clicked the window
// shows no feedback banner and no line saying there is no input, the bar of the tone's band
// stands at the tone's level and far bands stay low.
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

    const auto graph = frame.editorIn (window).reduced (graphMargin);
    std::vector<int> heights;
    const auto shot = captureSettledBars ("standalone-1-first-start", graph, heights);
    ASSERT_TRUE (shot.image.isValid());

    EXPECT_EQ (shot.count ({ 0, 0, window.getWidth(), window.getHeight() }, Screenshot::bannerYellow), 0)
        << "the feedback banner's yellow is on screen; see " << shot.file.getFullPathName();

    // With an input open, nothing says there is none: no text where that line would be.
    EXPECT_EQ (shot.count (frame.hintIn (window), Screenshot::white), 0) << "see " << shot.file.getFullPathName();

    expectToneAlone (heights, graph, shot.file);
}

// With no audio device at all (no sound card in the scratch home's ALSA and no tone), the window
// still opens without a banner, shows the frequency axis of the default plan and no bars, and
// says in one line over the graph that no input is open.
TEST_F (Standalone, WithoutAnyInputDeviceShowsTheAxisAndSaysSo)
{
    provideNoInput();
    start();

    const auto window = settledWindowBounds();
    const auto frame = Frame::aroundDefaultEditor (window);
    const auto graph = frame.editorIn (window).reduced (graphMargin);
    const auto hint = frame.hintIn (window);

    // The labels and ticks along the bottom, left of the settings panel's column.
    const juce::Rectangle<int> labelRows { graph.getX() + 60, graph.getBottom() - 14, graph.getWidth() - 200, 14 };
    const auto shot = captureUntil ("standalone-2-no-device", [&] (const Screenshot& next) { return next.count (labelRows, Screenshot::white) > 200; });
    ASSERT_TRUE (shot.image.isValid());

    EXPECT_EQ (shot.count ({ 0, 0, window.getWidth(), window.getHeight() }, Screenshot::bannerYellow), 0)
        << "see " << shot.file.getFullPathName();

    const auto labelPixels = shot.count (labelRows, Screenshot::white);
    std::cout << labelPixels << " white pixels in the label rows; screenshot " << shot.file.getFullPathName() << std::endl;
    EXPECT_GT (labelPixels, 200) << "no frequency labels; see " << shot.file.getFullPathName();

    // One line of text, centred: white pixels in the line's place, at both sides of its centre.
    const auto hintPixels = shot.count (hint, Screenshot::white);
    std::cout << hintPixels << " white pixels where the no-input line lies" << std::endl;
    EXPECT_GT (shot.count (hint.withWidth (hint.getWidth() / 2), Screenshot::white), 100) << "see " << shot.file.getFullPathName();
    EXPECT_GT (shot.count (hint.withTrimmedLeft (hint.getWidth() / 2), Screenshot::white), 100) << "see " << shot.file.getFullPathName();
    EXPECT_EQ (textLines (shot.image, hint.translated (window.getX(), window.getY()).expanded (0, 8)), 1)
        << "see " << shot.file.getFullPathName();

    // No bars: the graph between the level scale and the settings panel, above that line,
    // stays background.
    const juce::Rectangle<int> barArea { graph.getX() + 60, graph.getY() + 100, graph.getWidth() - 200, hint.getY() - 4 - (graph.getY() + 100) };
    EXPECT_EQ (shot.count (barArea, Screenshot::barPixel), 0) << "see " << shot.file.getFullPathName();

    // Options > Reset to default state (the menu's last item) makes a new editor; the line
    // stays.
    xdotool ("mousemove " + juce::String (window.getX() + 38) + " " + juce::String (window.getY() + 12));
    xdotool ("click 1");
    const auto menu = waitForWindow ("^menu$");
    ASSERT_FALSE (menu.isEmpty()) << "the Options button opened no menu";
    xdotool ("mousemove " + juce::String (menu.getCentreX()) + " " + juce::String (menu.getBottom() - 10));
    xdotool ("click 1");
    xdotool ("mousemove 1279 799");
    const auto reset = captureUntil ("standalone-2-no-device-reset", [&] (const Screenshot& next) { return next.count (hint, Screenshot::white) > 200; }, 5000);
    EXPECT_GT (reset.count (hint, Screenshot::white), 200) << "see " << reset.file.getFullPathName();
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

// With a JACK server running, the audio settings offer JACK beside ALSA and nothing about MIDI.
// Chosen there with the pointer, the application becomes a JACK client with input ports, and a
// tone played into them shows at its level.
TEST_F (Standalone, OffersJackAndAnalysesWhatIsPlayedIntoIt)
{
    const JackServer server (jackServerName, home.getChildFile ("jackd.log"));

    // The server is up once a client can connect (at most 10 s); libjack's report of each
    // attempt before that is kept quiet.
    jack_set_error_function ([] (const char*) {});
    std::unique_ptr<JackTone> tone;

    for (int tries = 0; tries < 100 && tone == nullptr; ++tries)
    {
        tone = std::make_unique<JackTone> (jackServerName);

        if (! tone->isConnected())
        {
            tone.reset();
            juce::Thread::sleep (100);
        }
    }

    jack_set_error_function ([] (const char* message) { std::cerr << "jack: " << message << std::endl; });

    if (tone == nullptr)
        GTEST_SKIP() << "no JACK server could be started here (jackd with the dummy driver; install jackd2): "
                     << home.getChildFile ("jackd.log").loadFileAsString();

    // No ALSA device, so JACK is the only input there is.
    provideNoInput();
    start();
    const auto window = settledWindowBounds();
    const auto frame = Frame::aroundDefaultEditor (window);

    const auto dialog = openAudioSettings();
    ASSERT_FALSE (dialog.isEmpty()) << "Options > Audio Settings... opened no dialog";
    std::cout << "audio settings at " << dialog.toString() << "; screenshot " << capture ("standalone-5-audio-settings").file.getFullPathName() << std::endl;

    // The device type list at the top (the selector's right 60% from 35% of its width, 24
    // pixels high from 15 down), and in it the second type, after ALSA.
    xdotool ("mousemove " + juce::String (dialog.getX() + dialog.getWidth() * 65 / 100) + " " + juce::String (dialog.getY() + 27));
    xdotool ("click 1");
    const auto types = waitForWindow ("^menu$");
    ASSERT_FALSE (types.isEmpty()) << "no device type list: the settings offer one type only";
    std::cout << "device types listed; screenshot " << capture ("standalone-6-device-types").file.getFullPathName() << std::endl;
    xdotool ("mousemove " + juce::String (types.getCentreX()) + " " + juce::String (types.getY() + types.getHeight() * 3 / 4));
    xdotool ("click 1");

    // JACK opens its first capture client ("system") and the application's ports appear.
    for (int tries = 0; tries < 100 && ! tone->hasPort ("Ostrel:in_2"); ++tries)
        juce::Thread::sleep (100);

    ASSERT_TRUE (tone->hasPort ("Ostrel:in_1") && tone->hasPort ("Ostrel:in_2")) << "the application's JACK input ports did not appear";

    // The dialog, now showing JACK, labels five rows: device type, input, active input
    // channels, sample rate and buffer size; nothing about MIDI.
    // The dialog has grown to hold them. Until it has drawn the part it grew by, that part
    // shows what lies under it (the window's no-input line while JACK starts), so the rows are
    // counted again for a few seconds until the dialog is settled at five.
    juce::Thread::sleep (500);
    juce::Rectangle<int> jackDialog;
    Screenshot settings;
    int rows = 0;

    for (int tries = 0; tries < 10 && rows != 5; ++tries)
    {
        if (tries > 0)
            juce::Thread::sleep (300);

        jackDialog = waitForWindow ("^Audio Settings$");
        settings = capture ("standalone-7-jack-settings");
        const juce::Rectangle<int> labels { jackDialog.getX() + 8, jackDialog.getY(), jackDialog.getWidth() * 35 / 100 - 12, jackDialog.getHeight() };
        rows = textLines (settings.image, labels);
    }

    EXPECT_EQ (rows, 5) << "see " << settings.file.getFullPathName();

    xdotool ("key Escape");

    for (int tries = 0; tries < 50 && ! visibleWindows ("^Audio Settings$", {}).isEmpty(); ++tries)
        juce::Thread::sleep (100);

    ASSERT_TRUE (visibleWindows ("^Audio Settings$", {}).isEmpty()) << "the dialog did not close";
    xdotool ("mousemove 1279 799");

    // The tone, played into the application's input as a patch bay does it.
    ASSERT_TRUE (tone->connect (1, "Ostrel:in_1"));
    ASSERT_TRUE (tone->connect (2, "Ostrel:in_2"));

    const auto graph = frame.editorIn (window).reduced (graphMargin);
    std::vector<int> heights;
    const auto shot = captureSettledBars ("standalone-8-jack-tone", graph, heights);
    ASSERT_TRUE (shot.image.isValid());
    expectToneAlone (heights, graph, shot.file);

    // A JACK client quits as usual, and leaves the server as it found it.
    EXPECT_EQ (quitByCloseButton(), 0);
    EXPECT_FALSE (tone->hasPort ("Ostrel:in_1"));
}

namespace
{
juce::MemoryBlock utf8 (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

/** A settings file as the application writes it, with the given values ("name", "value"). */
juce::String settingsWith (std::initializer_list<std::pair<const char*, juce::String>> values)
{
    juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";

    for (const auto& [name, value] : values)
        text << "  <VALUE name=\"" << name << "\" val=\"" << value << "\"/>\n";

    text << "</PROPERTIES>\n";
    return text;
}

/** Replaces the file's content with exactly these bytes, none included. */
bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    juce::FileOutputStream stream (file);
    return stream.openedOk() && stream.setPosition (0) && stream.truncate().wasOk() && stream.write (bytes.getData(), bytes.getSize());
}

/** A saved analyser state in base64 as the settings keep it: magic, length, text, zero byte. */
juce::String storedState (const juce::String& xml)
{
    juce::MemoryOutputStream blob;
    blob.writeInt (0x21324356);
    blob.writeInt ((int) xml.getNumBytesAsUTF8());
    blob << xml;
    blob.writeByte (0);
    return blob.getMemoryBlock().toBase64Encoding();
}

/** A window width no default takes, so a window of it shows the file was used. */
constexpr int damagedWidth = 600;

/** The settings of a window damagedWidth wide, and the given stored analyser state. */
juce::MemoryBlock damagedSettings (const juce::String& storedAnalyserState)
{
    return utf8 (settingsWith ({ { "windowWidth", juce::String (damagedWidth) }, { "windowHeight", "330" }, { "filterState", storedAnalyserState } }));
}

/** The application's output, as lines. */
juce::StringArray outputLines (juce::ChildProcess& app)
{
    auto lines = juce::StringArray::fromLines (app.readAllProcessOutput().trimEnd());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

// A settings file the application cannot use does not stop it, crash it or get overwritten: it
// is renamed aside byte for byte, one line on standard error says so, and the application starts
// with the default settings and saves them as usual when it quits. An earlier kept file is never
// replaced.
TEST_F (Standalone, SetsADamagedSettingsFileAsideAndStartsWithDefaults)
{
    const auto whole = damagedSettings ({});
    juce::String deeplyNested = "<PROPERTIES>";

    for (int i = 0; i < 100000; ++i)
        deeplyNested << "<a>";

    struct Case
    {
        const char* what;
        juce::MemoryBlock content;
        bool earlierKeptFile = false;
    };

    const Case cases[] = {
        { "empty", {} },
        { "cut short", { whole.getData(), whole.getSize() / 2 } },
        { "not text", { "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16 } },
        { "another program's XML", utf8 (settingsWith ({}).replace ("PROPERTIES", "config")) },
        { "nested 100000 deep", utf8 (deeplyNested) },
        { "analyser state not base64", damagedSettings ("@@@@"), true },
        { "analyser state with a document type",
          damagedSettings (storedState ("<!DOCTYPE OstrelSettings [<!ENTITY t \"321\">]>"
                                        "<OstrelSettings><PARAM id=\"time\" value=\"&amp;t;\"/></OstrelSettings>")) },
    };

    const auto config = settingsFile().getParentDirectory();
    const auto firstKept = config.getChildFile ("Ostrel.settings.damaged");

    // One case at a time; a failed assertion ends only its case.
    const auto check = [&] (const Case& c) {
        config.deleteRecursively();
        ASSERT_TRUE (config.createDirectory());
        ASSERT_TRUE (writeBytes (settingsFile(), c.content));

        const juce::String earlier = "kept from an earlier start";

        if (c.earlierKeptFile)
            ASSERT_TRUE (firstKept.replaceWithText (earlier));

        start (juce::ChildProcess::wantStdErr);

        if (HasFatalFailure())
            return;

        const auto window = settledWindowBounds();
        EXPECT_NE (window.getWidth(), damagedWidth) << "the damaged file's window size was used";
        EXPECT_EQ (quitByCloseButton(), 0);

        const auto kept = c.earlierKeptFile ? config.getChildFile ("Ostrel.settings.damaged-2") : firstKept;
        const auto lines = outputLines (app);
        std::cout << lines.joinIntoString ("\n") << std::endl;
        ASSERT_EQ (lines.size(), 1) << "standard error: " << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].startsWith ("ostrel: ") && lines[0].contains (settingsFile().getFullPathName()) && lines[0].contains (kept.getFullPathName()))
            << lines[0];

        juce::MemoryBlock keptContent;
        ASSERT_TRUE (kept.loadFileAsData (keptContent)) << kept.getFullPathName();
        EXPECT_TRUE (keptContent == c.content) << "the kept file differs from the damaged one";

        if (c.earlierKeptFile)
            EXPECT_EQ (firstKept.loadFileAsString(), earlier) << "the earlier kept file was replaced";

        // Saved afresh at the quit: the size the window had.
        const auto saved = juce::parseXML (settingsFile());
        ASSERT_NE (saved, nullptr) << "no readable settings saved";
        EXPECT_TRUE (saved->hasTagName ("PROPERTIES"));
        const auto* width = saved->getChildByAttribute ("name", "windowWidth");
        ASSERT_NE (width, nullptr);
        EXPECT_EQ (width->getIntAttribute ("val"), window.getWidth());
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        check (c);
        quitByForce();
    }
}

// Where a damaged settings file cannot be renamed (its folder cannot be changed), it is left
// exactly as it is: the application says so, starts with the default settings and saves nothing.
TEST_F (Standalone, LeavesADamagedSettingsFileAloneWhereItCannotBeRenamed)
{
    const auto config = settingsFile().getParentDirectory();
    ASSERT_TRUE (config.createDirectory());
    const auto damaged = damagedSettings ("@@@@");
    ASSERT_TRUE (writeBytes (settingsFile(), damaged));

    juce::String output;

    if (! runTool ({ "chattr", "+i", config.getFullPathName() }, output))
        GTEST_SKIP() << "the settings folder cannot be made unchangeable here: " << output;

    lockedFolder = config;

    start (juce::ChildProcess::wantStdErr);
    EXPECT_NE (settledWindowBounds().getWidth(), damagedWidth) << "the damaged file's window size was used";
    EXPECT_EQ (quitByCloseButton(), 0);

    const auto lines = outputLines (app);
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].contains (settingsFile().getFullPathName()) && lines[0].contains ("cannot be renamed")) << lines[0];

    juce::MemoryBlock after;
    ASSERT_TRUE (settingsFile().loadFileAsData (after));
    EXPECT_TRUE (after == damaged) << "the damaged file was changed";
    EXPECT_EQ (config.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

namespace
{
/** What lstat says the path is: 'l' a link, 'p' a FIFO, 'f' a regular file, 'd' a folder, '-' none. */
char kindOf (const juce::File& file)
{
    struct stat info = {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return '-';

    return S_ISLNK (info.st_mode) ? 'l' : S_ISFIFO (info.st_mode) ? 'p' : S_ISREG (info.st_mode) ? 'f' : S_ISDIR (info.st_mode) ? 'd' : '?';
}

juce::String linkTarget (const juce::File& file)
{
    char target[4096] = {};
    const auto length = ::readlink (file.getFullPathName().toRawUTF8(), target, sizeof (target) - 1);
    return length > 0 ? juce::String::fromUTF8 (target, (int) length) : juce::String();
}
} // namespace

// Only a regular file is read as the settings, at most 1 MiB of it: a FIFO (which hung the start)
// and a link to /dev/zero (which the start read without end) are set aside like a damaged file,
// without being read, under a name nothing takes, a link to nothing included. A link to a settings
// file is read, and saved through: the file it names is replaced and the link stays. Settings that
// cannot be saved are said so in one line.
TEST_F (Standalone, ReadsOnlyRegularSettingsFilesAndSavesThroughLinks)
{
    const auto config = settingsFile().getParentDirectory();
    const auto kept = config.getChildFile ("Ostrel.settings.damaged");
    const auto dotfile = home.getChildFile ("dotfiles/Ostrel.settings");
    constexpr int linkedWidth = 720;

    struct Case
    {
        const char* what;
        std::function<void()> setUp;
        const char* message;                                 ///< in the one line on standard error
        std::function<void (const juce::Rectangle<int>&)> check; ///< after the quit, given the window's bounds
    };

    // What was set aside is as it was, and fresh settings were saved in its place.
    const auto savedAfresh = [&] (const juce::Rectangle<int>& window) {
        EXPECT_NE (window.getWidth(), damagedWidth) << "the damaged file's window size was used";
        EXPECT_EQ (kindOf (settingsFile()), 'f');
        const auto saved = juce::parseXML (settingsFile());
        ASSERT_NE (saved, nullptr) << "no readable settings saved";
        EXPECT_TRUE (saved->hasTagName ("PROPERTIES"));
    };

    const auto oversized = [&] {
        auto text = settingsWith ({ { "windowWidth", juce::String (damagedWidth) }, { "windowHeight", "330" } });
        text = text.replace ("</PROPERTIES>", "<VALUE name=\"pad\" val=\"" + juce::String::repeatedString ("x", 1 << 20) + "\"/></PROPERTIES>");
        return utf8 (text);
    }();

    const Case cases[] = {
        { "a FIFO", [&] { ASSERT_EQ (::mkfifo (settingsFile().getFullPathName().toRawUTF8(), 0600), 0); },
          "it is a FIFO, not a regular file",
          [&] (const juce::Rectangle<int>& window) {
              EXPECT_EQ (kindOf (kept), 'p');
              savedAfresh (window);
          } },
        { "a link to /dev/zero", [&] { ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (settingsFile(), false)); },
          "it is a character device, not a regular file",
          [&] (const juce::Rectangle<int>& window) {
              EXPECT_EQ (kindOf (kept), 'l');
              EXPECT_EQ (linkTarget (kept), "/dev/zero");
              savedAfresh (window);
          } },
        { "larger than 1 MiB", [&] { ASSERT_TRUE (writeBytes (settingsFile(), oversized)); }, "it is larger than any settings file",
          [&] (const juce::Rectangle<int>& window) {
              juce::MemoryBlock keptContent;
              ASSERT_TRUE (kept.loadFileAsData (keptContent));
              EXPECT_TRUE (keptContent == oversized);
              savedAfresh (window);
          } },
        { "damaged beside a link to nothing under the kept name",
          [&] {
              ASSERT_TRUE (writeBytes (settingsFile(), damagedSettings ("@@@@")));
              ASSERT_TRUE (config.getChildFile ("elsewhere").createSymbolicLink (kept, false));
          },
          "Ostrel.settings.damaged-2",
          [&] (const juce::Rectangle<int>& window) {
              EXPECT_EQ (kindOf (kept), 'l');
              EXPECT_EQ (linkTarget (kept), config.getChildFile ("elsewhere").getFullPathName());
              juce::MemoryBlock keptContent;
              ASSERT_TRUE (config.getChildFile ("Ostrel.settings.damaged-2").loadFileAsData (keptContent));
              EXPECT_TRUE (keptContent == damagedSettings ("@@@@"));
              savedAfresh (window);
          } },
        { "a link to a settings file",
          [&] {
              ASSERT_TRUE (dotfile.getParentDirectory().createDirectory());
              ASSERT_TRUE (writeBytes (dotfile, utf8 (settingsWith ({ { "windowWidth", juce::String (linkedWidth) }, { "windowHeight", "330" } }))));
              ASSERT_TRUE (dotfile.createSymbolicLink (settingsFile(), false));
          },
          nullptr,
          [&] (const juce::Rectangle<int>& window) {
              EXPECT_EQ (window.getWidth(), linkedWidth) << "the linked file's window size was not used";
              EXPECT_EQ (kindOf (settingsFile()), 'l');
              EXPECT_EQ (linkTarget (settingsFile()), dotfile.getFullPathName());
              const auto saved = juce::parseXML (dotfile);
              ASSERT_NE (saved, nullptr);
              EXPECT_NE (saved->getChildByAttribute ("name", "filterState"), nullptr) << "the linked file was not saved";
              EXPECT_EQ (dotfile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories + juce::File::ignoreHiddenFiles, "*"), 1);
              EXPECT_EQ (config.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
          } },
        { "a folder in its place", [&] { ASSERT_TRUE (settingsFile().createDirectory()); },
          "the settings cannot be saved: cannot write '",
          [&] (const juce::Rectangle<int>&) { EXPECT_EQ (kindOf (settingsFile()), 'd'); } },
    };

    // One case at a time; a failed assertion ends only its case.
    const auto fatalFailures = [] {
        const auto* result = testing::UnitTest::GetInstance()->current_test_info()->result();
        int count = 0;

        for (int i = 0; i < result->total_part_count(); ++i)
            count += result->GetTestPartResult (i).fatally_failed() ? 1 : 0;

        return count;
    };

    const auto check = [&] (const Case& c) {
        const auto failuresBefore = fatalFailures();
        config.deleteRecursively();
        dotfile.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (config.createDirectory());
        c.setUp();

        if (fatalFailures() > failuresBefore)
            return;

        start (juce::ChildProcess::wantStdErr);

        if (fatalFailures() > failuresBefore)
            return;

        const auto window = settledWindowBounds();
        EXPECT_EQ (quitByCloseButton(), 0);
        const auto lines = outputLines (app);
        std::cout << lines.joinIntoString ("\n") << std::endl;

        if (c.message == nullptr)
        {
            EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");
        }
        else
        {
            ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
            EXPECT_TRUE (lines[0].startsWith ("ostrel: ") && lines[0].contains (c.message)) << lines[0];
        }

        c.check (window);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        check (c);
        quitByForce();
    }

    // A folder that cannot be written (made unchangeable): its readable settings are used, and
    // that they cannot be saved is said once.
    config.deleteRecursively();
    ASSERT_TRUE (config.createDirectory());
    const auto readable = utf8 (settingsWith ({ { "windowWidth", juce::String (linkedWidth) }, { "windowHeight", "330" } }));
    ASSERT_TRUE (writeBytes (settingsFile(), readable));
    juce::String output;

    if (! runTool ({ "chattr", "+i", config.getFullPathName() }, output))
        GTEST_SKIP() << "the settings folder cannot be made unchangeable here: " << output;

    lockedFolder = config;
    start (juce::ChildProcess::wantStdErr);
    EXPECT_EQ (settledWindowBounds().getWidth(), linkedWidth);
    EXPECT_EQ (quitByCloseButton(), 0);
    const auto lines = outputLines (app);
    ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[0].startsWith ("ostrel: the settings cannot be saved: ") && lines[0].contains (settingsFile().getFullPathName()))
        << lines[0];
    juce::MemoryBlock after;
    ASSERT_TRUE (settingsFile().loadFileAsData (after));
    EXPECT_TRUE (after == readable);
}

//==============================================================================
// The program answers --help and --version and refuses an unknown argument without a display,
// and where there is no display it says so in one line and ends, instead of crashing.
TEST (StandaloneCommandLine, AnswersAndEndsWithoutADisplay)
{
    ASSERT_TRUE (program.existsAsFile()) << "no Standalone program at '" << program.getFullPathName() << "'";

    struct Case
    {
        juce::StringArray arguments;
        juce::String display; // empty: no DISPLAY at all
        int status;
        juce::String expectedStdout, expectedStderr; // each the start of that stream
    };

    const Case cases[] = {
        { { "--version" }, {}, 0, juce::String ("ostrel ") + OSTREL_EXPECTED_VERSION + "\n", {} },
        { { "--help" }, {}, 0, "Usage: ostrel ", {} },
        { { "-h" }, {}, 0, "Usage: ostrel ", {} },
        { {}, {}, 1, {}, "ostrel: no display" },
        // A display whose X server cannot be reached.
        { {}, ":4091", 1, {}, "ostrel: no display" },
        { { "--frobnicate" }, {}, 2, {}, "ostrel: unknown argument '--frobnicate'" },
    };

    const auto scratch = juce::File::createTempFile ("ostrel-standalone-cli");
    ASSERT_TRUE (scratch.createDirectory());
    const auto out = scratch.getChildFile ("out"), err = scratch.getChildFile ("err"), home = scratch.getChildFile ("home");
    ASSERT_TRUE (home.createDirectory());

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("ostrel " + c.arguments.joinIntoString (" ") + " with DISPLAY " + (c.display.isEmpty() ? "unset" : c.display));

        juce::StringArray command { "sh", "-c", "exec \"$@\" > '" + out.getFullPathName() + "' 2> '" + err.getFullPathName() + "'", "sh",
                                    "env", "-u", "DISPLAY", "HOME=" + home.getFullPathName() };

        if (c.display.isNotEmpty())
            command.add ("DISPLAY=" + c.display);

        command.add (program.getFullPathName());
        command.addArray (c.arguments);

        juce::ChildProcess process;
        ASSERT_TRUE (process.start (command, 0));
        ASSERT_TRUE (process.waitForProcessToFinish (15000)) << "it did not end";
        EXPECT_EQ ((int) process.getExitCode(), c.status);

        const auto stdoutText = out.loadFileAsString(), stderrText = err.loadFileAsString();
        EXPECT_TRUE (c.expectedStdout.isEmpty() ? stdoutText.isEmpty() : stdoutText.startsWith (c.expectedStdout)) << "standard output: " << stdoutText;
        EXPECT_TRUE (c.expectedStderr.isEmpty() ? stderrText.isEmpty() : stderrText.startsWith (c.expectedStderr)) << "standard error: " << stderrText;
        EXPECT_LE (juce::StringArray::fromLines (stderrText.trimEnd()).size(), 1) << "standard error: " << stderrText;
    }

    // Nothing was written: no settings, no folder for them.
    EXPECT_FALSE (home.getChildFile (".config").exists());
    scratch.deleteRecursively();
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
