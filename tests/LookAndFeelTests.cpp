/*
 * Tests OstrelLookAndFeel's colour table, its colour-scheme switching and how it draws and lays
 * out document-window buttons, file-browser rows, combo boxes, sliders, popup-menu items and
 * button backgrounds. Most drawing tests call one look-and-feel draw method through render, which
 * paints into a cleared ARGB image, and then read pixels directly or through maxAlpha and
 * coverage. LookAndFeelTest gives each test a fresh look-and-feel in lf. Tests that attach lf to a
 * component detach it again with setLookAndFeel (nullptr) before the component leaves scope.
 */
#include "style/OstrelLookAndFeel.h"
#include "style/OstrelLookAndFeel_DocumentWindowButton.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

namespace
{
using juce::Colour;
using juce::Image;
using juce::OstrelLookAndFeel;

// One row of the expected colour table: a raw colour ID and the 32-bit colour that findColour must
// return for it.
struct ColourEntry
{
    int id;
    // Alpha is the high byte, so 0x00000000 is fully transparent and 0xff080808 is an opaque
    // near-black.
    juce::uint32 argb;
};

// The full colour table for the plug-in scheme, by raw colour ID, as the host framework numbers them.
// clang-format off
const ColourEntry expectedColours[] = {
    // TextButton
    { 0x1000100, 0x00000000 }, { 0x1000101, 0xffffffff }, { 0x1000103, 0xff000000 }, { 0x1000102, 0xffffffff },
    // ToggleButton
    { 0x1006501, 0xffffffff }, { 0x1006502, 0xffffffff }, { 0x1006503, 0x7fffffff },
    // TextEditor
    { 0x1000200, 0x00000000 }, { 0x1000201, 0xffffffff }, { 0x1000202, 0xffffffff }, { 0x1000203, 0xff000000 },
    { 0x1000205, 0x00000000 }, { 0x1000206, 0x00000000 }, { 0x1000207, 0x00000000 },
    // CaretComponent
    { 0x1000204, 0x00000000 },
    // Label
    { 0x1000280, 0x00000000 }, { 0x1000281, 0xffffffff }, { 0x1000282, 0x00000000 }, { 0x1000284, 0xffffffff },
    // ScrollBar
    { 0x1000300, 0x00000000 }, { 0x1000400, 0x00000000 }, { 0x1000401, 0x00000000 },
    // TreeView
    { 0x1000501, 0x00000000 }, { 0x1000500, 0x00000000 }, { 0x1000502, 0x00000000 }, { 0x1000503, 0x00000000 },
    { 0x1000504, 0x00000000 }, { 0x1000505, 0x00000000 },
    // PopupMenu
    { 0x1000700, 0xaa000000 }, { 0x1000600, 0xffffffff }, { 0x1000601, 0xffffffff }, { 0x1000800, 0xff000000 },
    { 0x1000900, 0xffffffff },
    // ComboBox
    { 0x1000d00, 0x00000000 }, { 0x1000c00, 0x00000000 }, { 0x1000a00, 0xffffffff }, { 0x1000b00, 0x00000000 },
    { 0x1000e00, 0xffffffff },
    // PropertyComponent, TextPropertyComponent, BooleanPropertyComponent
    { 0x1008300, 0x00000000 }, { 0x1008301, 0xffffffff },
    { 0x100e401, 0x00000000 }, { 0x100e402, 0xffffffff }, { 0x100e403, 0x00000000 },
    { 0x100e801, 0x00000000 }, { 0x100e803, 0x00000000 },
    // ListBox
    { 0x1002800, 0x00000000 }, { 0x1002810, 0x00000000 }, { 0x1002820, 0xffffffff },
    // Slider
    { 0x1001200, 0x00000000 }, { 0x1001300, 0x00000000 }, { 0x1001310, 0xffffffff }, { 0x1001311, 0xffffffff },
    { 0x1001312, 0x00000000 }, { 0x1001400, 0xffffffff }, { 0x1001500, 0x00000000 }, { 0x1001600, 0xffffffff },
    { 0x1001700, 0x00000000 },
    // ResizableWindow, DocumentWindow
    { 0x1005700, 0xff080808 }, { 0x1005701, 0xffffffff },
    // AlertWindow
    { 0x1001800, 0x00000000 }, { 0x1001810, 0xffffffff }, { 0x1001820, 0x00000000 },
    // ProgressBar
    { 0x1001900, 0x00000000 }, { 0x1001a00, 0xffffffff },
    // TooltipWindow
    { 0x1001b00, 0xffffffff }, { 0x1001c00, 0xff000000 }, { 0x1001c10, 0x00000000 },
    // TabbedComponent, TabbedButtonBar
    { 0x1005800, 0x00000000 }, { 0x1005801, 0x00000000 }, { 0x1005812, 0x7f000000 }, { 0x1005814, 0x00000000 },
    // Toolbar
    { 0x1003200, 0x66000000 }, { 0x1003210, 0x00000000 }, { 0x1003220, 0x33ffffff }, { 0x1003230, 0x7fffffff },
    { 0x1003240, 0xffffffff }, { 0x1003250, 0x00000000 },
    // DrawableButton
    { 0x1004010, 0xffffffff }, { 0x1004013, 0xff000000 }, { 0x1004011, 0x00000000 }, { 0x1004012, 0xffffffff },
    // HyperlinkButton
    { 0x1001f00, 0xff9999ff },
    // GroupComponent, BubbleComponent
    { 0x1005400, 0x00000000 }, { 0x1005410, 0xffffffff }, { 0x1000af0, 0x00000000 }, { 0x1000af1, 0x00000000 },
    // DirectoryContentsDisplayComponent, LassoComponent
    { 0x1000540, 0xffffffff }, { 0x1000541, 0xffffffff }, { 0x1000440, 0x00000000 }, { 0x1000441, 0x00000000 },
    // MidiKeyboardComponent; the up/down button and shadow IDs are the keyboard classes' current ones
    { 0x1005000, 0xffffffff }, { 0x1005001, 0xff000000 }, { 0x1005002, 0x66000000 }, { 0x1005003, 0x80ffff00 },
    { 0x1005004, 0xffb6b600 }, { 0x1005005, 0xff000000 },
    { juce::KeyboardComponentBase::upDownButtonBackgroundColourId, 0xffd3d3d3 },
    { juce::KeyboardComponentBase::upDownButtonArrowColourId, 0xff000000 },
    { juce::MidiKeyboardComponent::shadowColourId, 0x4c000000 },
    // CodeEditorComponent
    { 0x1004500, 0x00000000 }, { 0x1004502, 0xffffffff }, { 0x1004503, 0xffffffff }, { 0x1004504, 0x7fffffff },
    { 0x1004505, 0x00000000 },
    // ColourSelector, KeyMappingEditorComponent, FileSearchPathListComponent, FileChooserDialogBox
    { 0x1007000, 0x00000000 }, { 0x1007001, 0xffffffff }, { 0x100ad00, 0x00000000 }, { 0x100ad01, 0xffffffff },
    { 0x1004100, 0xaa000000 }, { 0x1000850, 0xffffffff },
};
// clang-format on

template <typename Draw>
Image render (int width, int height, Draw&& draw)
{
    // The last argument clears the image, so every pixel starts at alpha 0 and any non-zero alpha
    // was painted by draw.
    Image image (Image::ARGB, width, height, true);

    {
        // The Graphics lives in its own scope, so it is destroyed before the image is returned.
        juce::Graphics g (image);
        draw (g);
    }

    return image;
}

// Returns the highest alpha over the whole image, or 0 if nothing was painted. The combo-box test
// uses it to read the arrow's opacity.
juce::uint8 maxAlpha (const Image& image)
{
    juce::uint8 result = 0;

    // Scans every pixel, so the cost grows with width times height. The test images are at most
    // 100 × 24 pixels.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            result = juce::jmax (result, image.getPixelAt (x, y).getAlpha());

    return result;
}

// Sum of one channel's premultiplied coverage (0..1 per pixel) along a row or a column.
enum class Channel
{
    red,
    green,
    blue
};

// Walks one full column (alongColumn true, at = x) or one full row (at = y) and adds up the chosen
// channel's level times alpha. A fully covered pixel of that colour adds 1 and a half-covered edge
// pixel about 0.5, so a 6-pixel-wide opaque green track crossed once sums to about 6.
float coverage (const Image& image, Channel channel, bool alongColumn, int at)
{
    // A column is as long as the image is high, a row as long as it is wide.
    const auto length = alongColumn ? image.getHeight() : image.getWidth();
    auto sum = 0.0f;

    for (int i = 0; i < length; ++i)
    {
        const auto c = alongColumn ? image.getPixelAt (at, i) : image.getPixelAt (i, at);
        const auto level = channel == Channel::red ? c.getFloatRed()
                                                   : (channel == Channel::green ? c.getFloatGreen() : c.getFloatBlue());
        // getPixelAt returns unpremultiplied levels, so multiplying by alpha makes an antialiased
        // edge count only as much as it covers.
        sum += level * c.getFloatAlpha();
    }

    return sum;
}

class LookAndFeelTest : public testing::Test
{
protected:
    // gtest builds a new fixture for each test, so colour-scheme changes made in one test do not
    // carry into the next.
    OstrelLookAndFeel lf;
};

//==============================================================================
TEST_F (LookAndFeelTest, ColourTableFollowsPluginScheme)
{
    // Guards the table's size, so an entry dropped or added by accident fails here and not
    // silently.
    EXPECT_EQ (std::size (expectedColours), 110u);

    for (const auto& entry : expectedColours)
    {
        // Puts the hex ID in any failure message, since the table does not name the colour IDs.
        SCOPED_TRACE (juce::String::toHexString (entry.id).toStdString());
        EXPECT_EQ (lf.findColour (entry.id).getARGB(), entry.argb);
    }

    // An ID the table leaves out takes the V4 base's value for the same scheme: here the outline.
    EXPECT_EQ (lf.findColour (juce::ComboBox::focusedOutlineColourId).getARGB(), 0x00000000u);
}

// Switches between the plugin scheme and the V4 dark scheme and checks that the whole table
// follows each switch and comes back unchanged.
TEST_F (LookAndFeelTest, SetColourSchemeRebuildsTable)
{
    // Reads every ID in the table, in table order, so two snapshots can be compared as whole
    // vectors.
    const auto snapshot = [this] {
        std::vector<juce::uint32> colours;

        for (const auto& entry : expectedColours)
            colours.push_back (lf.findColour (entry.id).getARGB());

        return colours;
    };

    const auto original = snapshot();

    // Applying the scheme that is already in use must leave every colour unchanged.
    lf.setColourScheme (OstrelLookAndFeel::getPluginColourScheme());
    EXPECT_EQ (snapshot(), original);

    lf.setColourScheme (juce::LookAndFeel_V4::getDarkColourScheme());
    // The dark scheme's window and popup backgrounds are both 0xff323e44, which no entry in the
    // plugin table has, so the table really was rebuilt.
    EXPECT_EQ (lf.findColour (juce::ResizableWindow::backgroundColourId).getARGB(), 0xff323e44u);
    EXPECT_EQ (lf.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff323e44u);
    EXPECT_NE (snapshot(), original);

    // Switching back must restore every colour, with nothing left over from the dark scheme.
    lf.setColourScheme (OstrelLookAndFeel::getPluginColourScheme());
    EXPECT_EQ (snapshot(), original);
    EXPECT_TRUE (lf.getCurrentColourScheme() == OstrelLookAndFeel::getPluginColourScheme());
}

//==============================================================================
TEST_F (LookAndFeelTest, DocumentWindowButtonsArePositionedSideBySide)
{
    // One layout to check: the side the buttons sit on, whether a maximise button is passed, and
    // the expected bounds of each button.
    struct Case
    {
        bool onLeft;
        bool withMaximise;
        juce::Rectangle<int> close, maximise, minimise;
    };

    // Title bar at (10, 5), 200 × 20: buttons are 24 wide and keep the full title-bar height.
    const Case cases[] = {
        { false, true, { 186, 5, 24, 20 }, { 162, 5, 24, 20 }, { 138, 5, 24, 20 } },
        { true, true, { 10, 5, 24, 20 }, { 58, 5, 24, 20 }, { 34, 5, 24, 20 } },
        { false, false, { 186, 5, 24, 20 }, {}, { 162, 5, 24, 20 } },
    };

    // A window with no title-bar buttons of its own. The test's buttons are positioned against it
    // but never added to it.
    juce::DocumentWindow window ("window", juce::Colours::black, 0, false);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.onLeft ? "left" : "right") + (c.withMaximise ? "" : ", no maximise"));

        // New buttons for each case, so bounds left by one case cannot make the next one pass.
        std::unique_ptr<juce::Button> close (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
        std::unique_ptr<juce::Button> maximise (lf.createDocumentWindowButton (juce::DocumentWindow::maximiseButton));
        std::unique_ptr<juce::Button> minimise (lf.createDocumentWindowButton (juce::DocumentWindow::minimiseButton));

        // The title bar spans x = 10 to 210. On the right the close button takes 210 − 24 = 186,
        // then maximise 162, then minimise 138. On the left close is at 10, then minimise 34, then
        // maximise 58. With a null maximise, minimise moves up to 162.
        lf.positionDocumentWindowButtons (window, 10, 5, 200, 20, minimise.get(),
                                          c.withMaximise ? maximise.get() : nullptr, close.get(), c.onLeft);

        EXPECT_EQ (close->getBounds(), c.close);
        EXPECT_EQ (minimise->getBounds(), c.minimise);

        // Without a maximise button there are no bounds to check for it.
        if (c.withMaximise)
        {
            EXPECT_EQ (maximise->getBounds(), c.maximise);
        }
    }
}

