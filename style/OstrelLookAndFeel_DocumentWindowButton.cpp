/*
 * Draws a title-bar button. paintButton looks up the enclosing ResizableWindow and, if that window
 * uses an OstrelLookAndFeel, takes its widget background; otherwise it uses grey. It fills the
 * button with that colour, then fills one of two stored paths, chosen by toggle state, scaled into
 * a centred square. When highlighted, the whole area takes the button colour and the shape takes
 * the background.
 */
#include "style/OstrelLookAndFeel_DocumentWindowButton.h"

#include "style/OstrelLookAndFeel.h"

namespace juce
{

OstrelLookAndFeel_DocumentWindowButton::OstrelLookAndFeel_DocumentWindowButton (const String& name, Colour c,
                                                                                const Path& normal,
                                                                                const Path& toggled)
    : Button (name), colour (c), normalShape (normal), toggledShape (toggled)
{
}

void OstrelLookAndFeel_DocumentWindowButton::paintButton (Graphics& g, bool shouldDrawButtonAsHighlighted,
                                                          bool shouldDrawButtonAsDown)
{
    auto background = Colours::grey;

    if (auto* window = findParentComponentOfClass<ResizableWindow>())
        if (auto* lf = dynamic_cast<OstrelLookAndFeel*> (&window->getLookAndFeel()))
            background = lf->getCurrentColourScheme().getUIColour (OstrelLookAndFeel::ColourScheme::widgetBackground);

    g.fillAll (background);

    const auto dimmed = ! isEnabled() || shouldDrawButtonAsDown;
    g.setColour (dimmed ? colour.withAlpha (0.6f) : colour);

    if (shouldDrawButtonAsHighlighted)
    {
        g.fillAll();
        g.setColour (background);
    }

    const auto& shape = getToggleState() ? toggledShape : normalShape;
    const auto height = getHeight();
    // Example: a button 40 wide and 30 high gets a 30 × 30 square at x 5. The 9-pixel inset leaves
    // a 12 × 12 area at (14, 9), which the shape fills while keeping its proportions.
    const auto shapeArea = Justification (Justification::centred)
                               .appliedToRectangle (Rectangle<int> (height, height), getLocalBounds())
                               .toFloat()
                               .reduced ((float) height * 0.3f);

    g.fillPath (shape, shape.getTransformToScaleToFit (shapeArea, true));
}

} // namespace juce
