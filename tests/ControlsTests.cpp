#include "controls/LevelSlider.h"
#include "controls/OctaveSelect.h"
#include "controls/RmsSlider.h"
#include "controls/SettingsPanel.h"
#include "controls/SliderLabel.h"
#include "editor/UILayer.h"
#include "plugin/OstrelAudioProcessor.h"
#include "plugin/ParameterLayout.h"
#include "style/LogoAndTitle.h"
#include "style/VarnholdLogo.h"
#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
/** The first component of type T below `parent`, searched depth first. */
template <typename T>
T* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;

        if (auto* found = findChild<T> (*child))
            return found;
    }

    return nullptr;
}

/** Whether `component` is `ancestor` or lies somewhere inside it. */
bool isWithin (const juce::Component* component, const juce::Component& ancestor)
{
    return component == &ancestor || (component != nullptr && ancestor.isParentOf (component));
}

/** Presses the left button at `from` and releases it at `to` (both in root's coordinates).
    Like the framework's mouse dispatch, it hit-tests the tree (visibility, children that take no
    clicks) to find the component under `from`, then calls that component's mouseDown, a
    mouseDrag to `to` when the two differ, and mouseUp. Returns the component (null when
    nothing takes clicks there). No window is needed. */
juce::Component* pressAndRelease (juce::Component& root, juce::Point<int> from, juce::Point<int> to)
{
    auto* target = root.getComponentAt (from);

    if (target == nullptr)
        return nullptr;

    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto downPosition = target->getLocalPoint (&root, from).toFloat();
    const auto downTime = juce::Time::getCurrentTime();
    const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

    const auto event = [&] (juce::Point<int> rootPosition, bool dragged) {
        return juce::MouseEvent (source, target->getLocalPoint (&root, rootPosition).toFloat(), leftButton,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, target, target, downTime, downPosition,
                                 downTime, 1, dragged);
    };

    target->mouseDown (event (from, false));

    if (to != from)
        target->mouseDrag (event (to, true));

    target->mouseUp (event (to, to != from));
    return target;
}

juce::Component* click (juce::Component& root, juce::Point<int> position)
{
    return pressAndRelease (root, position, position);
}

/** Bounding box of the pixels of `image` inside `area` whose alpha exceeds half. */
juce::Rectangle<int> opaqueBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::RectangleList<int> pixels;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 128)
                pixels.addWithoutMerging ({ x, y, 1, 1 });

    return pixels.getBounds();
}

/** One 10 ms analysis interval (a little more at 48 kHz) of a full-scale 1 kHz sine. */
std::vector<float> oneIntervalOfSine()
{
    std::vector<float> sine (512);

    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) i / 48000.0f);

    return sine;
}

float peakLevel (const EQOptimizedProcessor& engine)
{
    std::vector<float> levels ((size_t) engine.getNumBands()), changes (levels.size());
    engine.getLevels (levels, changes);
    return *std::max_element (levels.begin(), levels.end());
}

/** Peak band level after the processor is fed one interval of the sine. The level detector
    averages over K = averaging time / 10 ms intervals, so this falls as 1 / K and tells which
    averaging time the engine's filter bank holds. */
float peakAfterOneInterval (OstrelAudioProcessor& processor)
{
    auto sine = oneIntervalOfSine();
    float* channels[] = { sine.data(), sine.data() };
    juce::AudioBuffer<float> buffer (channels, 2, (int) sine.size());
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return peakLevel (*processor.getEngine());
}

/** The same measurement on a separate engine at the default resolution, built with the given
    averaging time. */
float referencePeak (float averagingMs)
{
    BandPlan plan;
    plan.resolution = 1;
    EQOptimizedProcessor engine ([averagingMs] { return averagingMs; }, plan, 2);
    engine.prepare (48000.0, 512);

    const auto sine = oneIntervalOfSine();
    const float* channels[] = { sine.data(), sine.data() };
    engine.process (channels, (int) sine.size(), 2);
    return peakLevel (engine);
}

