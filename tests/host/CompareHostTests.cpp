// Comparing tracks across instances of the built VST3 bundle, loaded through the framework's
// VST3 hosting into this one process, as a host loads several tracks' plug-ins: both instances
// come from the same module, so they share its registry. What a window draws is read through
// the plug-in's own probe (ostrelCompareProbe), which asks the window's graph the same
// questions its painting asks.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include "tests/support/HostState.h"
#include "tests/support/CommandLineTools.h"
#include "tests/support/ViewMenuPointer.h"
#include "tests/support/XErrorHandling.h"

#include <dlfcn.h>

#include <atomic>
#include <cmath>
#include <map>

namespace
{
using Probe = int (*) (const char*, double, char*, int);

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double toneHz = 1000.0;

void runMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Counts what a hosted plug-in tells its host about changes of its state that are no parameter
    changes (the host's cue to count its project as changed and ask to save it). */
struct StateChangeCounter : juce::AudioProcessorListener
{
    explicit StateChangeCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~StateChangeCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }

    juce::AudioProcessor& processor;
    std::atomic<int> count { 0 };
};

/** What a window draws of the compared tracks at a frequency, as the probe reports it. */
struct Picture
{
    bool open = false;
    juce::StringArray menu;                   ///< "<ticked> <present> <name>"
    float own = std::numeric_limits<float>::quiet_NaN();
    std::map<juce::String, float> shown;      ///< name -> level as drawn
};

class HostCompare : public testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display (DISPLAY is not set)";

        format.findAllTypesForFile (types, OSTREL_VST3_BUNDLE);
        ASSERT_EQ (types.size(), 1) << OSTREL_VST3_BUNDLE;
    }

    /** The windows go before the instances, also when a test stops early. */
    void TearDown() override
    {
        editors.clear();
        runMessages (100);
        a.reset();
        b.reset();
        again.reset();
    }

    /** An instance from the one format object (so from the one module), named and, unless the
        colour is transparent, coloured by the host. */
    std::unique_ptr<juce::AudioPluginInstance> load (const juce::String& trackName, juce::Colour trackColour = {})
    {
        juce::String error;
        auto plugin = format.createInstanceFromDescription (*types[0], sampleRate, blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;

        if (plugin == nullptr)
            return nullptr;

        plugin->prepareToPlay (sampleRate, blockSize);
        juce::AudioProcessor::TrackProperties track;
        track.name = trackName;
        track.colour = trackColour;
        plugin->updateTrackProperties (track);
        runMessages (50);
        return plugin;
    }

    void openEditor (juce::AudioPluginInstance& plugin)
    {
        auto* editor = plugin.createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (40 + 30 * (int) editors.size(), 40);
        editor->addToDesktop (0);
        editor->setVisible (true);
        editors[&plugin].reset (editor);
        runMessages (300);
    }

    void closeEditor (juce::AudioPluginInstance& plugin)
    {
        editors.erase (&plugin);
        runMessages (100);
    }

    /** The folder the screenshots go to, made when missing. */
    static juce::File screenshotFolder()
    {
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("compare-screenshots");
        folder.createDirectory();
        return folder;
    }

    /** The view menu of a plug-in's window, driven with the pointer at a point of its bare graph;
        its screenshots go to the screenshot folder. */
    ViewMenuPointer viewMenu()
    {
        return { runMessages, [] (const juce::String& name) {
                    const auto file = screenshotFolder().getChildFile (name + ".png");
                    takeScreenshot (file, [] { runMessages (5); });
                    return file.getFullPathName();
                } };
    }

    /** A point of a plug-in window's graph, on the screen, where nothing but bars is drawn. */
    juce::Point<int> graphPoint (juce::AudioPluginInstance& plugin)
    {
        return editors[&plugin]->getScreenPosition() + juce::Point<int> (304, 64);
    }

    /** Pixels of an image within a small distance of a colour. */
    static int pixelsOfColour (const juce::Image& image, juce::Colour colour)
    {
        auto n = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (const auto p = image.getPixelAt (x, y);
                    std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) + std::abs (p.getBlue() - colour.getBlue()) < 24)
                    ++n;

        return n;
    }

    /** The probe the plug-in's module exports (the module the format loaded, not a second copy). */
    Probe probe()
    {
        const auto library = juce::File (OSTREL_VST3_BUNDLE).getChildFile ("Contents/x86_64-linux/Ostrel.so");
        auto* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE (handle, nullptr) << "the module is not loaded: " << library.getFullPathName();
        auto* function = handle != nullptr ? (Probe) dlsym (handle, "ostrelCompareProbe") : nullptr;
        EXPECT_NE (function, nullptr) << "the module exports no ostrelCompareProbe";

        if (handle != nullptr)
            dlclose (handle); // only drops the reference taken above

        return function;
    }

    Picture picture (const char* windowOf)
    {
        Picture p;
        const auto function = probe();

        if (function == nullptr)
            return p;

        char text[4096] = {};
        p.open = function (windowOf, toneHz, text, (int) sizeof (text)) >= 0;

        for (const auto& line : juce::StringArray::fromLines (juce::String::fromUTF8 (text)))
        {
            if (line.startsWith ("menu "))
                p.menu.add (line.substring (5));
            else if (line.startsWith ("own "))
                p.own = line.substring (4).getFloatValue();
            else if (line.startsWith ("shown "))
                p.shown[line.substring (6).upToLastOccurrenceOf (" ", false, false)] = line.fromLastOccurrenceOf (" ", false, false).getFloatValue();
        }

        return p;
    }

    /** Feeds steady tones (full scale each) to an instance as a host's audio thread would, then
        stops: the engine then holds its last levels, which every window comes to show. */
    static void playTone (juce::AudioPluginInstance& plugin, int blocks, std::vector<double> frequencies = { toneHz },
                          float amplitude = 1.0f)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        long long n = 0;

        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i, ++n)
            {
                auto x = 0.0;

                for (const auto f : frequencies)
                    x += std::sin (juce::MathConstants<double>::twoPi * f * (double) n / sampleRate);

                buffer.setSample (0, i, amplitude * (float) x);
                buffer.setSample (1, i, amplitude * (float) x);
            }

            plugin.processBlock (buffer, midi);
        }
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    std::unique_ptr<juce::AudioPluginInstance> a, b, again;
    std::map<juce::AudioPluginInstance*, std::unique_ptr<juce::AudioProcessorEditor>> editors;
};
} // namespace