// The same button class draws a grey background when it stands alone and a transparent one inside
// a window that uses lf.
TEST_F (LookAndFeelTest, DocumentWindowButtonTakesBackgroundFromWindowLookAndFeel)
{
    std::unique_ptr<juce::Button> loose (lf.createDocumentWindowButton (juce::DocumentWindow::closeButton));
    ASSERT_NE (dynamic_cast<juce::OstrelLookAndFeel_DocumentWindowButton*> (loose.get()), nullptr);
    // The button is named from the button type it was created for.
    EXPECT_EQ (loose->getName(), "close");

    // Outside any window the button is grey behind its shape.
    loose->setSize (24, 20);
    // Pixel (0, 0) is a corner, taken to lie outside the button's shape, so it shows only the
    // background.
    EXPECT_EQ (loose->createComponentSnapshot (loose->getLocalBounds()).getPixelAt (0, 0).getARGB(), 0xff808080u);

    // In a window drawn with this look-and-feel it takes the (transparent) widget background.
    juce::DocumentWindow window ("window", juce::Colours::black, juce::DocumentWindow::allButtons, false);
    // The title-bar button is fetched only after lf is attached, and the dynamic_cast check
    // confirms that lf created it.
    window.setLookAndFeel (&lf);
    window.setSize (300, 200);

    auto* close = window.getCloseButton();
    ASSERT_NE (dynamic_cast<juce::OstrelLookAndFeel_DocumentWindowButton*> (close), nullptr);
    // The widget background in the plugin table is 0x00000000, so the corner pixel keeps alpha 0.
    EXPECT_EQ (close->createComponentSnapshot (close->getLocalBounds()).getPixelAt (0, 0).getAlpha(), 0);

    // Detaches lf before the window is destroyed at the end of the scope.
    window.setLookAndFeel (nullptr);
}