struct LabelPixels
{
    int white = 0, black = 0;
    int rightMostBlack = -1, leftMostWhite = std::numeric_limits<int>::max();
};

/** Sorts the clearly visible pixels of a transparent snapshot into white and black ones. */
LabelPixels classifyPixels (const juce::Image& image)
{
    LabelPixels result;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);

            if (pixel.getAlpha() < 128)
                continue;

            if (pixel.getBrightness() > 0.8f)
            {
                ++result.white;
                result.leftMostWhite = std::min (result.leftMostWhite, x);
            }
            else if (pixel.getBrightness() < 0.2f)
            {
                ++result.black;
                result.rightMostBlack = std::max (result.rightMostBlack, x);
            }
        }
    }

    return result;
}
} // namespace

class ControlsTest : public ::testing::Test
{
protected:
    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    /** Sets a parameter to a real value the way a host does, on the message thread, where
        the attachments apply it synchronously. */
    void setFromHost (const char* id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    float valueOf (const char* id) { return processor.parameters.getRawParameterValue (id)->load(); }

    OstrelAudioProcessor processor;
};

TEST_F (ControlsTest, UILayerPlacesTitleAndPanelForEverySize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> title, panel;
    };

    const Case cases[] = {
        { 960, 360, { 756, 12, 192, 76 }, { 828, 76, 132, 208 } },
        { 100, 100, { 12, 12, 76, 76 }, { 0, 76, 100, 0 } },
        { 20, 20, { 12, 12, 0, 0 }, { 0, 76, 20, 0 } },
        { 300, 120, { 96, 12, 192, 76 }, { 168, 76, 132, 0 } },
    };

    UILayer layer (processor);
    auto* title = findChild<LogoAndTitle> (layer);
    auto* panel = findChild<SettingsPanel> (layer);
    ASSERT_NE (title, nullptr);
    ASSERT_NE (panel, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        layer.setSize (c.width, c.height);
        EXPECT_EQ (title->getBounds(), c.title);
        EXPECT_EQ (panel->getBounds(), c.panel);
    }
}

TEST_F (ControlsTest, UILayerClicksReachThePanelWhereItOverlapsTheTitle)
{
    UILayer layer (processor);
    layer.setBounds (0, 0, 960, 360);
    layer.setVisible (true);
    auto* title = findChild<LogoAndTitle> (layer);
    auto* panel = findChild<SettingsPanel> (layer);

    // y = 80 lies in both the title (12..88) and the panel (76..284).
    EXPECT_TRUE (isWithin (click (layer, { 840, 80 }), *panel));
    EXPECT_EQ (valueOf (ParameterIDs::showSettings), 0.0f);
    EXPECT_EQ (valueOf (ParameterIDs::showLogo), 1.0f);

    EXPECT_TRUE (isWithin (click (layer, { 800, 40 }), *title));
    EXPECT_EQ (valueOf (ParameterIDs::showLogo), 0.0f);
    EXPECT_EQ (valueOf (ParameterIDs::showSettings), 0.0f);

    // The rest of the layer belongs to nobody but the layer, so the graph below sees it.
    EXPECT_EQ (layer.getComponentAt (400, 200), &layer);
}

TEST_F (ControlsTest, SettingsPanelCentresItsRows)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> level, time, resolution;
    };

    const Case cases[] = {
        { 208, { 12, 58, 108, 28 }, { 12, 90, 108, 28 }, { 12, 122, 108, 28 } },
        // Too short for the rows: they start above the margin and the last one is cut short.
        { 100, { 12, 4, 108, 28 }, { 12, 36, 108, 28 }, { 12, 68, 108, 20 } },
    };

    SettingsPanel panel (processor);
    auto* level = findChild<LevelSlider> (panel);
    auto* time = findChild<RmsSlider> (panel);
    auto* resolution = findChild<OctaveSelect> (panel);
    ASSERT_TRUE (level != nullptr && time != nullptr && resolution != nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        panel.setSize (132, c.height);
        EXPECT_EQ (level->getBounds(), c.level);
        EXPECT_EQ (time->getBounds(), c.time);
        EXPECT_EQ (resolution->getBounds(), c.resolution);
    }
}