TEST_F (HostCompare, AWindowShowsAnotherInstancesToneByTrackNameUntilItGoes)
{
    // One window open at a time until A goes: the framework's hosting gives each window a run
    // loop of its own, and closing one while another is open leaves the plug-in's messages
    // undelivered in this host.
    a = load ("Track A");
    b = load ("Track B");
    ASSERT_TRUE (a != nullptr && b != nullptr);

    // A's own window, with A playing a tone that then stops (A's engine keeps its last levels).
    openEditor (*a);
    playTone (*a, 300);
    runMessages (300);
    auto seen = picture ("Track A");
    ASSERT_TRUE (seen.open) << "no window of Track A";
    const auto ownA = seen.own;
    EXPECT_GT (ownA, -10.0f) << "A's own window shows no tone at " << toneHz << " Hz";
    EXPECT_EQ (seen.menu, juce::StringArray ("0 1 Track B")); // the host's track name; off by default
    EXPECT_TRUE (seen.shown.empty());
    closeEditor (*a);

    // B's window lists A by its track name, unticked, and draws nothing of it.
    openEditor (*b);
    seen = picture ("Track B");
    ASSERT_TRUE (seen.open) << "no window of Track B";
    EXPECT_EQ (seen.menu, juce::StringArray ("0 1 Track A"));
    EXPECT_TRUE (seen.shown.empty());

    // Ticked (as a restored project ticks it): B draws A's tone where A's own window did.
    const auto ticked = hostState (R"(<OstrelSettings><VIEW><COMPARE name="Track A"/></VIEW></OstrelSettings>)");
    b->setStateInformation (ticked.getData(), (int) ticked.getSize());
    runMessages (500);
    seen = picture ("Track B");
    EXPECT_EQ (seen.menu, juce::StringArray ("1 1 Track A"));
    ASSERT_EQ (seen.shown.count ("Track A"), 1u);
    EXPECT_NEAR (seen.shown["Track A"], ownA, 0.1f);

    // Saved with B's project by name.
    const auto saved = savedText (*b);
    EXPECT_TRUE (saved.contains (R"(<COMPARE name="Track A"/>)")) << saved;

    // A goes: B's menu and picture lose it at once, and so does what B saves.
    a.reset();
    runMessages (300);
    seen = picture ("Track B");
    EXPECT_TRUE (seen.menu.isEmpty()) << seen.menu.joinIntoString (" | ");
    EXPECT_TRUE (seen.shown.empty());
    EXPECT_FALSE (savedText (*b).contains ("COMPARE"));

    // B's saved choice restored before a track of that name exists: kept, greyed, and drawn
    // once an instance of that name appears.
    const auto state = hostState (saved.toStdString());
    b->setStateInformation (state.getData(), (int) state.getSize());
    runMessages (200);
    EXPECT_EQ (picture ("Track B").menu, juce::StringArray ("1 0 Track A"));

    again = load ("Track A");
    ASSERT_NE (again, nullptr);
    playTone (*again, 300);
    runMessages (500);
    seen = picture ("Track B");
    EXPECT_EQ (seen.menu, juce::StringArray ("1 1 Track A"));
    ASSERT_EQ (seen.shown.count ("Track A"), 1u);
    EXPECT_NEAR (seen.shown["Track A"], ownA, 0.5f);

    closeEditor (*b);
    EXPECT_FALSE (picture ("Track B").open);
}

