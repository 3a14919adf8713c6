#include "editor/OstrelAudioProcessorEditor.h"

#include <gtest/gtest.h>
#include "tests/support/CommandLineTools.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XErrorHandling.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <iostream>

namespace
{
template <typename ComponentType>
ComponentType* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* found = dynamic_cast<ComponentType*> (child))
            return found;

    return nullptr;
}

bool defaultIsOstrel()
{
    return dynamic_cast<juce::OstrelLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}

} // namespace

/** A processor prepared at 48 kHz, the way a host leaves it before opening the window. */
class EditorTest : public testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    std::unique_ptr<juce::AudioProcessorEditor> open()
    {
        return std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor());
    }

    /** Owners of the engine besides the copy taken to count them: the processor, an editor. */
    long otherEngineHolders() const { return processor.getEngine().use_count() - 1; }

    OstrelAudioProcessor processor;
};

TEST_F (EditorTest, LaysOutGraphInsideMarginAndOverlayOnTop)
{
    const auto editor = open();
    ASSERT_NE (dynamic_cast<OstrelAudioProcessorEditor*> (editor.get()), nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 960, 360));

    auto* graph = findChild<SpectrumGraphComponent> (*editor);
    auto* overlay = findChild<UILayer> (*editor);
    auto* corner = findChild<juce::ResizableCornerComponent> (*editor);
    ASSERT_NE (graph, nullptr);
    ASSERT_NE (overlay, nullptr);
    ASSERT_NE (corner, nullptr);

    EXPECT_EQ (editor->getIndexOfChildComponent (graph), 0);
    EXPECT_GT (editor->getIndexOfChildComponent (overlay), 0);
    EXPECT_TRUE (graph->isVisible() && overlay->isVisible());
    EXPECT_TRUE (editor->isResizable());

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 0);
    EXPECT_EQ (constrainer->getMinimumHeight(), 0);
    EXPECT_GE (constrainer->getMaximumWidth(), 1 << 24);

    struct Case
    {
        int width, height;
        juce::Rectangle<int> graph;
    };

    const Case cases[] = {
        { 960, 360, { 4, 4, 952, 352 } },
        { 100, 100, { 4, 4, 92, 92 } },
        { 20, 20, { 4, 4, 12, 12 } },
        { 6, 6, { 4, 4, 0, 0 } },
        { 1600, 900, { 4, 4, 1592, 892 } },
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        EXPECT_EQ (graph->getBounds(), c.graph) << c.width << "x" << c.height;
        EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (c.width, c.height)) << c.width << "x" << c.height;
    }
}

/** The Standalone application's editor stops shrinking at its minimum size, and there the title
    and every control of the open settings panel lie inside the window, clear of each other. */
TEST (EditorStandalone, StopsShrinkingWhereTheControlsStillFit)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    OstrelAudioProcessor processor (OstrelAudioProcessor::Output::none);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 960, 360));

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), OstrelAudioProcessorEditor::minimumWidth);
    EXPECT_EQ (constrainer->getMinimumHeight(), OstrelAudioProcessorEditor::minimumHeight);

    editor->setBoundsConstrained ({ 0, 0, 120, 90 });
    ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, OstrelAudioProcessorEditor::minimumWidth, OstrelAudioProcessorEditor::minimumHeight));

    auto* overlay = findChild<UILayer> (*editor);
    auto* title = findChild<LogoAndTitle> (*overlay);
    auto* panel = findChild<SettingsPanel> (*overlay);
    ASSERT_NE (title, nullptr);
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (panel->getToggleState()) << "the settings panel starts open";

    const auto window = editor->getLocalBounds();
    const auto titleArea = editor->getLocalArea (title, title->getLocalBounds());
    EXPECT_TRUE (window.contains (titleArea)) << titleArea.toString();

    int controls = 0;

    for (auto* control : panel->getChildren())
    {
        if (! control->isVisible() || dynamic_cast<juce::Drawable*> (control) != nullptr)
            continue;

        const auto area = editor->getLocalArea (control, control->getLocalBounds());
        EXPECT_TRUE (window.contains (area)) << area.toString();
        EXPECT_FALSE (area.intersects (titleArea)) << area.toString() << " runs into the title at " << titleArea.toString();
        ++controls;
    }

    EXPECT_EQ (controls, 3) << "level, averaging time and resolution";
}

