#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/**
    The plug-in's look-and-feel: white text and white highlights on transparent widget
    backgrounds over a near-black window (the colours of style/Palette.h), drawn in the
    framework's V4 style with a few changed proportions (smaller button corners, a narrower
    combo-box arrow zone, smaller combo-box fonts, no gap after popup-menu icons, a slider thumb
    twice the track width).

    The implementation is split by what it draws:
    - OstrelLookAndFeel.cpp: the colour scheme and the colour table built from it;
    - OstrelLookAndFeel_Widgets.cpp: the widgets the plug-in shows (combo box and its popup
      menu, linear and bar sliders, the Standalone window's title-bar buttons and Options
      button);
    - OstrelLookAndFeel_OtherWidgets.cpp: the few other widgets drawn differently from V4.
    Everything else is LookAndFeel_V4's own drawing, fed by this colour table and scheme.

    All operations are for the message thread only (painting and layout).
*/
class OstrelLookAndFeel : public LookAndFeel_V4
{
public:
    /** Nine ARGB colours indexed by LookAndFeel_V4::ColourScheme::UIColour. */
    using ColourScheme = LookAndFeel_V4::ColourScheme;

    /** Builds the V4 base with getPluginColourScheme(), then applies this look's colour table. */
    OstrelLookAndFeel();

    /** Releases nothing of its own. */
    ~OstrelLookAndFeel() override;

    /** The plug-in's monochrome scheme, from the palette: window Palette::background,
        transparent widgets and outlines, menus Palette::overlay, foreground-coloured text, and
        highlighting in Palette::textOnForeground on Palette::foreground. */
    static ColourScheme getPluginColourScheme();

    /** Copies all nine colours and rebuilds the colour table from them. Applying the scheme that
        is already current changes no colour. Message thread. */
    void setColourScheme (ColourScheme newScheme);

    //==============================================================================
    // The plug-in's own widgets (OstrelLookAndFeel_Widgets.cpp)

    void drawComboBox (Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, ComboBox&) override;

    /** Plain font of height min (12, box height × 0.85). */
    Font getComboBoxFont (ComboBox&) override;

    /** Puts the text label at (1, 1, box width − 16, box height − 2) in getComboBoxFont(). */
    void positionComboBoxText (ComboBox&, Label&) override;

    void drawPopupMenuItem (Graphics&, const Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                            const String& shortcutKeyText, const Drawable* icon, const Colour* textColour) override;

    /** A tick outline, fitted (keeping proportions) into a box twice as wide as it is high. */
    Path getTickShape (float height) override;

    void drawLinearSlider (Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, Slider::SliderStyle, Slider&) override;

    /** min (7, slider height / 2, slider width / 2) + 2, as in LookAndFeel_V2. */
    int getSliderThumbRadius (Slider&) override;

    /** Makes an OstrelLookAndFeel_DocumentWindowButton for DocumentWindow::closeButton,
        minimiseButton or maximiseButton; nullptr for anything else. The caller owns it. */
    Button* createDocumentWindowButton (int buttonType) override;

    void drawButtonBackground (Graphics&, Button&, const Colour& backgroundColour, bool isMouseOverButton,
                               bool isButtonDown) override;

    /** Font of height min (15, button height × 0.6), as in LookAndFeel_V2. */
    Font getTextButtonFont (TextButton&, int buttonHeight) override;

    //==============================================================================
    // Other widgets drawn differently from V4 (OstrelLookAndFeel_OtherWidgets.cpp)

    /** Sets the file list's text colour to highlightedText (selected row) or menuText, then draws
        the row as LookAndFeel_V2 does. */
    void drawFileBrowserRow (Graphics&, int width, int height, const File& file, const String& filename,
                             Image* icon, const String& fileSizeDescription, const String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             DirectoryContentsDisplayComponent&) override;

    /** Lays out the browser and colours its path box and file-name box with the menu colours. */
    void layoutFileBrowserComponent (FileBrowserComponent&, DirectoryContentsDisplayComponent*,
                                     FilePreviewComponent*, ComboBox* currentPathBox, TextEditor* filenameBox,
                                     Button* goUpButton) override;

    /** Widens the button to its text in a font of height min (15, button height × 0.75), as in
        LookAndFeel_V2. */
    void changeToggleButtonWidthToFitText (ToggleButton&) override;

private:
    void applyColourTable();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLookAndFeel)
};

} // namespace juce
