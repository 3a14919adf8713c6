/*
 * Draws the plug-in's own widgets on top of LookAndFeel_V4. Combo boxes keep a 16-pixel arrow zone
 * that positionComboBoxText also leaves free, and popup-menu ticks come from getTickShape. Sliders
 * get a thumb sized from the track, and title-bar buttons are unit-square paths handed to
 * OstrelLookAndFeel_DocumentWindowButton. Colours come from the components' colour ids, except the
 * fixed colours given to the title-bar buttons.
 */
#include "style/OstrelLookAndFeel.h"

#include "style/OstrelLookAndFeel_DocumentWindowButton.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace juce
{

//==============================================================================
// Combo box: the resolution selector.
void OstrelLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool, int, int, int, int, ComboBox& box)
{
    // Boxes inside a ChoicePropertyComponent get square corners; all others get a 3-pixel radius,
    // used for both fill and outline.
    const auto cornerSize = box.findParentComponentOfClass<ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;
    const auto boxBounds = Rectangle<int> (0, 0, width, height).toFloat();

    g.setColour (box.findColour (ComboBox::backgroundColourId));
    g.fillRoundedRectangle (boxBounds, cornerSize);

    g.setColour (box.findColour (ComboBox::outlineColourId));
    // Insetting by half a pixel keeps the whole 1-pixel outline inside the box, so none of it is
    // cut off at the edges.
    g.drawRoundedRectangle (boxBounds.reduced (0.5f, 0.5f), cornerSize, 1.0f);

    // A narrow arrow zone at the right edge, leaving more room for the text.
    const Rectangle<int> arrowZone (width - 16, 0, 16, height);
    // Example: in a 120 × 24 box the arrow zone spans x 104 to 120. The chevron runs from (107,
    // 10) down to (112, 15) and back up to (117, 10).
    const auto left = (float) arrowZone.getX() + 3.0f;
    const auto right = (float) arrowZone.getRight() - 3.0f;
    const auto centreX = (float) arrowZone.getCentreX();
    const auto centreY = (float) arrowZone.getCentreY();

    Path arrow;
    arrow.startNewSubPath (left, centreY - 2.0f);
    arrow.lineTo (centreX, centreY + 3.0f);
    arrow.lineTo (right, centreY - 2.0f);

    // A disabled box keeps its arrow, drawn at alpha 0.2 instead of 0.9.
    g.setColour (box.findColour (ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, PathStrokeType (2.0f));
}

Font OstrelLookAndFeel::getComboBoxFont (ComboBox& box)
{
    // Example: a 24-pixel box gives min (12, 20.4) = 12; a 10-pixel box gives 8.5.
    return Font (jmin (12.0f, (float) box.getHeight() * 0.85f), Font::plain);
}

void OstrelLookAndFeel::positionComboBoxText (ComboBox& box, Label& label)
{
    // The 16 pixels cut from the width are drawComboBox's arrow zone, so the text never runs under
    // the arrow.
    label.setBounds (1, 1, box.getWidth() - 16, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
// Popup menu: the selector's list of resolutions, and the Standalone's Options menu.
void OstrelLookAndFeel::drawPopupMenuItem (Graphics& g, const Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const String& text, const String& shortcutKeyText, const Drawable* icon,
                                           const Colour* textColourToUse)
{
    if (isSeparator)
    {
        // The separator is a 1-pixel line inset 5 pixels on each side, at the item's middle. For a
        // 9-pixel item, 4 rows are skipped and the fifth is filled.
        auto r = area.reduced (5, 0);
        r.removeFromTop (roundToInt ((float) r.getHeight() * 0.5f - 0.5f));

        g.setColour (findColour (PopupMenu::textColourId).withAlpha (0.3f));
        g.fillRect (r.removeFromTop (1));
        return;
    }

    // An explicit item colour overrides the menu text colour, but only for items that are not
    // highlighted.
    const auto textColour = textColourToUse != nullptr ? *textColourToUse : findColour (PopupMenu::textColourId);
    auto r = area.reduced (1);

    // Inactive items never get the highlight, even under the mouse; they are drawn at half alpha
    // instead.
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

    // Horizontal padding is 5 pixels, or a twentieth of the width for items narrower than 100
    // pixels.
    r.reduce (jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The font only ever shrinks. A 20-pixel text area allows 20 / 1.3 ≈ 15.4, so a 17-pixel menu
    // font is cut to that and a 14-pixel font is kept.
    const auto maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // The text follows the icon area directly: no extra gap after a drawn icon.
    const auto iconArea = r.removeFromLeft (roundToInt (maxFontHeight)).toFloat();

    // The icon column is as wide as the capped font height and is reserved even with no icon or
    // tick, so all labels line up.
    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, RectanglePlacement::centred | RectanglePlacement::onlyReduceInSize, 1.0f);
    }
    else if (isTicked)
    {
        // getTickShape (1) gives a shape fitted into a 2 × 1 box. Here it is refitted into the
        // icon column, minus a fifth of the column's width on each side, keeping its proportions.
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f), true));
    }

    if (hasSubMenu)
    {
        // The arrow size follows the menu font's uncapped ascent. Its width is taken off the right
        // of the text area, so the label cannot overlap it.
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
    // The label is fitted to one line; the shortcut below shares the same area, right-aligned, at
    // three quarters of the height and slightly condensed.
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

    // Fitting the 13.66 × 10 outline into a box of 2 × height by height, keeping proportions,
    // makes it height high and about 1.37 × height wide.
    path.scaleToFit (0.0f, 0.0f, height * 2.0f, height, true);
    return path;
}