TEST_F (EditorTest, PaintsBackgroundRingAndGraph)
{
    const auto editor = open();
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), 0xff080808u);
    EXPECT_EQ (image.getPixelAt (1, 200).getARGB(), 0xff080808u);

    // The graph's level-offset mark (its (0..14, 43)) lands 4 pixels in.
    EXPECT_EQ (image.getPixelAt (4, 47).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (16, 47).getARGB(), 0xffffffffu);
    EXPECT_EQ (image.getPixelAt (3, 47).getARGB(), 0xff080808u);
    EXPECT_EQ (image.getPixelAt (4, 46).getARGB(), 0xff080808u);
}

TEST_F (EditorTest, OpenGLStaysIdleUntilShown)
{
    // The context attaches its renderer only once the editor is on screen; a host window that
    // is never shown, resizing and tearing down are harmless without it.
    auto editor = open();
    EXPECT_EQ (juce::OpenGLContext::getContextAttachedTo (*editor), nullptr);

    juce::Component hostWindow;
    hostWindow.setBounds (0, 0, 1000, 400);
    hostWindow.addAndMakeVisible (*editor);
    editor->setSize (300, 200);
    EXPECT_EQ (juce::OpenGLContext::getContextAttachedTo (*editor), nullptr);
    EXPECT_EQ (findChild<SpectrumGraphComponent> (*editor)->getBounds(), juce::Rectangle<int> (4, 4, 292, 192));

    hostWindow.removeChildComponent (editor.get());
    editor.reset();
    EXPECT_EQ (otherEngineHolders(), 1);
}

TEST_F (EditorTest, ReopeningKeepsEngineAndShowsCurrentBandCount)
{
    ASSERT_EQ (otherEngineHolders(), 1);

    {
        const auto editor = open();
        EXPECT_EQ (otherEngineHolders(), 2);
        EXPECT_EQ (findChild<SpectrumGraphComponent> (*editor)->getNumValues(), processor.getEngine()->getNumBands());
    }

    EXPECT_EQ (otherEngineHolders(), 1);
    auto* res = processor.parameters.getParameter ("res");
    res->setValueNotifyingHost (res->convertTo0to1 (3.0f));

    const auto editor = open();
    EXPECT_EQ (findChild<SpectrumGraphComponent> (*editor)->getNumValues(), 135);
}

TEST_F (EditorTest, LookAndFeelIsDefaultWhileAnEditorIsOpen)
{
    const auto* frameworkDefault = &juce::LookAndFeel::getDefaultLookAndFeel();
    ASSERT_FALSE (defaultIsOstrel());

    auto first = open();
    EXPECT_TRUE (defaultIsOstrel());

    juce::Component newWindow;
    EXPECT_NE (dynamic_cast<juce::OstrelLookAndFeel*> (&newWindow.getLookAndFeel()), nullptr);

    // The editor opened last provides the default; when it closes, the framework's applies
    // again even though the first editor is still open.
    auto second = open();
    EXPECT_TRUE (defaultIsOstrel());
    second.reset();
    EXPECT_FALSE (defaultIsOstrel());
    EXPECT_EQ (dynamic_cast<juce::OstrelLookAndFeel*> (&first->getLookAndFeel()), nullptr);

    first.reset();
    EXPECT_FALSE (defaultIsOstrel());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), frameworkDefault);
}

/** On screen (needs an X display with GLX, e.g. under xvfb-run): the OpenGL context comes up,
    and pointer moves over the overlay's controls reach the graph's read-out. */
