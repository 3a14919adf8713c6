#include "style/OstrelLookAndFeel.h"

#include "style/OstrelLookAndFeel_DocumentWindowButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace juce
{

namespace
{
// Colour::contrasting() with the overlay's alpha given as a byte, so that a half-strength
// contrast is 0x7f whatever the framework's float-to-byte rounding does.
Colour contrastingWithAlpha (Colour colour, uint8 alpha)
{
    const auto overlay = colour.getPerceivedBrightness() >= 0.5f ? Colours::black : Colours::white;
    return colour.overlaidWith (overlay.withAlpha (alpha));
}

// Plain font with the framework's default typeface.
Font plainFont (float height)
{
    return Font (height, Font::plain);
}
} // namespace

//==============================================================================
OstrelLookAndFeel::OstrelLookAndFeel() : currentColourScheme (getPluginColourScheme())
{
    initialiseColours();
}

OstrelLookAndFeel::~OstrelLookAndFeel() = default;

OstrelLookAndFeel::ColourScheme OstrelLookAndFeel::getPluginColourScheme()
{
    return { 0xff080808u,   // windowBackground
             0x00000000u,   // widgetBackground
             0xaa000000u,   // menuBackground
             0x00000000u,   // outline
             0xffffffffu,   // defaultText
             0x00000000u,   // defaultFill
             0xff000000u,   // highlightedText
             0xffffffffu,   // highlightedFill
             0xffffffffu }; // menuText
}

void OstrelLookAndFeel::setColourScheme (ColourScheme newScheme)
{
    currentColourScheme = newScheme;
    initialiseColours();
}

void OstrelLookAndFeel::initialiseColours()
{
    using UI = ColourScheme::UIColour;
    const auto scheme = [this] (UI index) { return currentColourScheme.getUIColour (index); };

    const auto windowBackground = scheme (UI::windowBackground);
    const auto widgetBackground = scheme (UI::widgetBackground);
    const auto menuBackground = scheme (UI::menuBackground);
    const auto outline = scheme (UI::outline);
    const auto defaultText = scheme (UI::defaultText);
    const auto defaultFill = scheme (UI::defaultFill);
    const auto highlightedText = scheme (UI::highlightedText);
    const auto highlightedFill = scheme (UI::highlightedFill);
    const auto menuText = scheme (UI::menuText);
    const Colour transparent;

    struct Entry
    {
        int id;
        Colour colour;
    };

    // Lasso and keyboard IDs are numbers: the lasso is a template and the keyboards live in the
    // audio-utilities module, which the style does not include.
    const Entry table[] = {
        { TextButton::buttonColourId, widgetBackground },
        { TextButton::buttonOnColourId, highlightedFill },
        { TextButton::textColourOnId, highlightedText },
        { TextButton::textColourOffId, defaultText },

        { ToggleButton::textColourId, defaultText },
        { ToggleButton::tickColourId, defaultText },
        { ToggleButton::tickDisabledColourId, defaultText.withAlpha ((uint8) 0x7f) },

        { TextEditor::backgroundColourId, widgetBackground },
        { TextEditor::textColourId, defaultText },
        { TextEditor::highlightColourId, highlightedFill },
        { TextEditor::highlightedTextColourId, highlightedText },
        { TextEditor::outlineColourId, outline },
        { TextEditor::focusedOutlineColourId, outline },
        { TextEditor::shadowColourId, transparent },

        { CaretComponent::caretColourId, defaultFill },

        { Label::backgroundColourId, transparent },
        { Label::textColourId, defaultText },
        { Label::outlineColourId, transparent },
        { Label::textWhenEditingColourId, defaultText },

        { ScrollBar::backgroundColourId, transparent },
        { ScrollBar::thumbColourId, defaultFill },
        { ScrollBar::trackColourId, transparent },

        { TreeView::linesColourId, transparent },
        { TreeView::backgroundColourId, transparent },
        { TreeView::dragAndDropIndicatorColourId, outline },
        { TreeView::selectedItemBackgroundColourId, transparent },
        { TreeView::oddItemsColourId, transparent },
        { TreeView::evenItemsColourId, transparent },

        { PopupMenu::backgroundColourId, menuBackground },
        { PopupMenu::textColourId, menuText },
        { PopupMenu::headerTextColourId, menuText },
        { PopupMenu::highlightedTextColourId, highlightedText },
        { PopupMenu::highlightedBackgroundColourId, highlightedFill },

        { ComboBox::buttonColourId, outline },
        { ComboBox::outlineColourId, outline },
        { ComboBox::textColourId, defaultText },
        { ComboBox::backgroundColourId, widgetBackground },
        { ComboBox::arrowColourId, defaultText },

        { PropertyComponent::backgroundColourId, widgetBackground },
        { PropertyComponent::labelTextColourId, defaultText },

        { TextPropertyComponent::backgroundColourId, widgetBackground },
        { TextPropertyComponent::textColourId, defaultText },
        { TextPropertyComponent::outlineColourId, outline },

        { BooleanPropertyComponent::backgroundColourId, widgetBackground },
        { BooleanPropertyComponent::outlineColourId, outline },

        { ListBox::backgroundColourId, widgetBackground },
        { ListBox::outlineColourId, outline },
        { ListBox::textColourId, defaultText },

        { Slider::backgroundColourId, widgetBackground },
        { Slider::thumbColourId, defaultFill },
        { Slider::trackColourId, highlightedFill },
        { Slider::rotarySliderFillColourId, highlightedFill },
        { Slider::rotarySliderOutlineColourId, widgetBackground },
        { Slider::textBoxTextColourId, defaultText },
        { Slider::textBoxBackgroundColourId, widgetBackground.withAlpha ((uint8) 0x00) },
        { Slider::textBoxHighlightColourId, highlightedFill },
        { Slider::textBoxOutlineColourId, outline },

        { ResizableWindow::backgroundColourId, windowBackground },

        { DocumentWindow::textColourId, defaultText },

        { AlertWindow::backgroundColourId, widgetBackground },
        { AlertWindow::textColourId, defaultText },
        { AlertWindow::outlineColourId, outline },

        { ProgressBar::backgroundColourId, widgetBackground },
        { ProgressBar::foregroundColourId, highlightedFill },

        { TooltipWindow::backgroundColourId, highlightedFill },
        { TooltipWindow::textColourId, highlightedText },
        { TooltipWindow::outlineColourId, transparent },

        { TabbedComponent::backgroundColourId, transparent },
        { TabbedComponent::outlineColourId, outline },

        { TabbedButtonBar::tabOutlineColourId, outline.withAlpha ((uint8) 0x7f) },
        { TabbedButtonBar::frontOutlineColourId, outline },

        { Toolbar::backgroundColourId, widgetBackground.withAlpha ((uint8) 0x66) },
        { Toolbar::separatorColourId, outline },
        { Toolbar::buttonMouseOverBackgroundColourId, contrastingWithAlpha (widgetBackground, 0x33) },
        { Toolbar::buttonMouseDownBackgroundColourId, contrastingWithAlpha (widgetBackground, 0x7f) },
        { Toolbar::labelTextColourId, defaultText },
        { Toolbar::editingModeOutlineColourId, outline },

        { DrawableButton::textColourId, defaultText },
        { DrawableButton::textColourOnId, highlightedText },
        { DrawableButton::backgroundColourId, transparent },
        { DrawableButton::backgroundOnColourId, highlightedFill },

        { HyperlinkButton::textColourId, defaultText.interpolatedWith (Colours::blue, 0.4f) },

        { GroupComponent::outlineColourId, outline },
        { GroupComponent::textColourId, defaultText },

        { BubbleComponent::backgroundColourId, widgetBackground },
        { BubbleComponent::outlineColourId, outline },

        { DirectoryContentsDisplayComponent::highlightColourId, highlightedFill },
        { DirectoryContentsDisplayComponent::textColourId, menuText },

        { 0x1000440, defaultFill }, // LassoComponent::lassoFillColourId
        { 0x1000441, outline },     // LassoComponent::lassoOutlineColourId

        { 0x1005000, Colour (0xffffffff) }, // MidiKeyboardComponent::whiteNoteColourId
        { 0x1005001, Colour (0xff000000) }, // MidiKeyboardComponent::blackNoteColourId
        { 0x1005002, Colour (0x66000000) }, // MidiKeyboardComponent::keySeparatorLineColourId
        { 0x1005003, Colour (0x80ffff00) }, // MidiKeyboardComponent::mouseOverKeyOverlayColourId
        { 0x1005004, Colour (0xffb6b600) }, // MidiKeyboardComponent::keyDownOverlayColourId
        { 0x1005005, Colour (0xff000000) }, // MidiKeyboardComponent::textLabelColourId
        { 0x1004000, Colour (0xffd3d3d3) }, // KeyboardComponentBase::upDownButtonBackgroundColourId
        { 0x1004001, Colour (0xff000000) }, // KeyboardComponentBase::upDownButtonArrowColourId
        { 0x1005006, Colour (0x4c000000) }, // MidiKeyboardComponent::shadowColourId

        { CodeEditorComponent::backgroundColourId, widgetBackground },
        { CodeEditorComponent::highlightColourId, highlightedFill },
        { CodeEditorComponent::defaultTextColourId, defaultText },
        { CodeEditorComponent::lineNumberBackgroundId, highlightedFill.withAlpha ((uint8) 0x7f) },
        { CodeEditorComponent::lineNumberTextId, defaultFill },

        { ColourSelector::backgroundColourId, widgetBackground },
        { ColourSelector::labelTextColourId, defaultText },

        { KeyMappingEditorComponent::backgroundColourId, widgetBackground },
        { KeyMappingEditorComponent::textColourId, defaultText },

        { FileSearchPathListComponent::backgroundColourId, menuBackground },

        { FileChooserDialogBox::titleTextColourId, defaultText },
    };

    for (const auto& entry : table)
        setColour (entry.id, entry.colour);
}

//==============================================================================
void OstrelLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                              bool isMouseOverButton, bool isButtonDown)
{
    const auto cornerSize = 4.0f;
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);

    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    if (isButtonDown)
        baseColour = baseColour.contrasting (0.2f);
    else if (isMouseOverButton)
        baseColour = baseColour.contrasting (0.05f);

    g.setColour (baseColour);

    const auto flatOnLeft = button.isConnectedOnLeft();
    const auto flatOnRight = button.isConnectedOnRight();

    // Buttons joined to a neighbour are square on that side and leave the seam unoutlined.
    if (flatOnLeft || flatOnRight)
    {
        Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize,
                                  cornerSize, ! flatOnLeft, ! flatOnRight, ! flatOnLeft, ! flatOnRight);
        g.fillPath (path);
        return;
    }

    g.fillRoundedRectangle (bounds, cornerSize);

    g.setColour (button.findColour (ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
}

void OstrelLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button, bool isMouseOverButton,
                                          bool isButtonDown)
{
    const auto fontSize = jmin (15.0f, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), isMouseOverButton, isButtonDown);

    g.setColour (button.findColour (ToggleButton::textColourId));
    g.setFont (fontSize);

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    const auto textArea = button.getLocalBounds().withTrimmedLeft (roundToInt (tickWidth) + 10).withTrimmedRight (2);
    g.drawFittedText (button.getButtonText(), textArea, Justification::centredLeft, 10);
}

