/*
 * Adjusts the file browser. Before LookAndFeel_V2 draws each row, drawFileBrowserRow sets the
 * list's text colour from the current scheme. The layout puts the path box and go-up button on a
 * top row, the file-name box on a bottom row, and the preview and list between them, colouring
 * both boxes with the menu colours. Toggle-button sizing is left to LookAndFeel_V2.
 */
#include "style/OstrelLookAndFeel.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace juce
{

void OstrelLookAndFeel::drawFileBrowserRow (Graphics& g, int width, int height, const File& file,
                                            const String& filename, Image* icon, const String& fileSizeDescription,
                                            const String& fileTimeDescription, bool isDirectory,
                                            bool isItemSelected, int itemIndex,
                                            DirectoryContentsDisplayComponent& fileList)
{
    // The colour is set on the list component just before each row is drawn. The V2 drawing reads
    // that one colour id, so this is how the selected row and the other rows get different text
    // colours.
    if (auto* listComponent = dynamic_cast<Component*> (&fileList))
        listComponent->setColour (DirectoryContentsDisplayComponent::textColourId,
                                  getCurrentColourScheme().getUIColour (isItemSelected ? ColourScheme::highlightedText
                                                                                       : ColourScheme::menuText));

    LookAndFeel_V2::drawFileBrowserRow (g, width, height, file, filename, icon, fileSizeDescription,
                                        fileTimeDescription, isDirectory, isItemSelected, itemIndex, fileList);
}

void OstrelLookAndFeel::layoutFileBrowserComponent (FileBrowserComponent& browser,
                                                    DirectoryContentsDisplayComponent* fileList,
                                                    FilePreviewComponent* preview, ComboBox* currentPathBox,
                                                    TextEditor* filenameBox, Button* goUpButton)
{
    const auto rowHeight = 22;
    const auto buttonWidth = 50;

    // Example: a 400 × 300 browser gives a 360 × 290 area starting at (20, 5). The top row is its
    // first 22 pixels and the bottom row its last 22, leaving 246 pixels between them.
    auto area = browser.getLocalBounds().reduced (20, 5);
    auto topRow = area.removeFromTop (rowHeight);
    auto bottomRow = area.removeFromBottom (rowHeight);

    // The path box takes all but the last 50 pixels of the top row; after a 6-pixel gap, the go-up
    // button gets the remaining 44.
    const auto pathBoxArea = topRow.removeFromLeft (topRow.getWidth() - buttonWidth);
    topRow.removeFromLeft (6);
    bottomRow.removeFromLeft (20);

    const auto menuBackground = getCurrentColourScheme().getUIColour (ColourScheme::menuBackground);
    const auto menuText = getCurrentColourScheme().getUIColour (ColourScheme::menuText);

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

    // The preview takes the right third of the middle area; the list gets the rest, less 10 pixels
    // at top and bottom.
    if (preview != nullptr)
        preview->setBounds (area.removeFromRight (area.getWidth() / 3));

    if (auto* listComponent = dynamic_cast<Component*> (fileList))
        listComponent->setBounds (area.reduced (0, 10));
}

void OstrelLookAndFeel::changeToggleButtonWidthToFitText (ToggleButton& button)
{
    LookAndFeel_V2::changeToggleButtonWidthToFitText (button);
}

} // namespace juce