TEST_F (ControlsTest, SettingsPanelDrawsItsTriangleAtTheRightEdge)
{
    SettingsPanel panel (processor);
    panel.setSize (132, 208);

    // The triangle's 8 x 10 box, allowing for anti-aliased edges.
    const juce::Rectangle<int> box (120, 99, 8, 10);
    const auto expectInBox = [&box] (juce::Rectangle<int> drawn) {
        EXPECT_TRUE (box.expanded (1).contains (drawn)) << drawn.toString();
        EXPECT_TRUE (drawn.contains (box.reduced (1))) << drawn.toString();
    };

    // Open: nothing else draws right of the rows, which end at x = 120.
    ASSERT_TRUE (panel.getToggleState());
    const auto open = panel.createComponentSnapshot (panel.getLocalBounds());
    expectInBox (opaqueBounds (open, { 120, 0, 12, 208 }));
    EXPECT_GT (open.getPixelAt (121, 104).getBrightness(), 0.9f);
    EXPECT_EQ (open.getPixelAt (127, 100).getAlpha(), 0); // points right: the top-right corner is empty

    // Closed: the left-pointing triangle is all that is drawn.
    setFromHost (ParameterIDs::showSettings, 0.0f);
    const auto closed = panel.createComponentSnapshot (panel.getLocalBounds());
    expectInBox (opaqueBounds (closed, closed.getBounds()));
    EXPECT_EQ (closed.getPixelAt (120, 100).getAlpha(), 0); // points left: the top-left corner is empty
}

TEST_F (ControlsTest, SettingsPanelTogglesOnClicksThatNoControlTakes)
{
    SettingsPanel panel (processor);
    panel.setBounds (0, 0, 132, 208);
    panel.setVisible (true);
    auto* level = findChild<LevelSlider> (panel);
    auto* levelBar = findChild<juce::Slider> (*level);
    auto* resolution = findChild<OctaveSelect> (panel);

    const auto expectOpen = [&] (bool open) {
        EXPECT_EQ (panel.getToggleState(), open);
        EXPECT_EQ (valueOf (ParameterIDs::showSettings), open ? 1.0f : 0.0f);
        EXPECT_EQ (level->isVisible(), open);
        EXPECT_EQ (resolution->isVisible(), open);
        EXPECT_EQ (findChild<RmsSlider> (panel)->isVisible(), open);
    };

    expectOpen (true);

    // A click on the level bar goes to the slider (through the label above it) and sets the
    // value under the mouse: a quarter of the way along -30..10 dB.
    EXPECT_EQ (click (panel, { 15 + 1 + 25, 72 }), levelBar);
    expectOpen (true);
    EXPECT_NEAR (valueOf (ParameterIDs::level), -20.0f, 0.01f);
    EXPECT_EQ (processor.getEngine()->getLevelOffset(), (int) valueOf (ParameterIDs::level));

    // A drag along the time bar to beyond its right end sets 500 ms, and the engine follows.
    auto* timeBar = findChild<juce::Slider> (*findChild<RmsSlider> (panel));
    EXPECT_EQ (pressAndRelease (panel, { 20, 104 }, { 200, 104 }), timeBar);
    expectOpen (true);
    EXPECT_EQ (valueOf (ParameterIDs::time), 500.0f);
    EXPECT_FLOAT_EQ (peakAfterOneInterval (processor), referencePeak (500.0f));

    // The selector's row belongs to the selector too.
    EXPECT_TRUE (isWithin (panel.getComponentAt (66, 136), *resolution));

    const juce::Point<int> panelOnly[] = {
        { 5, 5 },    // top margin
        { 66, 88 },  // between the level and time rows
        { 124, 104 } // on the triangle, which takes no clicks of its own
    };

    bool open = true;

    for (const auto point : panelOnly)
    {
        SCOPED_TRACE (point.toString());
        EXPECT_EQ (click (panel, point), &panel);
        open = ! open;
        expectOpen (open);
    }

    // Closed, the rows are part of the panel too.
    EXPECT_EQ (click (panel, { 66, 72 }), &panel);
    expectOpen (true);
}