void OstrelLookAndFeel::drawTickBox (Graphics& g, Component& component, float x, float y, float w, float h,
                                     bool ticked, bool, bool, bool)
{
    const Rectangle<float> box (x, y, w, h);

    g.setColour (component.findColour (ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle (box, 4.0f, 1.0f);

    if (ticked)
    {
        g.setColour (component.findColour (ToggleButton::tickColourId));
        const auto tick = getTickShape (0.75f);
        g.fillPath (tick, tick.getTransformToScaleToFit (box.reduced (4.0f, 5.0f), false));
    }
}

//==============================================================================
void OstrelLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox& box)
{
    const auto cornerSize = box.findParentComponentOfClass<ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const auto boxBounds = Rectangle<int> (0, 0, width, height).toFloat();

    g.setColour (box.findColour (ComboBox::backgroundColourId));
    g.fillRoundedRectangle (boxBounds, cornerSize);

    g.setColour (box.findColour (ComboBox::outlineColourId));
    g.drawRoundedRectangle (boxBounds.reduced (0.5f, 0.5f), cornerSize, 1.0f);

    // A narrow arrow zone at the right edge, leaving more room for the text.
    const Rectangle<int> arrowZone (width - 16, 0, 16, height);
    const auto left = (float) arrowZone.getX() + 3.0f;
    const auto right = (float) arrowZone.getRight() - 3.0f;
    const auto centreX = (float) arrowZone.getCentreX();
    const auto centreY = (float) arrowZone.getCentreY();

    Path arrow;
    arrow.startNewSubPath (left, centreY - 2.0f);
    arrow.lineTo (centreX, centreY + 3.0f);
    arrow.lineTo (right, centreY - 2.0f);

    g.setColour (box.findColour (ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, PathStrokeType (2.0f));
}

Font OstrelLookAndFeel::getComboBoxFont (ComboBox& box)
{
    return plainFont (jmin (12.0f, (float) box.getHeight() * 0.85f));
}

void OstrelLookAndFeel::positionComboBoxText (ComboBox& box, Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 16, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void OstrelLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const String& text, const String& shortcutKeyText, const Drawable* icon,
                                           const Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (roundToInt ((float) r.getHeight() * 0.5f - 0.5f));

        g.setColour (findColour (PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (PopupMenu::textColourId);
    auto r = area.reduced (1);

    if (isHighlighted && isActive)
    {
        g.setColour (findColour (PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColour.withMultipliedAlpha (isActive ? 1.0f : 0.5f));
    }

    r.reduce (jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The text follows the icon area directly: no extra gap after a drawn icon.
    const auto iconArea = r.removeFromLeft (roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        const auto arrowHeight = 0.6f * getPopupMenuFont().getAscent();
        const auto x = (float) r.removeFromRight ((int) arrowHeight).getX();
        const auto halfY = (float) r.getCentreY();

        Path arrow;
        arrow.startNewSubPath (x, halfY - arrowHeight * 0.5f);
        arrow.lineTo (x + arrowHeight * 0.6f, halfY);
        arrow.lineTo (x, halfY + arrowHeight * 0.5f);

        g.strokePath (arrow, PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (shortcutFont.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);

        g.drawText (shortcutKeyText, r, Justification::centredRight, true);
    }
}

void OstrelLookAndFeel::getIdealPopupMenuItemSize (const String& text, bool isSeparator, int standardMenuItemHeight,
                                                   int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 10 : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : roundToInt (font.getHeight() * 1.3f);
    idealWidth = font.getStringWidth (text) + idealHeight * 2;
}

void OstrelLookAndFeel::drawMenuBarBackground (Graphics& g, int width, int height, bool, MenuBarComponent& menuBar)
{
    const auto colour = menuBar.findColour (TextButton::buttonColourId).withAlpha (0.4f);
    Rectangle<int> r (width, height);

    g.setColour (colour.contrasting (0.15f));
    g.fillRect (r.removeFromTop (1));
    g.fillRect (r.removeFromBottom (1));

    g.setGradientFill (ColourGradient::vertical (colour, 0.0f, colour.darker (0.2f), (float) height));
    g.fillRect (r);
}

void OstrelLookAndFeel::drawMenuBarItem (Graphics& g, int width, int height, int itemIndex, const String& itemText,
                                         bool isMouseOverItem, bool isMenuOpen, bool, MenuBarComponent& menuBar)
{
    if (! menuBar.isEnabled())
    {
        g.setColour (menuBar.findColour (TextButton::textColourOffId).withMultipliedAlpha (0.5f));
    }
    else if (isMenuOpen || isMouseOverItem)
    {
        g.fillAll (menuBar.findColour (TextButton::buttonOnColourId));
        g.setColour (menuBar.findColour (TextButton::textColourOnId));
    }
    else
    {
        g.setColour (menuBar.findColour (TextButton::textColourOffId));
    }

    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, Justification::centred, 1);
}

//==============================================================================
void OstrelLookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int width, int height, float sliderPos,
                                          float minSliderPos, float maxSliderPos, Slider::SliderStyle style,
                                          Slider& slider)
{
    const auto isHorizontal = style == Slider::LinearHorizontal || style == Slider::LinearBar
                              || style == Slider::TwoValueHorizontal || style == Slider::ThreeValueHorizontal;
    const auto fx = (float) x;
    const auto fy = (float) y;
    const auto fw = (float) width;
    const auto fh = (float) height;

    if (style == Slider::LinearBar || style == Slider::LinearBarVertical)
    {
        g.setColour (slider.findColour (Slider::trackColourId));
        g.fillRect (isHorizontal ? Rectangle<float> (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f)
                                 : Rectangle<float> (fx + 0.5f, sliderPos, fw - 1.0f, fy + (fh - sliderPos)));
        return;
    }

    const auto isTwoValue = style == Slider::TwoValueHorizontal || style == Slider::TwoValueVertical;
    const auto isThreeValue = style == Slider::ThreeValueHorizontal || style == Slider::ThreeValueVertical;

    const auto trackWidth = jmin (6.0f, (isHorizontal ? fh : fw) * 0.25f);
    const PathStrokeType trackStroke (trackWidth, PathStrokeType::curved, PathStrokeType::rounded);

    const Point<float> start (isHorizontal ? fx : fx + fw * 0.5f, isHorizontal ? fy + fh * 0.5f : fy + fh);
    const Point<float> end (isHorizontal ? fx + fw : start.x, isHorizontal ? start.y : fy);

    Path backgroundTrack;
    backgroundTrack.startNewSubPath (start);
    backgroundTrack.lineTo (end);
    g.setColour (slider.findColour (Slider::backgroundColourId));
    g.strokePath (backgroundTrack, trackStroke);

    // Multi-value positions are relative to the component, as the framework's own V4 style has them.
    const auto onTrack = [&] (float position) {
        return isHorizontal ? Point<float> (position, fh * 0.5f) : Point<float> (fw * 0.5f, position);
    };

    Point<float> minPoint, maxPoint, thumbPoint;

    if (isTwoValue || isThreeValue)
    {
        minPoint = onTrack (minSliderPos);
        maxPoint = onTrack (maxSliderPos);

        if (isThreeValue)
            thumbPoint = onTrack (sliderPos);
    }
    else
    {
        minPoint = start;
        maxPoint = isHorizontal ? Point<float> (sliderPos, fy + fh * 0.5f) : Point<float> (fx + fw * 0.5f, sliderPos);
    }

    Path valueTrack;
    valueTrack.startNewSubPath (minPoint);
    valueTrack.lineTo (isThreeValue ? thumbPoint : maxPoint);
    g.setColour (slider.findColour (Slider::trackColourId));
    g.strokePath (valueTrack, trackStroke);

    const auto thumbColour = slider.findColour (Slider::thumbColourId);

    if (! isTwoValue)
    {
        // The thumb is twice as wide as the track, whatever the slider's thumb radius.
        const auto diameter = trackWidth * 2.0f;
        g.setColour (thumbColour);
        g.fillEllipse (Rectangle<float> (diameter, diameter).withCentre (isThreeValue ? thumbPoint : maxPoint));
    }

    if (isTwoValue || isThreeValue)
    {
        const auto diameter = trackWidth * 2.0f;
        const auto sr = jmin (trackWidth, (isHorizontal ? fh : fw) * 0.4f);

        if (isHorizontal)
        {
            drawPointer (g, minSliderPos - sr, jmax (0.0f, fy + fh * 0.5f - diameter), diameter, thumbColour, 2);
            drawPointer (g, maxSliderPos - trackWidth, jmin (fy + fh - diameter, fy + fh * 0.5f), diameter,
                         thumbColour, 4);
        }
        else
        {
            drawPointer (g, jmax (0.0f, fx + fw * 0.5f - diameter), minSliderPos - trackWidth, diameter, thumbColour,
                         1);
            drawPointer (g, jmin (fx + fw - diameter, fx + fw * 0.5f), maxSliderPos - sr, diameter, thumbColour, 3);
        }
    }
}

void OstrelLookAndFeel::drawPointer (Graphics& g, float x, float y, float diameter, Colour colour, int direction)
{
    Path pointer;
    pointer.startNewSubPath (x + diameter * 0.5f, y);
    pointer.lineTo (x + diameter, y + diameter * 0.6f);
    pointer.lineTo (x + diameter, y + diameter);
    pointer.lineTo (x, y + diameter);
    pointer.lineTo (x, y + diameter * 0.6f);
    pointer.closeSubPath();

    pointer.applyTransform (AffineTransform::rotation ((float) direction * MathConstants<float>::halfPi,
                                                       x + diameter * 0.5f, y + diameter * 0.5f));
    g.setColour (colour);
    g.fillPath (pointer);
}

void OstrelLookAndFeel::drawRotarySlider (Graphics& g, int x, int y, int width, int height,
                                          float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                          Slider& slider)
{
    const auto bounds = Rectangle<int> (x, y, width, height).toFloat().reduced (10.0f);
    const auto radius = jmin (bounds.getWidth(), bounds.getHeight()) / 2.0f;
    const auto toAngle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto lineWidth = jmin (8.0f, radius * 0.5f);
    const auto arcRadius = radius - lineWidth * 0.5f;
    const PathStrokeType arcStroke (lineWidth, PathStrokeType::curved, PathStrokeType::rounded);

    Path backgroundArc;
    backgroundArc.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), arcRadius, arcRadius, 0.0f,
                                 rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (slider.findColour (Slider::rotarySliderOutlineColourId));
    g.strokePath (backgroundArc, arcStroke);

    if (slider.isEnabled())
    {
        Path valueArc;
        valueArc.addCentredArc (bounds.getCentreX(), bounds.getCentreY(), arcRadius, arcRadius, 0.0f,
                                rotaryStartAngle, toAngle, true);
        g.setColour (slider.findColour (Slider::rotarySliderFillColourId));
        g.strokePath (valueArc, arcStroke);
    }

    const auto thumbWidth = lineWidth * 2.0f;
    const Point<float> thumbPoint (bounds.getCentreX() + arcRadius * std::cos (toAngle - MathConstants<float>::halfPi),
                                   bounds.getCentreY() + arcRadius * std::sin (toAngle - MathConstants<float>::halfPi));

    g.setColour (slider.findColour (Slider::thumbColourId));
    g.fillEllipse (Rectangle<float> (thumbWidth, thumbWidth).withCentre (thumbPoint));
}

//==============================================================================
void OstrelLookAndFeel::drawScrollbar (Graphics& g, ScrollBar& scrollbar, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                       bool isMouseOver, bool)
{
    const auto thumbBounds = isScrollbarVertical ? Rectangle<int> (x, thumbStartPosition, width, thumbSize)
                                                 : Rectangle<int> (thumbStartPosition, y, thumbSize, height);

    const auto colour = scrollbar.findColour (ScrollBar::thumbColourId);
    g.setColour (isMouseOver ? colour.brighter (0.25f) : colour);
    g.fillRoundedRectangle (thumbBounds.reduced (1).toFloat(), 4.0f);
}

int OstrelLookAndFeel::getDefaultScrollbarWidth()
{
    return 8;
}

Path OstrelLookAndFeel::getTickShape (float height)
{
    // A tick outline in a 13.66 × 10 design box: short arm down to the point, long arm up.
    Path path;
    path.startNewSubPath (6.33815f, 4.64740f);
    path.lineTo (7.74855f, 3.94220f);
    path.lineTo (9.71965f, 7.88439f);
    path.lineTo (8.30925f, 7.88439f);
    path.lineTo (12.25145f, 0.0f);
    path.lineTo (13.66185f, 0.70520f);
    path.lineTo (9.01445f, 10.0f);
    path.closeSubPath();

    path.scaleToFit (0.0f, 0.0f, height * 2.0f, height, true);
    return path;
}

Path OstrelLookAndFeel::getCrossShape (float height)
{
    // Two crossing bars, 20 units thick, in a 141.8 × 141.8 design box.
    Path path;
    path.startNewSubPath (127.6f, 0.0f);
    path.lineTo (141.8f, 14.2f);
    path.lineTo (85.0f, 70.9f);
    path.lineTo (141.7f, 127.6f);
    path.lineTo (127.5f, 141.8f);
    path.lineTo (70.9f, 85.0f);
    path.lineTo (14.2f, 141.7f);
    path.lineTo (0.0f, 127.6f);
    path.lineTo (56.7f, 70.9f);
    path.lineTo (0.0f, 14.2f);
    path.lineTo (14.2f, 0.0f);
    path.lineTo (70.9f, 56.7f);
    path.closeSubPath();

    path.scaleToFit (0.0f, 0.0f, height * 2.0f, height, true);
    return path;
}

//==============================================================================
void OstrelLookAndFeel::fillTextEditorBackground (Graphics& g, int width, int height, TextEditor& textEditor)
{
    // Inside an alert window the editor is a flat field with a line underneath.
    if (dynamic_cast<AlertWindow*> (textEditor.getParentComponent()) != nullptr)
    {
        g.setColour (textEditor.findColour (TextEditor::backgroundColourId));
        g.fillRect (0, 0, width, height);

        g.setColour (textEditor.findColour (TextEditor::outlineColourId));
        g.drawHorizontalLine (height - 1, 0.0f, (float) width);
        return;
    }

    LookAndFeel_V2::fillTextEditorBackground (g, width, height, textEditor);
}

void OstrelLookAndFeel::drawTextEditorOutline (Graphics& g, int width, int height, TextEditor& textEditor)
{
    if (dynamic_cast<AlertWindow*> (textEditor.getParentComponent()) != nullptr || ! textEditor.isEnabled())
        return;

    if (textEditor.hasKeyboardFocus (true) && ! textEditor.isReadOnly())
    {
        g.setColour (textEditor.findColour (TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (textEditor.findColour (TextEditor::outlineColourId));
        g.drawRect (0, 0, width, height);
    }
}

//==============================================================================
void OstrelLookAndFeel::drawFileBrowserRow (Graphics& g, int width, int height, const File& file,
                                            const String& filename, Image* icon, const String& fileSizeDescription,
                                            const String& fileTimeDescription, bool isDirectory,
                                            bool isItemSelected, int itemIndex,
                                            DirectoryContentsDisplayComponent& fileList)
{
    if (auto* listComponent = dynamic_cast<Component*> (&fileList))
        listComponent->setColour (DirectoryContentsDisplayComponent::textColourId,
                                  currentColourScheme.getUIColour (isItemSelected ? ColourScheme::highlightedText
                                                                                  : ColourScheme::menuText));

    LookAndFeel_V2::drawFileBrowserRow (g, width, height, file, filename, icon, fileSizeDescription,
                                        fileTimeDescription, isDirectory, isItemSelected, itemIndex, fileList);
}

Button* OstrelLookAndFeel::createFileBrowserGoUpButton()
{
    auto* button = new DrawableButton ("up", DrawableButton::ImageOnButtonBackground);

    Path arrow;
    arrow.addArrow ({ 50.0f, 100.0f, 50.0f, 0.0f }, 40.0f, 100.0f, 50.0f);

    DrawablePath arrowImage;
    arrowImage.setFill (button->findColour (TextButton::textColourOffId));
    arrowImage.setPath (arrow);

    button->setImages (&arrowImage);
    return button;
}

void OstrelLookAndFeel::layoutFileBrowserComponent (FileBrowserComponent& browser,
                                                    DirectoryContentsDisplayComponent* fileList,
                                                    FilePreviewComponent* preview, ComboBox* currentPathBox,
                                                    TextEditor* filenameBox, Button* goUpButton)
{
    const auto rowHeight = 22;
    const auto buttonWidth = 50;

    auto area = browser.getLocalBounds().reduced (20, 5);
    auto topRow = area.removeFromTop (rowHeight);
    auto bottomRow = area.removeFromBottom (rowHeight);

    const auto pathBoxArea = topRow.removeFromLeft (topRow.getWidth() - buttonWidth);
    topRow.removeFromLeft (6);
    bottomRow.removeFromLeft (20);

    const auto menuBackground = currentColourScheme.getUIColour (ColourScheme::menuBackground);
    const auto menuText = currentColourScheme.getUIColour (ColourScheme::menuText);

    if (currentPathBox != nullptr)
    {
        currentPathBox->setBounds (pathBoxArea);
        currentPathBox->setColour (ComboBox::backgroundColourId, menuBackground);
        currentPathBox->setColour (ComboBox::textColourId, menuText);
        currentPathBox->setColour (ComboBox::arrowColourId, menuText);
    }

    if (goUpButton != nullptr)
        goUpButton->setBounds (topRow);

    if (filenameBox != nullptr)
    {
        filenameBox->setBounds (bottomRow);
        filenameBox->setColour (TextEditor::backgroundColourId, menuBackground);
        filenameBox->setColour (TextEditor::textColourId, menuText);
    }

    if (preview != nullptr)
        preview->setBounds (area.removeFromRight (area.getWidth() / 3));

    if (auto* listComponent = dynamic_cast<Component*> (fileList))
        listComponent->setBounds (area.reduced (0, 10));
}

//==============================================================================
AlertWindow* OstrelLookAndFeel::createAlertWindow (const String& title, const String& message,
                                                   const String& button1, const String& button2,
                                                   const String& button3, MessageBoxIconType iconType,
                                                   int numButtons, Component* associatedComponent)
{
    const auto growth = 50;

    auto* window = LookAndFeel_V3::createAlertWindow (title, message, button1, button2, button3, iconType,
                                                      numButtons, associatedComponent);

    const auto bounds = window->getBounds();
    window->setBounds (bounds.withSizeKeepingCentre (bounds.getWidth() + growth, bounds.getHeight() + growth));

    for (auto* child : window->getChildren())
        if (auto* button = dynamic_cast<TextButton*> (child))
            button->setBounds (button->getBounds() + Point<int> (25, 40));

    return window;
}

void OstrelLookAndFeel::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>& textArea,
                                      TextLayout& textLayout)
{
    const auto cornerSize = 4.0f;

    g.setColour (alert.findColour (AlertWindow::outlineColourId));
    g.drawRoundedRectangle (alert.getLocalBounds().toFloat(), cornerSize, 2.0f);

    const auto bounds = alert.getLocalBounds().reduced (1);
    g.reduceClipRegion (bounds);

    g.setColour (alert.findColour (AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds.toFloat(), cornerSize);

    const auto iconWidth = 80;
    auto iconSize = jmin (iconWidth + 50, bounds.getHeight() + 20);

    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = jmin (iconSize, textArea.getHeight() + 50);

    // The icon sits partly outside the top-left corner.
    const Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);
    auto iconSpaceUsed = 0;

    if (alert.getAlertType() != MessageBoxIconType::NoIcon)
    {
        Path icon;
        char character;
        Colour colour;

        if (alert.getAlertType() == MessageBoxIconType::WarningIcon)
        {
            character = '!';
            icon.addTriangle ((float) iconRect.getX() + (float) iconRect.getWidth() * 0.5f, (float) iconRect.getY(),
                              (float) iconRect.getRight(), (float) iconRect.getBottom(), (float) iconRect.getX(),
                              (float) iconRect.getBottom());
            icon = icon.createPathWithRoundedCorners (5.0f);
            colour = Colour (0x66ff2a00);
        }
        else
        {
            character = alert.getAlertType() == MessageBoxIconType::InfoIcon ? 'i' : '?';
            icon.addEllipse (iconRect.toFloat());
            colour = Colour (0xff00b0b9).withAlpha (0.4f);
        }

        GlyphArrangement glyphs;
        glyphs.addFittedText (Font ((float) iconRect.getHeight() * 0.9f, Font::bold),
                              String::charToString ((juce_wchar) (uint8) character), (float) iconRect.getX(),
                              (float) iconRect.getY(), (float) iconRect.getWidth(), (float) iconRect.getHeight(),
                              Justification::centred, false);
        glyphs.createPath (icon);

        // Even-odd filling cuts the character out of the icon shape.
        icon.setUsingNonZeroWinding (false);
        g.setColour (colour);
        g.fillPath (icon);

        iconSpaceUsed = iconWidth;
    }

    g.setColour (alert.findColour (AlertWindow::textColourId));

    const Rectangle<int> messageArea (bounds.getX() + iconSpaceUsed, 30, bounds.getWidth(),
                                      bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw (g, messageArea.toFloat());
}

int OstrelLookAndFeel::getAlertWindowButtonHeight()
{
    return 40;
}

Font OstrelLookAndFeel::getAlertWindowTitleFont()
{
    return Font (18.0f, Font::bold);
}

Font OstrelLookAndFeel::getAlertWindowMessageFont()
{
    return plainFont (16.0f);
}

Font OstrelLookAndFeel::getAlertWindowFont()
{
    return plainFont (14.0f);
}

//==============================================================================
void OstrelLookAndFeel::drawDocumentWindowTitleBar (DocumentWindow& window, Graphics& g, int width, int height,
                                                    int titleSpaceX, int titleSpaceW, const Image* icon,
                                                    bool drawTitleTextOnLeft)
{
    if (width * height == 0)
        return;

    g.setColour (currentColourScheme.getUIColour (ColourScheme::widgetBackground));
    g.fillAll();

    const auto font = plainFont ((float) height * 0.65f);
    g.setFont (font);

    auto textWidth = font.getStringWidth (window.getName());
    auto iconWidth = 0;
    auto iconHeight = 0;

    if (icon != nullptr)
    {
        iconHeight = (int) font.getHeight();
        iconWidth = icon->getWidth() * iconHeight / icon->getHeight() + 4;
    }

    textWidth = jmin (titleSpaceW, textWidth + iconWidth);
    auto textX = drawTitleTextOnLeft ? titleSpaceX : jmax (titleSpaceX, (width - textWidth) / 2);

    if (textX + textWidth > titleSpaceX + titleSpaceW)
        textX = titleSpaceX + titleSpaceW - textWidth;

    if (icon != nullptr)
    {
        g.setOpacity (window.isActiveWindow() ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, textX, (height - iconHeight) / 2, iconWidth, iconHeight,
                           RectanglePlacement::centred, false);
        textX += iconWidth;
        textWidth -= iconWidth;
    }

    // A text colour set on the window or on this look-and-feel wins over the scheme's.
    if (window.isColourSpecified (DocumentWindow::textColourId) || isColourSpecified (DocumentWindow::textColourId))
        g.setColour (window.findColour (DocumentWindow::textColourId));
    else
        g.setColour (currentColourScheme.getUIColour (ColourScheme::defaultText));

    g.drawText (window.getName(), textX, 0, textWidth, height, Justification::centredLeft, true);
}

Button* OstrelLookAndFeel::createDocumentWindowButton (int buttonType)
{
    const auto thickness = 0.15f;
    Path shape;

    if (buttonType == DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        return new OstrelLookAndFeel_DocumentWindowButton ("close", Colour (0xff9a131d), shape, shape);
    }

    if (buttonType == DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new OstrelLookAndFeel_DocumentWindowButton ("minimise", Colour (0xffaa8811), shape, shape);
    }

    if (buttonType == DocumentWindow::maximiseButton)
    {
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);

        // While maximised: a square behind an overlapping square.
        Path restoreShape;
        restoreShape.startNewSubPath (45.0f, 100.0f);
        restoreShape.lineTo (0.0f, 100.0f);
        restoreShape.lineTo (0.0f, 0.0f);
        restoreShape.lineTo (100.0f, 0.0f);
        restoreShape.lineTo (100.0f, 45.0f);
        restoreShape.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        PathStrokeType (30.0f).createStrokedPath (restoreShape, restoreShape);

        return new OstrelLookAndFeel_DocumentWindowButton ("maximise", Colour (0xff0a830a), shape, restoreShape);
    }

    jassertfalse;
    return nullptr;
}

void OstrelLookAndFeel::positionDocumentWindowButtons (DocumentWindow&, int titleBarX, int titleBarY,
                                                       int titleBarW, int titleBarH, Button* minimiseButton,
                                                       Button* maximiseButton, Button* closeButton,
                                                       bool positionTitleBarButtonsOnLeft)
{
    const auto buttonWidth = (int) (titleBarH * 1.2);
    const auto step = positionTitleBarButtonsOnLeft ? buttonWidth : -buttonWidth;
    auto x = positionTitleBarButtonsOnLeft ? titleBarX : titleBarX + titleBarW - buttonWidth;

    if (positionTitleBarButtonsOnLeft)
        std::swap (minimiseButton, maximiseButton);

    for (auto* button : { closeButton, maximiseButton, minimiseButton })
    {
        if (button == nullptr)
            continue;

        button->setBounds (x, titleBarY, buttonWidth, titleBarH);
        x += step;
    }
}

//==============================================================================
void OstrelLookAndFeel::drawTooltip (Graphics& g, const String& text, int width, int height)
{
    const auto bounds = Rectangle<int> (width, height).toFloat();
    const auto cornerSize = 5.0f;

    g.setColour (findColour (TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, cornerSize);

    g.setColour (findColour (TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f, 0.5f), cornerSize, 1.0f);

    // The text is laid out as the inherited tooltip sizing measures it: bold 13, centred,
    // balanced lines at most 400 wide.
    AttributedString tip;
    tip.setJustification (Justification::centred);
    tip.append (text, Font (13.0f, Font::bold), findColour (TooltipWindow::textColourId));

    TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (tip, 400.0f);
    layout.draw (g, bounds);
}

//==============================================================================
void OstrelLookAndFeel::drawPropertyPanelSectionHeader (Graphics& g, const String& name, bool isOpen, int width,
                                                        int height)
{
    const auto buttonSize = (float) height * 0.75f;
    const auto buttonIndent = ((float) height - buttonSize) * 0.5f;

    drawTreeviewPlusMinusBox (g, { buttonIndent, buttonIndent, buttonSize, buttonSize },
                              findColour (ResizableWindow::backgroundColourId), isOpen, false);

    const auto textX = (int) (buttonIndent * 2.0f + buttonSize + 2.0f);

    g.setColour (findColour (PropertyComponent::labelTextColourId));
    g.setFont (Font ((float) height * 0.7f, Font::bold));
    g.drawText (name, textX, 0, width - textX - 4, height, Justification::centredLeft, true);
}

void OstrelLookAndFeel::drawPropertyComponentBackground (Graphics& g, int width, int height,
                                                         PropertyComponent& component)
{
    g.setColour (component.findColour (PropertyComponent::backgroundColourId));
    g.fillRect (0, 0, width, height - 1);
}

void OstrelLookAndFeel::drawPropertyComponentLabel (Graphics& g, int, int height, PropertyComponent& component)
{
    const auto indent = getPropertyComponentIndent (component);

    g.setColour (component.findColour (PropertyComponent::labelTextColourId)
                     .withMultipliedAlpha (component.isEnabled() ? 1.0f : 0.6f));
    g.setFont ((float) jmin (height, 24) * 0.65f);

    const auto content = getPropertyComponentContentPosition (component);
    g.drawFittedText (component.getName(), indent, content.getY(), content.getX() - 5, content.getHeight(),
                      Justification::centredLeft, 2);
}

int OstrelLookAndFeel::getPropertyComponentIndent (PropertyComponent& component)
{
    return jmin (10, component.getWidth() / 10);
}

Rectangle<int> OstrelLookAndFeel::getPropertyComponentContentPosition (PropertyComponent& component)
{
    const auto labelWidth = jmin (200, component.getWidth() / 2);
    return { labelWidth, 0, component.getWidth() - labelWidth, component.getHeight() - 1 };
}

//==============================================================================
void OstrelLookAndFeel::drawCallOutBoxBackground (CallOutBox& box, Graphics& g, const Path& path,
                                                  Image& cachedImage)
{
    if (cachedImage.isNull())
    {
        cachedImage = Image (Image::ARGB, box.getWidth(), box.getHeight(), true);
        Graphics shadowGraphics (cachedImage);
        DropShadow (Colours::black.withAlpha (0.7f), 8, { 0, 2 }).drawForPath (shadowGraphics, path);
    }

    g.setColour (Colours::black);
    g.drawImageAt (cachedImage, 0, 0);

    g.setColour (currentColourScheme.getUIColour (ColourScheme::widgetBackground).withAlpha (0.8f));
    g.fillPath (path);

    g.setColour (currentColourScheme.getUIColour (ColourScheme::outline).withAlpha (0.8f));
    g.strokePath (path, PathStrokeType (2.0f));
}

//==============================================================================
void OstrelLookAndFeel::paintToolbarBackground (Graphics& g, int width, int height, Toolbar& toolbar)
{
    const auto background = toolbar.findColour (Toolbar::backgroundColourId);
    const auto vertical = toolbar.isVertical();

    g.setGradientFill (ColourGradient (background, 0.0f, 0.0f, background.darker (0.2f),
                                       vertical ? (float) width - 1.0f : 0.0f,
                                       vertical ? 0.0f : (float) height - 1.0f, false));
    g.fillAll();
}

void OstrelLookAndFeel::paintToolbarButtonLabel (Graphics& g, int x, int y, int width, int height,
                                                 const String& text, ToolbarItemComponent& component)
{
    const auto inPopupMenu = component.findParentComponentOfClass<PopupMenu::CustomComponent>() != nullptr;
    const auto baseColour = inPopupMenu ? component.findColour (PopupMenu::textColourId)
                                        : component.findColour (Toolbar::labelTextColourId);

    g.setColour (baseColour.withAlpha (component.isEnabled() ? 1.0f : 0.25f));

    const auto fontHeight = jmin (14.0f, (float) height * 0.85f);
    g.setFont (fontHeight);

    g.drawFittedText (text, x, y, width, height, Justification::centred, jmax (1, height / (int) fontHeight));
}

//==============================================================================
void OstrelLookAndFeel::drawConcertinaPanelHeader (Graphics& g, const Rectangle<int>& area, bool isMouseOver, bool,
                                                   ConcertinaPanel& concertina, Component& panel)
{
    const auto bounds = area.toFloat().reduced (0.5f);
    const auto cornerSize = 4.0f;
    const auto isTopPanel = concertina.getPanel (0) == &panel;

    Path header;
    header.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize,
                                cornerSize, isTopPanel, isTopPanel, false, false);

    g.setGradientFill (ColourGradient::vertical (Colours::white.withAlpha (isMouseOver ? 0.4f : 0.2f),
                                                 (float) area.getY(), Colours::darkgrey.withAlpha (0.1f),
                                                 (float) area.getBottom()));
    g.fillPath (header);
}

//==============================================================================
void OstrelLookAndFeel::drawProgressBar (Graphics& g, ProgressBar& progressBar, int width, int height,
                                         double progress, const String& textToShow)
{
    // A square bar is drawn as a spinning ring.
    if (width == height)
        drawCircularProgressBar (g, progressBar, textToShow);
    else
        drawLinearProgressBar (g, progressBar, width, height, progress, textToShow);
}

void OstrelLookAndFeel::drawLinearProgressBar (Graphics& g, ProgressBar& progressBar, int width, int height,
                                               double progress, const String& textToShow)
{
    const auto background = progressBar.findColour (ProgressBar::backgroundColourId);
    const auto foreground = progressBar.findColour (ProgressBar::foregroundColourId);
    const auto cornerSize = (float) progressBar.getHeight() * 0.5f;

    auto barBounds = progressBar.getLocalBounds().toFloat();

    g.setColour (background);
    g.fillRoundedRectangle (barBounds, cornerSize);

    if (progress >= 0.0 && progress <= 1.0)
    {
        Path outline;
        outline.addRoundedRectangle (barBounds, cornerSize);
        g.reduceClipRegion (outline);

        barBounds.setWidth (barBounds.getWidth() * (float) progress);
        g.setColour (foreground);
        g.fillRoundedRectangle (barBounds, cornerSize);
    }
    else
    {
        // Unknown progress: diagonal stripes moving with time.
        g.setColour (background);

        const auto stripeWidth = height * 2;
        const auto position = (int) (Time::getMillisecondCounter() / 15) % stripeWidth;

        Path stripes;

        for (auto sx = (float) -position; sx < (float) (width + stripeWidth); sx += (float) stripeWidth)
            stripes.addQuadrilateral (sx, 0.0f, sx + (float) stripeWidth * 0.5f, 0.0f, sx, (float) height,
                                      sx - (float) stripeWidth * 0.5f, (float) height);

        Image fill (Image::ARGB, width, height, true);

        {
            Graphics fillGraphics (fill);
            fillGraphics.setColour (foreground);
            fillGraphics.fillRoundedRectangle (barBounds, cornerSize);
        }

        g.setTiledImageFill (fill, 0, 0, 0.85f);
        g.fillPath (stripes);
    }

    if (textToShow.isNotEmpty())
    {
        g.setColour (Colour::contrasting (background, foreground));
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, Justification::centred, false);
    }
}

void OstrelLookAndFeel::drawCircularProgressBar (Graphics& g, ProgressBar& progressBar, const String& textToShow)
{
    const auto background = progressBar.findColour (ProgressBar::backgroundColourId);
    const auto foreground = progressBar.findColour (ProgressBar::foregroundColourId);
    const auto barBounds = progressBar.getLocalBounds().reduced (2, 2).toFloat();

    const auto rotationDegrees = (float) ((Time::getMillisecondCounter() / 10) % 360);
    const auto turn = rotationDegrees / 360.0f;
    const auto arcOffset = 22.5f;
    const auto maxArc = 315.0f;

    // The arc grows during the second quarter turn and shrinks again during the second half.
    auto startDegrees = rotationDegrees;
    auto endDegrees = startDegrees + arcOffset;

    if (turn >= 0.25f && turn < 0.5f)
    {
        endDegrees = startDegrees + arcOffset + maxArc * (turn * 4.0f - 1.0f);
    }
    else if (turn >= 0.5f && turn <= 1.0f)
    {
        endDegrees = startDegrees + arcOffset + maxArc;
        startDegrees = endDegrees - arcOffset - maxArc * (1.0f - (turn * 2.0f - 1.0f));
    }

    const auto cx = barBounds.getCentreX();
    const auto cy = barBounds.getCentreY();
    const auto rx = barBounds.getWidth() * 0.5f;
    const auto ry = barBounds.getHeight() * 0.5f;

    Path ring;
    ring.addCentredArc (cx, cy, rx, ry, 0.0f, 0.0f, MathConstants<float>::twoPi, true);
    g.setColour (background);
    g.strokePath (ring, PathStrokeType (4.0f));

    Path arc;
    arc.addCentredArc (cx, cy, rx, ry, 0.0f, degreesToRadians (startDegrees), degreesToRadians (endDegrees), true);
    arc.applyTransform (AffineTransform::rotation (turn * MathConstants<float>::pi * 2.25f, cx, cy));
    g.setColour (foreground);
    g.strokePath (arc, PathStrokeType (4.0f));

    if (textToShow.isNotEmpty())
    {
        g.setColour (progressBar.findColour (TextButton::textColourOffId));
        g.setFont (Font (12.0f, Font::italic));
        g.drawText (textToShow, barBounds, Justification::centred, false);
    }
}

//==============================================================================
void OstrelLookAndFeel::drawStretchableLayoutResizerBar (Graphics& g, int, int, bool, bool isMouseOver,
                                                         bool isMouseDragging)
{
    if (isMouseOver || isMouseDragging)
        g.fillAll (currentColourScheme.getUIColour (ColourScheme::defaultFill).withAlpha (0.5f));
}

void OstrelLookAndFeel::drawLevelMeter (Graphics& g, int width, int height, float level)
{
    const auto outerCornerSize = 3.0f;
    const auto border = 2.0f;
    const auto totalBlocks = 7;
    const auto spacingFraction = 0.03f;

    g.setColour (findColour (ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, outerCornerSize);

    const auto litBlocks = roundToInt ((float) totalBlocks * level);
    const auto blockWidth = ((float) width - 2.0f * border) / (float) totalBlocks;
    const auto blockHeight = (float) height - 2.0f * border;
    const auto blockRectWidth = (1.0f - 2.0f * spacingFraction) * blockWidth;
    const auto blockSpacing = spacingFraction * blockWidth;
    const auto blockCornerSize = 0.1f * blockWidth;
    const auto colour = findColour (Slider::thumbColourId);

    // Unlit blocks at half alpha; the top block is red when lit.
    for (auto i = 0; i < totalBlocks; ++i)
    {
        if (i >= litBlocks)
            g.setColour (colour.withAlpha (0.5f));
        else
            g.setColour (i < totalBlocks - 1 ? colour : Colours::red);

        g.fillRoundedRectangle (border + (float) i * blockWidth + blockSpacing, border, blockRectWidth, blockHeight,
                                blockCornerSize);
    }
}

} // namespace juce