// drawFileBrowserRow must set the list's text colour on every call: black for a selected row,
// white otherwise.
TEST_F (LookAndFeelTest, FileBrowserRowSetsListTextColour)
{
    juce::TimeSliceThread thread ("file list");
    juce::DirectoryContentsList contents (nullptr, thread);
    juce::FileListComponent list (contents);

    // Alternate so that each call must overwrite the previous colour.
    for (const auto selected : { true, false, true, false })
    {
        // The rendered image is thrown away. Only the colour the draw call leaves on the list is
        // checked.
        render (300, 20, [&] (juce::Graphics& g) {
            lf.drawFileBrowserRow (g, 300, 20, juce::File(), "notes.txt", nullptr, "1 KB", "today", false, selected,
                                   0, list);
        });

        EXPECT_TRUE (list.isColourSpecified (juce::DirectoryContentsDisplayComponent::textColourId));
        EXPECT_EQ (list.findColour (juce::DirectoryContentsDisplayComponent::textColourId).getARGB(),
                   selected ? 0xff000000u : 0xffffffffu);
    }
}

//==============================================================================
TEST_F (LookAndFeelTest, ComboBoxArrowSitsInNarrowZone)
{
    // Runs once enabled and once disabled, since these draw the arrow at different opacities.
    for (const auto enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");

        // A new box for each pass, so the enabled state and look-and-feel of one pass cannot leak
        // into the next.
        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        box.setBounds (0, 0, 100, 24);
        box.setEnabled (enabled);

        const auto image = render (100, 24, [&] (juce::Graphics& g) {
            // Draws the box at full size (100 × 24) with its button area covering the whole box.
            lf.drawComboBox (g, 100, 24, false, 0, 0, 100, 24, box);
        });

        // Background and outline are transparent, so only the arrow shows: white at 0.9 or 0.2.
        const auto arrowAlpha = maxAlpha (image);

        if (enabled)
        {
            // White at 0.9 alpha is 0.9 × 255 = 229.5, hence a tolerance of 1 around 230.
            EXPECT_NEAR (arrowAlpha, 230, 1);
        }
        else
        {
            // 0.2 × 255 = 51 exactly.
            EXPECT_EQ (arrowAlpha, 51);
        }

        // Pixels whose centres lie on (87,10)-(92,15) and (92,15)-(97,10) are fully covered.
        // clang-format off
        for (const auto p : { juce::Point<int> (88, 11), { 89, 12 }, { 90, 13 }, { 91, 14 }, { 93, 13 }, { 94, 12 },
                              { 95, 11 }, { 96, 10 } })
        // clang-format on
        {
            const auto c = image.getPixelAt (p.x, p.y);
            EXPECT_EQ (c.getAlpha(), arrowAlpha) << p.toString();
            // The arrow must be near-white, at least 250 in every channel, and not tinted by any
            // background.
            EXPECT_GE (juce::jmin (c.getRed(), c.getGreen(), c.getBlue()), 250) << p.toString();
        }

        // Nothing left of the arrow (where a 30-pixel arrow zone would draw) or below its tip.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 86; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;

        // Row 17 lies below the tip at y = 15 plus the stroke's width, so it must stay empty from
        // column 86 to the right edge.
        for (int x = 86; x < 100; ++x)
            EXPECT_EQ (image.getPixelAt (x, 17).getAlpha(), 0) << x;

        box.setLookAndFeel (nullptr);
    }
}

