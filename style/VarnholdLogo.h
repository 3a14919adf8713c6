#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The maker's logo, drawn from its SVG document at scale 1 (185.981 x 37) with its top-left
    corner at the component's top-left. A smaller component clips the logo instead of shrinking
    it. Message thread only.
*/
class VarnholdLogo final : public juce::Component
{
public:
    /** Builds the drawable from the SVG document and shows it as the only child. */
    VarnholdLogo();
    ~VarnholdLogo() override;

    /** Draws nothing: the drawable child does the drawing. */
    void paint (juce::Graphics& g) override;

    /** Gives the drawable the whole area, which moves and clips it but does not scale it. */
    void resized() override;

    /** The whole SVG document, its three pieces joined in order. */
    static juce::String getSvgDocument();

private:
    void createLogoDrawable();

    std::shared_ptr<juce::Drawable> logoDrawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VarnholdLogo)
};
