#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/**
    The plug-in's look-and-feel: white text and white highlights on transparent widget
    backgrounds over a near-black window, with widget shapes in the framework's V4 style and a
    few changed proportions (smaller corners, a narrower combo-box arrow zone, smaller combo-box
    fonts, no gap after popup-menu icons, a slider thumb twice the track width).

    The colour table is derived from a nine-colour scheme (the V4 style's scheme type) when the
    object is constructed and whenever setColourScheme() is called. Every operation not overridden
    here behaves as in LookAndFeel_V3.

    All operations are for the message thread only (painting and layout).
*/
class OstrelLookAndFeel : public LookAndFeel_V3
{
public:
    /** Nine ARGB colours indexed by LookAndFeel_V4::ColourScheme::UIColour. */
    using ColourScheme = LookAndFeel_V4::ColourScheme;

    /** Builds the V3 base, then fills the colour table from getPluginColourScheme(). */
    OstrelLookAndFeel();

    /** Releases nothing of its own. */
    ~OstrelLookAndFeel() override;

    /** The plug-in's monochrome scheme: window 0xff080808, transparent widgets and outlines,
        menus black at alpha 0xaa, white text, black-on-white highlighting. */
    static ColourScheme getPluginColourScheme();

    /** Copies all nine colours and rebuilds the colour table from them. Applying the scheme that
        is already current changes no colour. Message thread. */
    void setColourScheme (ColourScheme newScheme);

    /** The scheme the colour table was last built from. */
    const ColourScheme& getCurrentColourScheme() const noexcept { return currentColourScheme; }

    //==============================================================================
    // Buttons
    void drawButtonBackground (Graphics&, Button&, const Colour& backgroundColour, bool isMouseOverButton,
                               bool isButtonDown) override;
    void drawToggleButton (Graphics&, ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawTickBox (Graphics&, Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool isMouseOverButton, bool isButtonDown) override;

    //==============================================================================
    // Combo boxes
    void drawComboBox (Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, ComboBox&) override;

    /** Plain font of height min (12, box height × 0.85). */
    Font getComboBoxFont (ComboBox&) override;

    /** Puts the text label at (1, 1, box width − 16, box height − 2) in getComboBoxFont(). */
    void positionComboBoxText (ComboBox&, Label&) override;

    //==============================================================================
    // Popup menus and menu bars
    void drawPopupMenuItem (Graphics&, const Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const String& text,
                            const String& shortcutKeyText, const Drawable* icon, const Colour* textColour) override;

    /** Separator: 50 wide, standard height / 10 high (10 without a standard height). Item: the
        standard height (or the font height × 1.3 without one) and the text width plus twice that. */
    void getIdealPopupMenuItemSize (const String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    void drawMenuBarBackground (Graphics&, int width, int height, bool isMouseOverBar, MenuBarComponent&) override;
    void drawMenuBarItem (Graphics&, int width, int height, int itemIndex, const String& itemText,
                          bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, MenuBarComponent&) override;

    //==============================================================================
    // Sliders
    void drawLinearSlider (Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, Slider::SliderStyle, Slider&) override;
    void drawRotarySlider (Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, Slider&) override;

    //==============================================================================
    // Scroll bars and shapes
    void drawScrollbar (Graphics&, ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    /** Scroll bars are 8 pixels thick. */
    int getDefaultScrollbarWidth() override;

    /** A tick outline, fitted (keeping proportions) into a box twice as wide as it is high. */
    Path getTickShape (float height) override;

    /** A diagonal cross outline, fitted (keeping proportions) into a box twice as wide as high. */
    Path getCrossShape (float height) override;

    //==============================================================================
    // Text editors
    void fillTextEditorBackground (Graphics&, int width, int height, TextEditor&) override;
    void drawTextEditorOutline (Graphics&, int width, int height, TextEditor&) override;

    //==============================================================================
    // File browsers

    /** Sets the file list's text colour to highlightedText (selected row) or menuText, then draws
        the row as LookAndFeel_V2 does. */
    void drawFileBrowserRow (Graphics&, int width, int height, const File& file, const String& filename,
                             Image* icon, const String& fileSizeDescription, const String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex,
                             DirectoryContentsDisplayComponent&) override;

    /** A drawable button named "up" showing an upward arrow. The caller owns it. */
    Button* createFileBrowserGoUpButton() override;

    /** Lays out the browser and colours its path box and file-name box with the menu colours. */
    void layoutFileBrowserComponent (FileBrowserComponent&, DirectoryContentsDisplayComponent*,
                                     FilePreviewComponent*, ComboBox* currentPathBox, TextEditor* filenameBox,
                                     Button* goUpButton) override;

    //==============================================================================
    // Alert windows
    AlertWindow* createAlertWindow (const String& title, const String& message, const String& button1,
                                    const String& button2, const String& button3, MessageBoxIconType iconType,
                                    int numButtons, Component* associatedComponent) override;
    void drawAlertBox (Graphics&, AlertWindow&, const Rectangle<int>& textArea, TextLayout&) override;
    int getAlertWindowButtonHeight() override;
    Font getAlertWindowTitleFont() override;
    Font getAlertWindowMessageFont() override;
    Font getAlertWindowFont() override;

    //==============================================================================
    // Document windows
    void drawDocumentWindowTitleBar (DocumentWindow&, Graphics&, int width, int height, int titleSpaceX,
                                     int titleSpaceW, const Image* icon, bool drawTitleTextOnLeft) override;

    /** Makes an OstrelLookAndFeel_DocumentWindowButton for DocumentWindow::closeButton,
        minimiseButton or maximiseButton; nullptr for anything else. The caller owns it. */
    Button* createDocumentWindowButton (int buttonType) override;

    /** Gives each present button (title-bar height × 1.2, truncated) × title-bar height at the
        title bar's top, side by side from the right edge (close, maximise, minimise) or from the
        left edge (close, minimise, maximise). */
    void positionDocumentWindowButtons (DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                        int titleBarH, Button* minimiseButton, Button* maximiseButton,
                                        Button* closeButton, bool positionTitleBarButtonsOnLeft) override;

    //==============================================================================
    // Tooltips, property panels, call-outs, toolbars, concertina panels, progress bars,
    // layout resizer bars and level meters
    void drawTooltip (Graphics&, const String& text, int width, int height) override;

    void drawPropertyPanelSectionHeader (Graphics&, const String& name, bool isOpen, int width,
                                         int height) override;
    void drawPropertyComponentBackground (Graphics&, int width, int height, PropertyComponent&) override;
    void drawPropertyComponentLabel (Graphics&, int width, int height, PropertyComponent&) override;
    Rectangle<int> getPropertyComponentContentPosition (PropertyComponent&) override;

    void drawCallOutBoxBackground (CallOutBox&, Graphics&, const Path&, Image& cachedImage) override;

    void paintToolbarBackground (Graphics&, int width, int height, Toolbar&) override;
    void paintToolbarButtonLabel (Graphics&, int x, int y, int width, int height, const String& text,
                                  ToolbarItemComponent&) override;

    void drawConcertinaPanelHeader (Graphics&, const Rectangle<int>& area, bool isMouseOver, bool isMouseDown,
                                    ConcertinaPanel&, Component& panel) override;

    void drawProgressBar (Graphics&, ProgressBar&, int width, int height, double progress,
                          const String& textToShow) override;

    /** Progress bars have rounded, partly transparent backgrounds. */
    bool isProgressBarOpaque (ProgressBar&) override { return false; }

    void drawStretchableLayoutResizerBar (Graphics&, int width, int height, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

    void drawLevelMeter (Graphics&, int width, int height, float level) override;

private:
    void initialiseColours();

    void drawPointer (Graphics&, float x, float y, float diameter, Colour colour, int direction);
    void drawLinearProgressBar (Graphics&, ProgressBar&, int width, int height, double progress,
                                const String& textToShow);
    void drawCircularProgressBar (Graphics&, ProgressBar&, const String& textToShow);
    int getPropertyComponentIndent (PropertyComponent&);

    ColourScheme currentColourScheme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLookAndFeel)
};

} // namespace juce