// Checks the bounds and font of the combo box's text label at a normal height and at a very small
// one.
TEST_F (LookAndFeelTest, ComboBoxTextLabelLayout)
{
    struct Case
    {
        int height;
        juce::Rectangle<int> labelBounds;
        float fontHeight;
    };

    // At 24 high the label is inset 1 pixel on each side vertically (22 high) and ends at x = 85,
    // which leaves the arrow zone on the right. At 10 high it shrinks to 8 high, and its font
    // drops to 8.5.
    const Case cases[] = {
        { 24, { 1, 1, 84, 22 }, 12.0f },
        { 10, { 1, 1, 84, 8 }, 8.5f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);

        juce::ComboBox box;
        box.setLookAndFeel (&lf);
        box.setBounds (0, 0, 100, c.height);

        juce::Label* label = nullptr;

        // Takes the box's Label child. The loop keeps the last Label it finds.
        for (auto* child : box.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child))
                label = l;

        ASSERT_NE (label, nullptr);
        EXPECT_EQ (label->getBounds(), c.labelBounds);
        EXPECT_FLOAT_EQ (label->getFont().getHeight(), c.fontHeight);
        // getComboBoxFont must agree with the font the label was actually given.
        EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), c.fontHeight);

        box.setLookAndFeel (nullptr);
    }
}