TEST_F (HostCompare, TheOutlineAndTheLegendAreDrawnInTheTracksColour)
{
    // A host-coloured track at 1/3 octave compared in the window of another track at 1/12
    // octave, with the masking lanes on; the screenshot is kept for a look (docs/compare.png is
    // taken from it).
    const auto colour = juce::Colour (0xffff9800);
    a = load ("Bass", colour);
    b = load ("Guitar");
    ASSERT_TRUE (a != nullptr && b != nullptr);

    const auto ticked = hostState (R"(<OstrelSettings><PARAM id="res" value="3"/><VIEW comparemask="1"><COMPARE name="Bass"/></VIEW></OstrelSettings>)");
    b->setStateInformation (ticked.getData(), (int) ticked.getSize());
    openEditor (*b);

    playTone (*a, 300, { 82.0, 164.0, 330.0, 1000.0 }, 0.2f);
    playTone (*b, 300, { 196.0, 990.0, 2500.0, 5000.0 }, 0.25f);
    runMessages (1000);

    const auto folder = screenshotFolder();
    const auto file = folder.getChildFile ("two-tracks.png");
    const auto screen = takeScreenshot (file, [] { runMessages (5); });
    ASSERT_TRUE (screen.isValid());
    const auto window = editors[b.get()]->getScreenBounds();
    const auto shot = screen.getClippedImage (window);
    juce::PNGImageFormat png;
    const auto windowFile = folder.getChildFile ("two-tracks-window.png");
    windowFile.deleteFile(); // a file stream appends to what is there
    juce::FileOutputStream out (windowFile);
    ASSERT_TRUE (out.openedOk() && png.writeImageToStream (shot, out));

    // The outline's lines and the legend's text: pixels of the track's colour, which nothing
    // else in the window has.
    EXPECT_GT (pixelsOfColour (shot, colour), 200) << file.getFullPathName();
    EXPECT_EQ (picture ("Guitar").menu, juce::StringArray ("1 1 Bass"));
}

// A host built on the framework's hosting code of this version hands over track names of 128
// characters or more past the end of the plug-in's buffer. Every instance survives, and its name
// is cut to the 127 characters a VST3 name holds, never inside a surrogate pair.
TEST_F (HostCompare, LongTrackNamesAreCutToWhatAVst3NameHolds)
{
    const auto emoji = juce::String::fromUTF8 ("\xf0\x9f\x98\x80"); // two UTF-16 units

    struct Case
    {
        juce::String given, seen;
    };
    const Case cases[] = {
        { "a" + juce::String::repeatedString ("n", 126), "a" + juce::String::repeatedString ("n", 126) },
        { "b" + juce::String::repeatedString ("n", 127), "b" + juce::String::repeatedString ("n", 126) },
        { "c" + juce::String::repeatedString ("n", 255), "c" + juce::String::repeatedString ("n", 126) },
        { "d" + juce::String::repeatedString ("n", 999), "d" + juce::String::repeatedString ("n", 126) },
        { "e" + juce::String::repeatedString ("n", 125) + emoji + "n", "e" + juce::String::repeatedString ("n", 125) },
    };

    std::vector<std::unique_ptr<juce::AudioPluginInstance>> named;

    for (const auto& c : cases)
    {
        named.push_back (load (c.given));
        ASSERT_NE (named.back(), nullptr);
    }

    b = load ("Viewer");
    ASSERT_NE (b, nullptr);
    openEditor (*b);
    const auto seen = picture ("Viewer");
    ASSERT_TRUE (seen.open) << "no window of the viewer";
    EXPECT_EQ (seen.menu.size(), (int) std::size (cases)) << seen.menu.joinIntoString (" | ");

    for (const auto& c : cases)
        EXPECT_TRUE (seen.menu.contains ("0 1 " + c.seen)) << c.given.length() << " characters given; the menu lists "
                                                          << seen.menu.joinIntoString (" | ");

    closeEditor (*b);
}

