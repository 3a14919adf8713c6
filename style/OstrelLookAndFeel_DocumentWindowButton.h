#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce
{

/**
    A document window's close, minimise or maximise button in the plug-in's style.

    Fills its area with the enclosing window's widget background (grey when that window does not
    use an OstrelLookAndFeel), then draws its shape in its colour, dimmed while disabled or
    pressed; when highlighted the colours swap. Made by OstrelLookAndFeel::createDocumentWindowButton().
*/
class OstrelLookAndFeel_DocumentWindowButton : public Button
{
public:
    /** Creates a button called `name` that draws `normalShape`, or `toggledShape` while its toggle
        state is on, in `colour`. Message thread. */
    OstrelLookAndFeel_DocumentWindowButton (const String& name, Colour colour, const Path& normalShape,
                                            const Path& toggledShape);

    /** Paints background and shape; the shape fits a centred square of the button's height,
        inset by 0.3 × height on every side. Message thread. */
    void paintButton (Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    Colour colour;
    Path normalShape, toggledShape;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelLookAndFeel_DocumentWindowButton)
};

} // namespace juce
