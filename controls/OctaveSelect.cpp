/*
 * Fills a combo box with one item per entry of resolutions, binds it to the res parameter, and
 * frames it with the outline that the bar sliders also draw.
 */
#include "controls/OctaveSelect.h"

#include "engine/Resolution.h"
#include "plugin/OstrelAudioProcessor.h"
#include "plugin/ParameterLayout.h"
#include "style/Palette.h"

OctaveSelect::OctaveSelect (OstrelAudioProcessor& audioProcessor)
{
    // Item ID n selects resolution index n - 1.
    int itemId = 1;

    for (const auto& resolution : resolutions)
        comboBox.addItem (resolution.name, itemId++);

    // This is bound only after the items exist, because the attachment selects the item for the
    // stored value as soon as it is made.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
        audioProcessor.parameters, ParameterIDs::res, comboBox);

    addAndMakeVisible (comboBox);
}

OctaveSelect::~OctaveSelect()
{
    // Released before the combo box it listens to goes away.
    attachment.reset();
}

void OctaveSelect::paint (juce::Graphics& g)
{
    paintOutline (g, getWidth(), getHeight());
}

void OctaveSelect::paintOutline (juce::Graphics& g, int width, int height)
{
    g.setColour (juce::Colour (Palette::foreground));
    g.drawRoundedRectangle (juce::Rectangle<int> (2, 2, juce::jmax (0, width - 4), juce::jmax (0, height - 4)).toFloat(),
                            6.0f, 2.0f);
}

void OctaveSelect::resized()
{
    comboBox.setBounds (4, 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - 8));
}