TEST_F (ControlsTest, HostChangesShowAndHidePanelAndLogo)
{
    UILayer layer (processor);
    layer.setSize (960, 360);
    auto* panel = findChild<SettingsPanel> (layer);
    auto* level = findChild<LevelSlider> (*panel);
    auto* title = findChild<LogoAndTitle> (layer);
    auto* logo = findChild<VarnholdLogo> (*title);
    auto* titleLabel = findChild<juce::Label> (*title);

    for (const auto value : { 0.0f, 1.0f, 0.0f })
    {
        const auto on = value > 0.5f;
        setFromHost (ParameterIDs::showSettings, value);
        EXPECT_EQ (panel->getToggleState(), on);
        EXPECT_EQ (level->isVisible(), on);

        setFromHost (ParameterIDs::showLogo, value);
        EXPECT_EQ (logo->isVisible(), on);
        EXPECT_EQ (titleLabel->isVisible(), on);
    }
}

TEST_F (ControlsTest, HostChangesMoveTheControlsAndTheEngine)
{
    UILayer layer (processor);
    auto* comboBox = findChild<juce::ComboBox> (*findChild<OctaveSelect> (layer));
    auto* levelBar = findChild<juce::Slider> (*findChild<LevelSlider> (layer));
    auto* timeBar = findChild<juce::Slider> (*findChild<RmsSlider> (layer));

    setFromHost (ParameterIDs::res, 6.0f);
    EXPECT_EQ (comboBox->getSelectedId(), 7);
    EXPECT_EQ (comboBox->getText(), "1/96 octave");
    EXPECT_EQ (processor.getEngine()->getResolution(), 6);

    setFromHost (ParameterIDs::level, -20.0f);
    EXPECT_NEAR (levelBar->getValue(), -20.0, 1e-4);
    EXPECT_EQ (processor.getEngine()->getLevelOffset(), (int) levelBar->getValue());

    setFromHost (ParameterIDs::res, 1.0f);
    setFromHost (ParameterIDs::time, 500.0f);
    EXPECT_NEAR (timeBar->getValue(), 500.0, 1e-3);
    EXPECT_FLOAT_EQ (peakAfterOneInterval (processor), referencePeak (500.0f));
}

// The road of a host's change with no window open, which used to end at the parameter.
TEST_F (ControlsTest, HostChangesReachTheEngineWithNoControlOpen)
{
    setFromHost (ParameterIDs::time, 500.0f);
    setFromHost (ParameterIDs::level, -20.0f);
    EXPECT_EQ (processor.getEngine()->getLevelOffset(), -20);

    const auto peak = peakAfterOneInterval (processor);
    EXPECT_FLOAT_EQ (peak, referencePeak (500.0f));
    EXPECT_LT (5.0f * peak, referencePeak (50.0f)); // the measurement tells the two apart

    setFromHost (ParameterIDs::res, 4.0f);
    EXPECT_EQ (processor.getEngine()->getResolution(), 4);
    EXPECT_EQ (processor.getEngine()->getNumBands(), resolutions[4].bankSize);
}