TEST_F (EditorTest, ShownWindowRendersAndRoutesPointerToGraph)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    ignoreXErrors();

    const auto editor = open();
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);

    auto* context = juce::OpenGLContext::getContextAttachedTo (*editor);
    ASSERT_NE (context, nullptr);

    for (int i = 0; i < 100 && context->getRawContext() == nullptr; ++i)
        runMessages (20);

    EXPECT_NE (context->getRawContext(), nullptr);

    auto* graph = findChild<SpectrumGraphComponent> (*editor);
    ASSERT_NE (graph, nullptr);
    const auto before = graph->createComponentSnapshot (graph->getLocalBounds());

    // Over the settings panel, which lies above the graph inside the overlay.
    const juce::Point<float> pointer (900.0f, 150.0f);
    auto* under = editor->getComponentAt (pointer.roundToInt());
    ASSERT_NE (under, nullptr);
    EXPECT_NE (under, graph);
    EXPECT_NE (under, editor.get());

    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pointer, {},
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
    runMessages (50);

    const auto after = graph->createComponentSnapshot (graph->getLocalBounds());
    auto changed = 0;

    // The read-out box for the graph's (896, 146) is clamped to x = 768 - 3 .. 868.
    for (int y = 0; y < after.getHeight(); ++y)
        for (int x = 0; x < after.getWidth(); ++x)
            if (after.getPixelAt (x, y) != before.getPixelAt (x, y))
            {
                ++changed;
                EXPECT_TRUE (juce::Rectangle<int> (765, 142, 103, 26).contains (x, y)) << x << "," << y;
            }

    EXPECT_GT (changed, 500);
    editor->removeFromDesktop();
}

TEST_F (EditorTest, GraphViewsFollowTheProcessorBothWays)
{
    // Views set before the window opens are shown by it.
    ViewSettings stored;
    stored.tiltDbPerOctave = 4.5f;
    stored.channel = ChannelMode::side;
    processor.setViewSettings (stored);

    SpectrumCurve reference;
    reference.frequencies = { 440.0, 880.0 };
    reference.levelsDb = { -20.0f, -30.0f };
    processor.setReferenceCurve (reference);

    const auto editor = open();
    auto* graph = findChild<SpectrumGraphComponent> (*editor);
    ASSERT_NE (graph, nullptr);
    EXPECT_TRUE (graph->getViewSettings() == stored);
    EXPECT_TRUE (graph->getReferenceCurve() == reference);

    // A pick in the graph's menu reaches the processor ...
    ViewSettings picked = stored;
    picked.noteNames = true;

    for (juce::PopupMenu::MenuItemIterator it (graph->createViewMenu()); it.next();)
        if (it.getItem().text == "Note names")
            graph->handleViewMenuResult (it.getItem().itemID);

    EXPECT_TRUE (processor.getViewSettings() == picked);

    for (juce::PopupMenu::MenuItemIterator it (graph->createViewMenu()); it.next();)
        if (it.getItem().text == "Clear reference")
            graph->handleViewMenuResult (it.getItem().itemID);

    EXPECT_TRUE (processor.getReferenceCurve().empty());

    // ... and a change made there (a restored state) reaches the graph.
    ViewSettings restored;
    restored.peakHoldSeconds = 3.0f;
    processor.setViewSettings (restored);
    processor.setReferenceCurve (reference);
    runMessages (100);
    EXPECT_TRUE (graph->getViewSettings() == restored);
    EXPECT_TRUE (graph->getReferenceCurve() == reference);
}

/** The controls lying over the graph paint no background, so the graph shows through them. The
    bars do, as they always have; a view's thin lines (held peaks, the reference outline) would
    cut across the controls' outlines and texts, so they pass under each control instead: inside
    the controls the window is as without the view, beside them the view is drawn. At 1/192
    octave one peak line runs along the whole width. */