//==============================================================================
TEST_F (LookAndFeelTest, BarSliderFillsUpToSliderPosition)
{
    struct Case
    {
        int x;
        float sliderPos;
        int firstColumn, endColumn; // filled columns [first, end)
    };

    // Cases: an empty bar, a bar filling all 50 columns, and a bar starting at x = 5 that fills
    // columns 5 to 19.
    const Case cases[] = {
        { 0, 0.0f, 0, 0 },
        { 0, 50.0f, 0, 50 },
        { 5, 20.0f, 5, 20 },
    };

    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&lf);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sliderPos);

        const auto image = render (50, 10, [&] (juce::Graphics& g) {
            // The slider's area starts at c.x and is narrowed by the same amount, so it always
            // ends at column 50.
            lf.drawLinearSlider (g, c.x, 0, 50 - c.x, 10, c.sliderPos, 0.0f, 0.0f, juce::Slider::LinearBar, slider);
        });

        for (int px = 0; px < 50; ++px)
        {
            const auto filled = px >= c.firstColumn && px < c.endColumn;

            // Rows 0 and 9 are half covered: the bar runs from 0.5 to 9.5.
            EXPECT_NEAR (image.getPixelAt (px, 0).getAlpha(), filled ? 128 : 0, 1) << px;
            // The middle row is fully covered: opaque white where filled and untouched (0)
            // elsewhere.
            EXPECT_EQ (image.getPixelAt (px, 5).getARGB(), filled ? 0xffffffffu : 0u) << px;
            EXPECT_NEAR (image.getPixelAt (px, 9).getAlpha(), filled ? 128 : 0, 1) << px;
        }
    }

    slider.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeelTest, LinearSliderTrackAndThumbScaleWithThickness)
{
    struct Case
    {
        juce::Slider::SliderStyle style;
        int thickness;
        float trackWidth, thumbDiameter;
    };

    // Track width and thumb diameter for each style and thickness. At thickness 16 the vertical
    // case must give the same sizes as the horizontal one.
    const Case cases[] = {
        { juce::Slider::LinearHorizontal, 30, 6.0f, 12.0f },
        { juce::Slider::LinearHorizontal, 16, 4.0f, 8.0f },
        { juce::Slider::LinearVertical, 16, 4.0f, 8.0f },
    };

    const auto length = 100;
    const auto sliderPos = 50.0f;

    for (const auto& c : cases)
    {
        const auto horizontal = c.style == juce::Slider::LinearHorizontal;
        SCOPED_TRACE (juce::String (horizontal ? "horizontal " : "vertical ") + juce::String (c.thickness));

        // Distinct colours so background track, value track and thumb can be told apart.
        juce::Slider slider (c.style, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&lf);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::blue);
        slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff00ff00));
        slider.setColour (juce::Slider::thumbColourId, juce::Colours::red);

        // The slider is 100 long along its direction and c.thickness across it.
        const auto width = horizontal ? length : c.thickness;
        const auto height = horizontal ? c.thickness : length;

        const auto image = render (width, height, [&] (juce::Graphics& g) {
            lf.drawLinearSlider (g, 0, 0, width, height, sliderPos, 0.0f, 0.0f, c.style, slider);
        });

        // Horizontal: value from the left edge to x = 50. Vertical: value from the bottom up to y = 50.
        const auto valueAt = horizontal ? 25 : 75;
        // Horizontal: x = 80 is past the value at 50, so only the background track is there.
        // Vertical: y = 20 is above the value, which fills from the bottom up.
        const auto backgroundAt = horizontal ? 80 : 20;

        // Adding up green down column 25 (or along row 75) measures the value track's thickness
        // across the slider.
        EXPECT_NEAR (coverage (image, Channel::green, horizontal, valueAt), c.trackWidth, 0.05f);
        EXPECT_NEAR (coverage (image, Channel::blue, horizontal, backgroundAt), c.trackWidth, 0.05f);

        // Across the thumb's centre, both ways. The measured pixel lies half a pixel off the centre and
        // the ellipse edge is antialiased, so allow 0.3: a thumb sized by the slider's thumb radius
        // would be 9 across.
        EXPECT_NEAR (coverage (image, Channel::red, horizontal, 49), c.thumbDiameter, 0.3f);
        // The second cross-section runs along the slider at mid-thickness, so a round thumb gives
        // about the same diameter both ways.
        EXPECT_NEAR (coverage (image, Channel::red, ! horizontal, c.thickness / 2), c.thumbDiameter, 0.3f);

        slider.setLookAndFeel (nullptr);
    }
}