// Opening the controls finds the engine where the parameters put it, and neither switches nor
// rebuilds it: the levels analysed so far stay. A pick then reaches parameter and engine.
TEST_F (ControlsTest, OpeningTheControlsLeavesTheEngineAsItIs)
{
    setFromHost (ParameterIDs::res, 4.0f);
    setFromHost (ParameterIDs::level, -20.0f);
    const auto peak = peakAfterOneInterval (processor);
    ASSERT_GT (peak, 0.0f);

    UILayer layer (processor);
    auto* comboBox = findChild<juce::ComboBox> (*findChild<OctaveSelect> (layer));

    EXPECT_EQ (comboBox->getText(), "1/24 octave");
    EXPECT_EQ (processor.getEngine()->getResolution(), 4);
    EXPECT_EQ (processor.getEngine()->getLevelOffset(), -20);
    EXPECT_EQ (peakLevel (*processor.getEngine()), peak);

    comboBox->setSelectedId (8, juce::sendNotificationSync);
    EXPECT_EQ (valueOf (ParameterIDs::res), 7.0f);
    EXPECT_EQ (processor.getEngine()->getResolution(), 7);
    EXPECT_EQ (processor.getEngine()->getNumBands(), 2169);
}

// A host may set parameters from any thread, the audio thread included: the change waits for
// the message thread instead of reconfiguring the engine from the calling thread.
TEST_F (ControlsTest, ChangesFromAnotherThreadReachTheEngineOnTheMessageThread)
{
    std::thread hostThread ([this] {
        setFromHost (ParameterIDs::time, 500.0f);
        setFromHost (ParameterIDs::level, -12.0f);
    });
    hostThread.join();

    ASSERT_EQ (valueOf (ParameterIDs::level), -12.0f);
    EXPECT_EQ (processor.getEngine()->getLevelOffset(), 0);

    // Both arrive with the next poll, without a rebuild (the resolution stays), so the peak
    // shows the averaging time the route set.
    runMessages (10 * OstrelAudioProcessor::settingsPollMs);
    EXPECT_EQ (processor.getEngine()->getLevelOffset(), -12);
    EXPECT_FLOAT_EQ (peakAfterOneInterval (processor), referencePeak (500.0f));
}

// The same for a window opened before the timer came round: it opens on the new settings.
TEST_F (ControlsTest, AnEditorOpensOnSettingsStillWaitingForTheMessageThread)
{
    std::thread hostThread ([this] { setFromHost (ParameterIDs::res, 5.0f); });
    hostThread.join();
    ASSERT_EQ (processor.getEngine()->getResolution(), 1);

    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (processor.getEngine()->getResolution(), 5);
}

