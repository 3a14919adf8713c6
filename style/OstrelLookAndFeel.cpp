/*
 * A LookAndFeel_V4 whose colours come from the plug-in's Palette. The constructor hands the base
 * the scheme from getPluginColourScheme(), then applyColourTable() writes a table of colour IDs,
 * each derived from one of the scheme's nine colours, over what the base set for that scheme.
 * setColourScheme() repeats the same two steps, so the table follows a new scheme instead of being
 * lost when the base rebuilds its colours. Everything sits inside namespace juce, so the
 * framework's class names appear unqualified.
 */
#include "style/OstrelLookAndFeel.h"

#include "style/Palette.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace juce
{

namespace
{
// Colour::contrasting() with the overlay's alpha given as a byte, so that a half-strength
// contrast is 0x7f whatever the framework's float-to-byte rounding does.
Colour contrastingWithAlpha (Colour colour, uint8 alpha)
{
    // Brightness 0.5 or above gets a black overlay and anything darker a white one, so a light
    // colour is darkened and a dark one lightened.
    const auto overlay = colour.getPerceivedBrightness() >= 0.5f ? Colours::black : Colours::white;
    // The overlay's byte alpha sets how strong the shift is: 0x33 is 51 of 255, about a fifth, and
    // 0x7f is 127, just under half, the two steps the toolbar entries use for mouse-over and
    // mouse-down.
    return colour.overlaidWith (overlay.withAlpha (alpha));
}
} // namespace

//==============================================================================
OstrelLookAndFeel::OstrelLookAndFeel() : LookAndFeel_V4 (getPluginColourScheme())
{
    // Runs after the base constructor has installed the scheme, because applyColourTable() reads
    // getCurrentColourScheme() rather than Palette; at this point that is the scheme from
    // getPluginColourScheme().
    applyColourTable();
}

OstrelLookAndFeel::~OstrelLookAndFeel() = default;

// Built fresh on each call from Palette constants, in the order of ColourScheme::UIColour that the
// trailing names record, which is the order the ColourScheme constructor takes its colours in.
OstrelLookAndFeel::ColourScheme OstrelLookAndFeel::getPluginColourScheme()
{
    // Three of the nine are transparent, so every table entry mapped to widgetBackground, outline
    // or defaultFill (button and box backgrounds, outlines, slider thumbs, the caret, the lasso
    // fill) draws nothing under this scheme; the contrast is carried by foreground text and the
    // highlighted fill.
    return { Palette::background,       // windowBackground
             Palette::transparent,      // widgetBackground
             Palette::overlay,          // menuBackground
             Palette::transparent,      // outline
             Palette::foreground,       // defaultText
             Palette::transparent,      // defaultFill
             Palette::textOnForeground, // highlightedText
             Palette::foreground,       // highlightedFill
             Palette::foreground };     // menuText
}

// Overrides the base so that changing the scheme at run time cannot drop this look's own colour
// table.
void OstrelLookAndFeel::setColourScheme (ColourScheme newScheme)
{
    // The base rebuilds its own table from the scheme; this look's table then overrides it.
    LookAndFeel_V4::setColourScheme (newScheme);
    // Must follow the base call: the base has just rewritten every colour it knows for the new
    // scheme, and without this step those defaults would stand in place of the table.
    applyColourTable();
}

// Works only from the current scheme, so the same table applies to whatever scheme
// setColourScheme() was given, not just the plug-in's own.
void OstrelLookAndFeel::applyColourTable()
{
    using UI = ColourScheme::UIColour;
    const auto& current = getCurrentColourScheme();
    // Shortens each lookup below to one call; the reference stays valid because the scheme belongs
    // to this look-and-feel.
    const auto scheme = [&current] (UI index) { return current.getUIColour (index); };

    const auto windowBackground = scheme (UI::windowBackground);
    const auto widgetBackground = scheme (UI::widgetBackground);
    const auto menuBackground = scheme (UI::menuBackground);
    const auto outline = scheme (UI::outline);
    const auto defaultText = scheme (UI::defaultText);
    const auto defaultFill = scheme (UI::defaultFill);
    const auto highlightedText = scheme (UI::highlightedText);
    const auto highlightedFill = scheme (UI::highlightedFill);
    const auto menuText = scheme (UI::menuText);
    // A default-constructed Colour is fully transparent, used for entries that must draw nothing
    // whatever the scheme holds.
    const Colour transparent;

    // Pairs a colour ID with its colour so the whole table can be one plain array written by a
    // single loop.
    struct Entry
    {
        // A framework colour ID; raw numbers such as the lasso's are accepted too, since setColour
        // takes any int.
        int id;
        // Derived from a scheme colour, sometimes with a fixed alpha: 0x7f for a half-strength
        // variant, 0x66 for the toolbar background, 0x00 to make the slider text box background
        // invisible.
        Colour colour;
    };

    // IDs left out (the keyboards' fixed colours among them) keep the V4 base's value for the
    // same scheme. Lasso IDs are numbers: the lasso is a template.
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

    // Each pair is stored with setColour after the base has set its own colours, so these values
    // win, and components without a colour of their own find them here when they paint.
    for (const auto& entry : table)
        setColour (entry.id, entry.colour);
}

} // namespace juce