//==============================================================================
TEST_F (LookAndFeelTest, IdealPopupMenuItemSize)
{
    // Width of the item text in a plain font of the given height, used to predict the item widths.
    const auto textWidth = [] (float fontHeight) { return juce::Font (fontHeight).getStringWidth ("1/24 octave"); };

    struct Case
    {
        bool separator;
        int standardHeight;
        int width, height;
    };

    // A standard height below 17 × 1.3 shrinks the 17-high popup font to that height / 1.3; without one
    // the item is 17 × 1.3 high, rounded.
    const Case cases[] = {
        { true, 24, 50, 2 },
        { true, 0, 50, 10 },
        { false, 0, textWidth (17.0f) + 2 * 22, 22 },
        { false, 20, textWidth (20.0f / 1.3f) + 2 * 20, 20 },
        { false, 24, textWidth (17.0f) + 2 * 24, 24 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.separator ? "separator " : "item ") + juce::String (c.standardHeight));

        int width = -1, height = -1;
        // Starts both outputs at -1, so an output the call never writes shows up as a mismatch.
        lf.getIdealPopupMenuItemSize ("1/24 octave", c.separator, c.standardHeight, width, height);

        EXPECT_EQ (width, c.width);
        EXPECT_EQ (height, c.height);
    }
}