TEST_F (ControlsTest, OctaveSelectListsTheEightResolutionsInOrder)
{
    OctaveSelect selector (processor);
    auto* comboBox = findChild<juce::ComboBox> (selector);
    // clang-format off
    const juce::StringArray expected { "1/1 octave",  "1/3 octave",  "1/6 octave",  "1/12 octave",
                                       "1/24 octave", "1/48 octave", "1/96 octave", "1/192 octave" };
    // clang-format on

    ASSERT_EQ (comboBox->getNumItems(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ (comboBox->getItemText (i), expected[i]);
        EXPECT_EQ (comboBox->getItemId (i), i + 1);
    }

    EXPECT_EQ (comboBox->getSelectedId(), 2); // default "res" 1
}

TEST_F (ControlsTest, SlidersPrintTheWholeValueWithTheirUnit)
{
    LevelSlider level (processor);
    RmsSlider time (processor);
    auto* levelBar = findChild<juce::Slider> (level);
    auto* timeBar = findChild<juce::Slider> (time);

    const auto textOf = [] (juce::Slider* s) { return s->getTextFromValue (s->getValue()); };

    // A drag to -12.6: the label shows the whole dB the engine and the scale use, truncated
    // toward zero.
    levelBar->setValue (-12.6, juce::sendNotificationSync);
    EXPECT_EQ (textOf (levelBar), "-12 dB");
    EXPECT_EQ (processor.getEngine()->getLevelOffset(), -12);
    EXPECT_NEAR (valueOf (ParameterIDs::level), -12.6f, 1e-4f);

    struct Case
    {
        const char* id;
        float value;
        juce::Slider* bar;
        const char* text;
    };

    // clang-format off
    const Case cases[] = {
        { ParameterIDs::level, 0.0f, levelBar, "0 dB" },     { ParameterIDs::level, -30.0f, levelBar, "-30 dB" },
        { ParameterIDs::level, 10.0f, levelBar, "10 dB" },   { ParameterIDs::level, -0.4f, levelBar, "0 dB" },
        { ParameterIDs::level, -28.8f, levelBar, "-28 dB" }, { ParameterIDs::level, 9.7f, levelBar, "9 dB" },
        { ParameterIDs::time, 50.0f, timeBar, "50 ms" },     { ParameterIDs::time, 500.0f, timeBar, "500 ms" },
        { ParameterIDs::time, 10.0f, timeBar, "10 ms" },     { ParameterIDs::time, 123.5f, timeBar, "124 ms" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        setFromHost (c.id, c.value);
        EXPECT_EQ (textOf (c.bar), c.text) << c.id << " " << c.value;

        if (c.bar == levelBar)
        {
            EXPECT_EQ (juce::String (processor.getEngine()->getLevelOffset()) + " dB", c.text) << c.value;
        }
    }
}

TEST_F (ControlsTest, SliderLabelTextIsBlackOverTheFillAndWhiteBeyond)
{
    LevelSlider level (processor);
    level.setSize (114, 34);
    auto* label = findChild<SliderLabel> (level);
    auto* bar = findChild<juce::Slider> (level);
    ASSERT_EQ (label->getBounds(), bar->getBounds());

    setFromHost (ParameterIDs::level, -30.0f);
    const auto atMinimum = classifyPixels (label->createComponentSnapshot (label->getLocalBounds()));
    EXPECT_GT (atMinimum.white, 20);
    EXPECT_EQ (atMinimum.black, 0);

    setFromHost (ParameterIDs::level, 10.0f);
    const auto atMaximum = classifyPixels (label->createComponentSnapshot (label->getLocalBounds()));
    EXPECT_GT (atMaximum.black, 20);
    EXPECT_EQ (atMaximum.white, 0);

    // Half way the split runs through the middle of the text.
    setFromHost (ParameterIDs::level, -10.0f);
    const auto split = (int) bar->getPositionOfValue (-10.0);
    const auto halfWay = classifyPixels (label->createComponentSnapshot (label->getLocalBounds()));
    EXPECT_GT (halfWay.black, 10);
    EXPECT_GT (halfWay.white, 10);
    EXPECT_LT (halfWay.rightMostBlack, split);
    EXPECT_GE (halfWay.leftMostWhite, split);
}

TEST_F (ControlsTest, TitleLabelSitsBelowTheLogo)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> label;
    };

    const Case cases[] = {
        { 76, { 0, 32, 192, 28 } },
        { 60, { 0, 32, 192, 12 } },
        { 40, { 0, 24, 192, 0 } },
    };

    LogoAndTitle title (*processor.parameters.getParameter (ParameterIDs::showLogo));
    auto* label = findChild<juce::Label> (title);
    auto* logo = findChild<VarnholdLogo> (title);
    EXPECT_EQ (label->getText(), "OSTREL");
    EXPECT_EQ (label->getJustificationType(), juce::Justification::topRight);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        title.setSize (192, c.height);
        EXPECT_EQ (label->getBounds(), c.label);
        EXPECT_EQ (logo->getBounds(), juce::Rectangle<int> (0, 0, 192, c.height));
    }
}