//==============================================================================
// Linear and bar sliders: the time and level sliders.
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

    // Bar styles fill only the value part, with no background track or thumb; sliderPos is the
    // pixel position of the value edge.
    if (style == Slider::LinearBar || style == Slider::LinearBarVertical)
    {
        g.setColour (slider.findColour (Slider::trackColourId));
        g.fillRect (isHorizontal ? Rectangle<float> (fx, fy + 0.5f, sliderPos - fx, fh - 1.0f)
                                 : Rectangle<float> (fx + 0.5f, sliderPos, fw - 1.0f, fy + (fh - sliderPos)));
        return;
    }

    const auto isTwoValue = style == Slider::TwoValueHorizontal || style == Slider::TwoValueVertical;
    const auto isThreeValue = style == Slider::ThreeValueHorizontal || style == Slider::ThreeValueVertical;

    // Example: a horizontal slider 20 pixels high gets a 5-pixel track and a 10-pixel thumb. From
    // 24 pixels up, the track stays at 6 and the thumb at 12.
    const auto trackWidth = jmin (6.0f, (isHorizontal ? fh : fw) * 0.25f);
    const PathStrokeType trackStroke (trackWidth, PathStrokeType::curved, PathStrokeType::rounded);

    // A horizontal track runs left to right through the middle; a vertical one runs bottom to top,
    // so a single value fills upward.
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
    // With three values, the filled part ends at the middle value rather than at the maximum.
    valueTrack.lineTo (isThreeValue ? thumbPoint : maxPoint);
    g.setColour (slider.findColour (Slider::trackColourId));
    g.strokePath (valueTrack, trackStroke);

    const auto thumbColour = slider.findColour (Slider::thumbColourId);

    // Two-value sliders get no round thumb, only the two pointers below.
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
        // sr offsets the minimum pointer when horizontal and the maximum pointer when vertical;
        // the other pointer is offset by the track width. The last argument picks each pointer's
        // direction.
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

int OstrelLookAndFeel::getSliderThumbRadius (Slider& slider)
{
    return LookAndFeel_V2::getSliderThumbRadius (slider);
}

//==============================================================================
// The Standalone window: title-bar buttons and the Options button.
Button* OstrelLookAndFeel::createDocumentWindowButton (int buttonType)
{
    // Every shape is drawn in a unit square with strokes 0.15 wide; the button rescales it to its
    // own area, so only proportions matter.
    const auto thickness = 0.15f;
    Path shape;

    if (buttonType == DocumentWindow::closeButton)
    {
        shape.addLineSegment ({ 0.0f, 0.0f, 1.0f, 1.0f }, thickness);
        shape.addLineSegment ({ 1.0f, 0.0f, 0.0f, 1.0f }, thickness);
        // Close and minimise pass the same path for both toggle states, so their look never
        // depends on toggle state.
        return new OstrelLookAndFeel_DocumentWindowButton ("close", Colour (0xff9a131d), shape, shape);
    }

    if (buttonType == DocumentWindow::minimiseButton)
    {
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);
        return new OstrelLookAndFeel_DocumentWindowButton ("minimise", Colour (0xffaa8811), shape, shape);
    }

    if (buttonType == DocumentWindow::maximiseButton)
    {
        // The plus is drawn while the toggle state is off, and restoreShape while it is on.
        shape.addLineSegment ({ 0.5f, 0.0f, 0.5f, 1.0f }, thickness);
        shape.addLineSegment ({ 0.0f, 0.5f, 1.0f, 0.5f }, thickness);

        // While maximised: a square behind an overlapping square.
        Path restoreShape;
        // The path is an open outline of the back square with its hidden corner left out, plus the
        // front square spanning 45 to 145. Stroking it 30 wide turns both into fillable outlines.
        restoreShape.startNewSubPath (45.0f, 100.0f);
        restoreShape.lineTo (0.0f, 100.0f);
        restoreShape.lineTo (0.0f, 0.0f);
        restoreShape.lineTo (100.0f, 0.0f);
        restoreShape.lineTo (100.0f, 45.0f);
        restoreShape.addRectangle (45.0f, 45.0f, 100.0f, 100.0f);
        PathStrokeType (30.0f).createStrokedPath (restoreShape, restoreShape);

        return new OstrelLookAndFeel_DocumentWindowButton ("maximise", Colour (0xff0a830a), shape, restoreShape);
    }

    // Any other button type gives nullptr and stops debug builds at the assertion.
    jassertfalse;
    return nullptr;
}

void OstrelLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                              bool isMouseOverButton, bool isButtonDown)
{
    const auto cornerSize = 4.0f;
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f, 0.5f);

    // Keyboard focus raises saturation by 30 %, otherwise it is lowered by 10 %; disabled buttons
    // are drawn at half alpha.
    auto baseColour = backgroundColour.withMultipliedSaturation (button.hasKeyboardFocus (true) ? 1.3f : 0.9f)
                          .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    // Pressing contrasts the colour by 0.2 and hovering by 0.05; pressing wins when both hold.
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
        // Joined buttons get only a fill, rounded on their unjoined sides, and no outline at all.
        Path path;
        path.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), cornerSize,
                                  cornerSize, ! flatOnLeft, ! flatOnRight, ! flatOnLeft, ! flatOnRight);
        g.fillPath (path);
        return;
    }

    g.fillRoundedRectangle (bounds, cornerSize);

    // The outline uses the combo box outline colour id, so buttons and combo boxes share one
    // outline colour.
    g.setColour (button.findColour (ComboBox::outlineColourId));
    g.drawRoundedRectangle (bounds, cornerSize, 1.0f);
}

Font OstrelLookAndFeel::getTextButtonFont (TextButton& button, int buttonHeight)
{
    return LookAndFeel_V2::getTextButtonFont (button, buttonHeight);
}

} // namespace juce