TEST_F (LookAndFeelTest, PopupItemShrinksFontAndTextFollowsIconArea)
{
    // A 24-high item: maximum font height 22 / 1.3 ≈ 16.92, so the icon area is 17 wide,
    // starting after the 1-pixel border and the 5-pixel side margin.
    const juce::Rectangle<int> area (0, 0, 200, 24);

    // A 100 × 100 blue square, much larger than the icon area, so the test can see that
    // drawPopupMenuItem scales the icon down.
    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 100.0f, 100.0f)));
    icon.setFill (juce::Colours::blue);

    const auto drawItem = [&] (const juce::Drawable* itemIcon) {
        return render (200, 24, [&] (juce::Graphics& g) {
            lf.drawPopupMenuItem (g, area, false, true, false, false, false, "Mm", {}, itemIcon, nullptr);
        });
    };

    // The same item drawn with and without an icon. Every pixel from column 23 onward must match.
    const auto withIcon = drawItem (&icon);
    const auto withoutIcon = drawItem (nullptr);

    // Treats a strongly blue, opaque pixel as icon. The item text is the only other thing drawn,
    // so those pixels are taken as text.
    const auto isIcon = [] (Colour c) { return c.getAlpha() > 200 && c.getBlue() > 200 && c.getRed() < 60; };

    // The icon is shrunk to a 17 × 17 square in columns 6..22.
    EXPECT_FALSE (isIcon (withIcon.getPixelAt (5, 12)));
    // 22 / 1.3 ≈ 16.92 rounds up to 17, so the icon fills the 17 columns 6 to 22, after 1 border
    // pixel and 5 margin pixels.
    for (int x = 6; x <= 22; ++x)
        EXPECT_TRUE (isIcon (withIcon.getPixelAt (x, 12))) << x;
    EXPECT_FALSE (isIcon (withIcon.getPixelAt (23, 12)));

    // The text starts right after the icon area, exactly where it does without an icon.
    auto textPixels = 0;

    for (int y = 0; y < 24; ++y)
    {
        for (int x = 23; x < 200; ++x)
        {
            // From column 23 on, the icon must change nothing: the text does not move to make room
            // for it.
            ASSERT_EQ (withIcon.getPixelAt (x, y).getARGB(), withoutIcon.getPixelAt (x, y).getARGB()) << x << ", " << y;
            // Counts painted pixels so the comparison above cannot pass on two empty images.
            textPixels += withIcon.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }
    }

    EXPECT_GT (textPixels, 0);

    // The text is drawn in the popup font shrunk to 22 / 1.3 high, in the item's area less the
    // border, side margins, icon area and 3 pixels on the right: (23, 1, 168, 22).
    const auto textAt = [] (float fontHeight) {
        // Draws the text by hand into the text area: x starts at 23, width 200 − 23 − 3 − 5 − 1 =
        // 168, height 24 − 2 = 22.
        return render (200, 24, [&] (juce::Graphics& g) {
            g.setColour (juce::Colours::white);
            g.setFont (juce::Font (fontHeight));
            g.drawFittedText ("Mm", { 23, 1, 168, 22 }, juce::Justification::centredLeft, 1);
        });
    };

    const auto sameImage = [] (const Image& a, const Image& b) {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    };

    // An exact pixel match with the 22 / 1.3 font, and a mismatch with the unshrunk 17-high font,
    // show that the popup font really was shrunk.
    EXPECT_TRUE (sameImage (withoutIcon, textAt (22.0f / 1.3f)));
    EXPECT_FALSE (sameImage (withoutIcon, textAt (17.0f)));
}