TEST_F (EditorTest, ViewsPassUnderTheControlsOverTheGraph)
{
    auto* res = processor.parameters.getParameter ("res");
    res->setValueNotifyingHost (1.0f); // 1/192 octave: 2169 bands at 48 kHz

    const auto editor = open();
    auto* graph = findChild<SpectrumGraphComponent> (*editor);
    auto* overlay = findChild<UILayer> (*editor);
    ASSERT_NE (graph, nullptr);
    ASSERT_EQ (graph->getNumValues(), 2169);

    // Where the controls draw, in the editor's coordinates: the title and the panel's three rows.
    auto* title = findChild<LogoAndTitle> (*overlay);
    auto* panel = findChild<SettingsPanel> (*overlay);
    ASSERT_TRUE (title->getToggleState() && panel->getToggleState()) << "logo and panel start shown";
    std::vector<juce::Rectangle<int>> controls { editor->getLocalArea (title, title->getLocalBounds()) };

    for (auto* control : panel->getChildren())
        if (control->isVisible() && dynamic_cast<juce::Drawable*> (control) == nullptr)
            controls.push_back (editor->getLocalArea (control, control->getLocalBounds()));

    ASSERT_EQ (controls.size(), 4u);

    const auto snapshot = [&editor] { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); };
    const auto plain = snapshot();

    // Each view at a level whose line crosses a control: -20 dB the level slider (graph y
    // 131.6, editor 135.6), -40 dB the resolution selector's text (editor 223.4), +5 dB the logo
    // (26.0). A peak's line is 2 pixels thick below that, the outline a pixel row at it.
    struct Case
    {
        const char* view;
        float dB;
        int row; ///< the editor row the line covers
    };

    const Case cases[] = { { "peaks", -20.0f, 136 }, { "peaks", -40.0f, 224 }, { "peaks", 5.0f, 26 },
                           { "reference", -20.0f, 135 }, { "reference", -40.0f, 223 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.view) + " at " + juce::String (c.dB) + " dB");
        const auto peaks = juce::String (c.view) == "peaks";
        auto reference = graph->captureReference();
        std::fill (reference.levelsDb.begin(), reference.levelsDb.end(), c.dB);
        processor.setReferenceCurve (peaks ? SpectrumCurve() : reference);
        graph->setPeaks (peaks ? std::vector<float> (2169, c.dB) : std::vector<float>());
        const auto image = snapshot();

        int crossing = 0, drawn = 0;

        for (int x = 4; x < 956; ++x)
        {
            const auto underControl = std::any_of (controls.begin(), controls.end(),
                                                   [&] (const auto& area) { return area.contains (x, c.row); });
            const auto changed = image.getPixelAt (x, c.row) != plain.getPixelAt (x, c.row);
            (underControl ? crossing : drawn) += changed ? 1 : 0;
        }

        EXPECT_EQ (crossing, 0) << "pixels of the view inside a control";
        EXPECT_GT (drawn, 500) << "the view is not drawn beside the controls";

        for (const auto& area : controls)
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    ASSERT_EQ (image.getPixelAt (x, y), plain.getPixelAt (x, y)) << x << "," << y << " in " << area.toString();
    }

    // The bars, the graph's own ground, still show through the controls.
    processor.setReferenceCurve ({});
    graph->setPeaks ({});
    graph->setValues (std::vector<float> (2169, 0.1f), std::vector<float> (2169, 0.01f));
    const auto bars = snapshot();
    int barPixels = 0;

    for (const auto& area : controls)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                barPixels += bars.getPixelAt (x, y) != plain.getPixelAt (x, y) ? 1 : 0;

    EXPECT_GT (barPixels, 5000);
}

/** On screen: the window draws a new picture when something in it changes. Idle (no audio
    since the engine was prepared, the pointer away) it draws nothing (one stray frame is let
    pass), where the graph's 5 ms refresh used to draw 200 times a second; new levels from the
    engine, the pointer's moves over the graph, a new level offset and a new resolution each
    draw the graph again. A transparent component over a patch of bare graph, away from every
    control, counts the frames that draw the graph there. */