TEST_F (HostCompare, ThePointerTicksAnotherTrackAndRenamesThisOne)
{
    // In B's window, with the pointer: "Compare", then A's track. B then draws A's outline, in
    // the colour the host gave A, which nothing in B's window had before. Then "Rename this
    // track..." in the same submenu, a name typed into the window that opens and Return: B goes
    // by that name for A's window and in what B saves. Each of the two tells the host once that
    // B's state changed, so that it asks to save the project; opening the window and a restore
    // tell it nothing.
    const auto colour = juce::Colour (0xffff9800);
    a = load ("Track A", colour);
    b = load ("Track B");
    ASSERT_TRUE (a != nullptr && b != nullptr);
    const StateChangeCounter stateChanges (*b);
    playTone (*a, 300, { 82.0, 164.0, 330.0, 1000.0 }, 0.2f);
    openEditor (*b);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_EQ (stateChanges.count, 0) << "opening the window";

    const auto windowShot = [&] (const juce::String& name) {
        const auto file = screenshotFolder().getChildFile (name + ".png");
        std::cout << "screenshot: " << file.getFullPathName() << std::endl;
        return takeScreenshot (file, [] { runMessages (5); }).getClippedImage (editors[b.get()]->getScreenBounds());
    };

    EXPECT_LE (pixelsOfColour (windowShot ("pointer-1-before"), colour), 5);

    auto menu = viewMenu();
    menu.pick (graphPoint (*b), compareRow, compareFirstTrackRow, "pointer-2-tick-menu", compareMenuRows);
    ASSERT_FALSE (HasFatalFailure());
    runMessages (500);

    auto seen = picture ("Track B");
    EXPECT_EQ (seen.menu, juce::StringArray ("1 1 Track A"));
    ASSERT_EQ (seen.shown.count ("Track A"), 1u);
    EXPECT_GT (seen.shown["Track A"], -30.0f) << "A's tone at " << toneHz << " Hz is not drawn";
    EXPECT_GT (pixelsOfColour (windowShot ("pointer-3-ticked"), colour), 200);
    EXPECT_TRUE (savedText (*b).contains (R"(<COMPARE name="Track A"/>)")) << savedText (*b);
    EXPECT_EQ (stateChanges.count, 1) << "ticking a track";

    menu.pick (graphPoint (*b), compareRow, compareRenameRow, "pointer-4-rename-menu", compareMenuRows);
    ASSERT_FALSE (HasFatalFailure());
    const auto renameWindows = [] { return visibleWindows ("^Rename$", [] { runMessages (5); }); };
    const auto waitFor = [] (const std::function<bool()>& done) {
        for (int i = 0; i < 50 && ! done(); ++i)
            runMessages (100);

        return done();
    };

    ASSERT_TRUE (waitFor ([&] { return ! renameWindows().isEmpty(); })) << "no rename window opened";
    runMessages (300);

    // Into the name field with the pointer, as it shows no caret yet: the field spans the middle
    // eight tenths of the window, with the old name at its left, above the centred buttons; its
    // text is the lowest text at a tenth of the window's width in.
    const auto rename = windowGeometry (renameWindows()[0], [] { runMessages (5); });
    const auto screen = takeScreenshot (screenshotFolder().getChildFile ("pointer-5-rename-window.png"), [] { runMessages (5); });
    const auto fieldX = rename.getX() + rename.getWidth() / 10;
    auto fieldY = -1;

    for (int y = rename.getBottom() - 1; y > rename.getY() && fieldY < 0; --y)
        for (int x = fieldX; x < fieldX + 30 && fieldY < 0; ++x)
            if (const auto p = screen.getPixelAt (x, y); std::min ({ p.getRed(), p.getGreen(), p.getBlue() }) >= 128)
                fieldY = y - 4;

    ASSERT_GE (fieldY, 0) << "no name field in the rename window at " << rename.toString();
    const auto type = [] (const juce::String& arguments) { runXdotool (arguments, [] { runMessages (5); }); };
    type ("mousemove " + juce::String (rename.getCentreX()) + " " + juce::String (fieldY) + " click 1");
    runMessages (200);
    type ("key ctrl+a");
    type ("type Vocals");
    runMessages (300);
    windowShot ("pointer-6-name-typed");
    type ("key Return");

    // B now goes by the typed name: its window is found by it, and it saves it.
    EXPECT_TRUE (waitFor ([&] { return renameWindows().isEmpty() && picture ("Vocals").open; }))
        << "the rename window stayed open or B's window does not go by the new name";
    EXPECT_TRUE (savedText (*b).contains (R"( name="Vocals")")) << savedText (*b);
    EXPECT_TRUE (savedText (*b).contains (R"(<COMPARE name="Track A"/>)")) << savedText (*b);
    runMessages (300);
    EXPECT_EQ (stateChanges.count, 2) << "renaming";

    // Restoring a state, this one's own or another, is no change to tell.
    juce::MemoryBlock own;
    b->getStateInformation (own);
    const auto other = hostState (R"(<OstrelSettings><VIEW hold="3"><COMPARE name="Track A"/></VIEW></OstrelSettings>)");
    b->setStateInformation (other.getData(), (int) other.getSize());
    runMessages (300);
    b->setStateInformation (own.getData(), (int) own.getSize());
    runMessages (300);
    EXPECT_EQ (stateChanges.count, 2) << "restoring";

    // A's window lists B by it.
    closeEditor (*b);
    openEditor (*a);
    EXPECT_TRUE (waitFor ([&] { return picture ("Track A").menu == juce::StringArray ("0 1 Vocals"); }))
        << picture ("Track A").menu.joinIntoString (" | ");
}

