/*
 * Builds the logo once, at construction, by parsing the joined SVG document into a drawable kept
 * as the only child. paint draws nothing, and resized hands that child the whole area.
 */
#include "style/VarnholdLogo.h"

#include "style/VarnholdLogoArtwork.h"

VarnholdLogo::VarnholdLogo()
{
    createLogoDrawable();
}

VarnholdLogo::~VarnholdLogo() = default;

juce::String VarnholdLogo::getSvgDocument()
{
    return juce::String (VarnholdLogoArtwork::head) + VarnholdLogoArtwork::mark + VarnholdLogoArtwork::wordmark;
}

void VarnholdLogo::createLogoDrawable()
{
    // If parsing or SVG conversion fails, logoDrawable stays null and the component stays empty;
    // resized checks for that.
    if (const auto svg = juce::XmlDocument::parse (getSvgDocument()))
        logoDrawable = juce::Drawable::createFromSVG (*svg);

    // The document is compiled in, so this only fails if the artwork itself is broken.
    jassert (logoDrawable != nullptr);

    if (logoDrawable != nullptr)
        addAndMakeVisible (*logoDrawable);
}

void VarnholdLogo::paint (juce::Graphics&) {}

void VarnholdLogo::resized()
{
    if (logoDrawable != nullptr)
        logoDrawable->setBounds (getLocalBounds());
}