TEST_F (EditorTest, DrawsAgainOnlyWhenSomethingShownChanges)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    ignoreXErrors();

    struct FrameCounter final : juce::Component
    {
        void paint (juce::Graphics&) override { ++frames; }
        std::atomic<int> frames { 0 };
    };

    const auto editor = open();
    FrameCounter counter;
    counter.setInterceptsMouseClicks (false, false);
    editor->addAndMakeVisible (counter);
    counter.setBounds (40, 300, 10, 10);
    editor->addToDesktop (0);
    editor->setVisible (true);
    auto* peer = editor->getPeer();
    ASSERT_NE (peer, nullptr);
    auto* graph = findChild<SpectrumGraphComponent> (*editor);
    ASSERT_NE (graph, nullptr);

    // The first pictures come while the window and its OpenGL context come up.
    runMessages (1500);
    const auto framesIn = [&counter] (int milliseconds) {
        const auto before = counter.frames.load();
        runMessages (milliseconds);
        return counter.frames.load() - before;
    };

    const auto idle = framesIn (1000);
    std::cout << "frames drawn in a second: idle " << idle;
    EXPECT_LE (idle, 1) << "an unchanged window keeps being drawn (it was 200 times a second)";

    // Another window over part of the idle one, then gone: the part it uncovers is drawn again
    // although nothing in it changed (on a display without a compositor nothing else would).
    {
        struct Cover final : juce::Component
        {
            void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::magenta); }
        };

        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("editor-screenshots");
        folder.createDirectory();
        const auto window = editor->getScreenBounds();
        const auto shoot = [&] (const char* name) {
            return takeScreenshot (folder.getChildFile (name), [] { runMessages (5); }).getClippedImage (window);
        };
        const auto magentaPixels = [] (const juce::Image& image) {
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    count += image.getPixelAt (x, y) == juce::Colours::magenta ? 1 : 0;
            return count;
        };

        const auto before = shoot ("idle-before-cover.png");
        Cover cover;
        cover.setBounds (window.getX() + 200, window.getY() + 80, 300, 150);
        cover.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        cover.setVisible (true);
        cover.toFront (false);
        runMessages (500);
        EXPECT_GT (magentaPixels (shoot ("idle-covered.png")), 10000) << "the cover was not shown over the window";
        cover.removeFromDesktop();
        runMessages (500);
        const auto after = shoot ("idle-uncovered.png");
        EXPECT_EQ (magentaPixels (after), 0) << "the uncovered part was not drawn again: " << folder.getFullPathName();

        int differing = 0;
        for (int y = 0; y < before.getHeight(); ++y)
            for (int x = 0; x < before.getWidth(); ++x)
                differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
        EXPECT_LT (differing, 50) << "the uncovered window differs from the picture before";
    }

    // A tone through the processor: the bars rise, interval by interval.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 10; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (block * 512 + i) / 48000.0));

        processor.processBlock (buffer, midi);
    }

    const auto withLevels = framesIn (300);
    std::cout << ", after new levels " << withLevels;
    EXPECT_GE (withLevels, 1) << "new levels were not drawn";

    // The pointer over the bare graph, then 40 pixels on: the read-out follows it. Before, the
    // bars settle where the tone left them.
    const auto moveTo = [peer] (float x) {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, { x, 300.0f }, {},
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    };

    runMessages (1500);
    moveTo (300.0f);
    runMessages (200);
    moveTo (340.0f);
    const auto withPointer = framesIn (200);
    std::cout << ", after a pointer move " << withPointer;
    EXPECT_GE (withPointer, 1) << "the read-out did not follow the pointer";

    // Settings the engine takes without new levels: the whole graph follows them (the controls
    // that change draw only themselves).
    const auto setParameter = [this] (const char* id, float value) {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    runMessages (1500);
    setParameter ("level", -20.0f);
    const auto withOffset = framesIn (300);
    setParameter ("res", 3.0f);
    const auto withResolution = framesIn (300);
    std::cout << ", after a new level offset " << withOffset << ", after a new resolution " << withResolution << std::endl;
    EXPECT_GE (withOffset, 1) << "the graph did not follow the level offset";
    EXPECT_GE (withResolution, 1) << "the graph did not follow the resolution";
    EXPECT_EQ (graph->getNumValues(), 135);

    editor->removeFromDesktop();
}