TEST_F (ControlsTest, HiddenLogoComesBackWithAClickOnItsEmptyArea)
{
    setFromHost (ParameterIDs::showLogo, 0.0f);

    LogoAndTitle title (*processor.parameters.getParameter (ParameterIDs::showLogo));
    title.setBounds (0, 0, 192, 76);
    title.setVisible (true);
    auto* label = findChild<juce::Label> (title);
    auto* logo = findChild<VarnholdLogo> (title);
    EXPECT_FALSE (logo->isVisible());
    EXPECT_FALSE (label->isVisible());

    EXPECT_EQ (click (title, { 100, 40 }), &title);
    EXPECT_EQ (valueOf (ParameterIDs::showLogo), 1.0f);
    EXPECT_TRUE (logo->isVisible());
    EXPECT_TRUE (label->isVisible());

    // Shown, logo and label still leave the click to the button.
    EXPECT_EQ (click (title, { 180, 40 }), &title);
    EXPECT_EQ (valueOf (ParameterIDs::showLogo), 0.0f);
    EXPECT_FALSE (logo->isVisible());
}

TEST (ControlsLogo, DocumentHasTheExpectedStructure)
{
    const auto svg = juce::XmlDocument::parse (VarnholdLogo::getSvgDocument());
    ASSERT_NE (svg, nullptr);
    EXPECT_TRUE (VarnholdLogo::getSvgDocument().startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE (VarnholdLogo::getSvgDocument().contains ("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\""));

    EXPECT_EQ (svg->getTagName(), "svg");
    EXPECT_EQ (svg->getStringAttribute ("version"), "1.1");
    EXPECT_EQ (svg->getStringAttribute ("xmlns"), "http://www.w3.org/2000/svg");
    EXPECT_EQ (svg->getStringAttribute ("xmlns:xlink"), "http://www.w3.org/1999/xlink");
    EXPECT_EQ (svg->getStringAttribute ("width"), "185.981");
    EXPECT_EQ (svg->getStringAttribute ("height"), "37");
    EXPECT_EQ (svg->getStringAttribute ("viewBox"), "0, 0, 185.981, 37");

    ASSERT_EQ (svg->getNumChildElements(), 1);
    const auto* group = svg->getChildElement (0);
    EXPECT_EQ (group->getStringAttribute ("transform"), "translate(-257.385, -223)");

    ASSERT_EQ (group->getNumChildElements(), 13);
    const auto* mark = group->getChildElement (0);
    EXPECT_EQ (mark->getTagName(), "g");
    EXPECT_EQ (mark->getNumChildElements(), 10);

    int numPaths = 0;
    const auto checkPath = [&numPaths] (const juce::XmlElement& path) {
        ++numPaths;
        EXPECT_EQ (path.getTagName(), "path");
        EXPECT_EQ (path.getStringAttribute ("fill"), "#FFFFFE");
        const auto commands = path.getStringAttribute ("d").retainCharacters ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        EXPECT_TRUE (commands.containsOnly ("MLQCZ")) << commands;
    };

    for (auto* path : mark->getChildIterator())
        checkPath (*path);

    for (int i = 1; i < group->getNumChildElements(); ++i)
        checkPath (*group->getChildElement (i));

    EXPECT_EQ (numPaths, 22);
}

TEST (ControlsLogo, DrawsAtScaleOneFromTheTopLeftAndClipsWhenNarrow)
{
    VarnholdLogo wide;
    wide.setSize (192, 76);
    const auto image = wide.createComponentSnapshot (wide.getLocalBounds());

    // The outlines fill the 185.981 x 37 view box, no more and no less.
    const auto drawn = opaqueBounds (image, image.getBounds());
    EXPECT_EQ (drawn.getX(), 0);
    EXPECT_EQ (drawn.getY(), 0);
    EXPECT_NEAR (drawn.getRight(), 186, 1);
    EXPECT_NEAR (drawn.getBottom(), 37, 1);

    const auto barColour = image.getPixelAt (3, 30); // inside the mark's first bar
    EXPECT_EQ (barColour.getARGB(), 0xfffffffe);

    VarnholdLogo narrow;
    narrow.setSize (120, 76);
    const auto clipped = narrow.createComponentSnapshot (narrow.getLocalBounds());

    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 120; ++x)
            ASSERT_EQ (clipped.getPixelAt (x, y), image.getPixelAt (x, y)) << x << ", " << y;
}