//==============================================================================
TEST_F (LookAndFeelTest, ButtonBackgroundConnectedEdges)
{
    // Connected edges square off the corners on the connected sides, and the outline appears only
    // when neither the left nor the right edge is connected.
    struct Case
    {
        const char* name;
        int connectedEdges;
        bool squareLeft, squareRight, outlined;
    };

    using B = juce::Button;
    const Case cases[] = {
        { "both sides", B::ConnectedOnLeft | B::ConnectedOnRight, true, true, false },
        { "left only", B::ConnectedOnLeft, true, false, false },
        { "none", 0, false, false, true },
        { "top only", B::ConnectedOnTop, false, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        juce::TextButton button;
        button.setBounds (0, 0, 40, 20);
        button.setConnectedEdges (c.connectedEdges);
        // A blue outline against the red fill lets the outline be found by comparing the blue and
        // red channels.
        button.setColour (juce::ComboBox::outlineColourId, juce::Colours::blue);

        const auto image = render (40, 20, [&] (juce::Graphics& g) {
            lf.drawButtonBackground (g, button, juce::Colours::red, false, false);
        });

        const auto interior = image.getPixelAt (20, 10);
        // The centre pixel is the opaque fill that the corner pixels are compared against.
        ASSERT_EQ (interior.getAlpha(), 255);

        // A square corner fills the pixel diagonally inside it completely; a 4-pixel rounding does not.
        const auto cornerMatches = [&] (int x, int y) { return image.getPixelAt (x, y) == interior; };
        // (1, 1) and (1, 18) test the left corners, (38, 1) and (38, 18) the right ones.
        // Connecting only the top leaves all four rounded.
        EXPECT_EQ (cornerMatches (1, 1), c.squareLeft);
        EXPECT_EQ (cornerMatches (1, 18), c.squareLeft);
        EXPECT_EQ (cornerMatches (38, 1), c.squareRight);
        EXPECT_EQ (cornerMatches (38, 18), c.squareRight);

        // Counts pixels where blue is stronger than red. Such pixels are taken to be outline,
        // since the fill is pure red.
        auto outlinePixels = 0;

        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                outlinePixels += image.getPixelAt (x, y).getBlue() > image.getPixelAt (x, y).getRed() ? 1 : 0;

        if (c.outlined)
        {
            EXPECT_GT (outlinePixels, 0);
        }
        else
        {
            EXPECT_EQ (outlinePixels, 0);
        }
    }
}
} // namespace