// The LV2 bundle, through the framework's LV2 hosting: "Note names" ticked with the pointer in its
// window tells the host once, from the plug-in's next run, that its state changed; opening the
// window and a restore tell it nothing.
TEST_F (HostCompare, AnLv2HostIsToldOnceOfAViewTheUserChanges)
{
    juce::LV2PluginFormat lv2;
    const auto bundle = juce::File (OSTREL_LV2_BUNDLE);
    const auto uris = lv2.searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
    ASSERT_TRUE (uris.contains (OSTREL_LV2_URI)) << uris.joinIntoString (" ");
    juce::OwnedArray<juce::PluginDescription> lv2Types;
    lv2.findAllTypesForFile (lv2Types, OSTREL_LV2_URI);
    ASSERT_EQ (lv2Types.size(), 1) << OSTREL_LV2_URI;

    juce::String error;
    again = lv2.createInstanceFromDescription (*lv2Types[0], sampleRate, blockSize, error);
    ASSERT_NE (again, nullptr) << error;
    again->prepareToPlay (sampleRate, blockSize);
    const StateChangeCounter stateChanges (*again);

    openEditor (*again);
    ASSERT_FALSE (HasFatalFailure());
    playTone (*again, 10);
    runMessages (200);
    EXPECT_EQ (stateChanges.count, 0) << "opening the window";

    viewMenu().pick (graphPoint (*again), noteNamesRow, -1, "lv2-notes");
    ASSERT_FALSE (HasFatalFailure());
    runMessages (300);
    playTone (*again, 10);
    runMessages (200);
    EXPECT_EQ (stateChanges.count, 1) << "ticking note names";

    juce::MemoryBlock state;
    again->getStateInformation (state);
    again->setStateInformation (state.getData(), (int) state.getSize());
    runMessages (300);
    playTone (*again, 10);
    runMessages (200);
    EXPECT_EQ (stateChanges.count, 1) << "restoring";
}

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    // The windows' X connections outlive the ones the framework sets up and tears down; errors
    // about atoms of a closed connection are harmless here.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        ignoreXErrors();

    const juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
