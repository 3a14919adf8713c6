/*
 * Lays out and toggles the settings strip. The button's toggle state, set by clicks or by the
 * showSettings parameter, decides whether the three controls and the open triangle show or only
 * the closed triangle. resized stacks the controls in a vertically centred column and places both
 * triangles at the right. updateVisibility is the one place that applies the state to the
 * children. getControlsArea reports the rectangles actually drawn.
 */
#include "controls/SettingsPanel.h"

#include "plugin/OstrelAudioProcessor.h"
#include "plugin/ParameterLayout.h"
#include "style/Palette.h"

namespace
{
constexpr int margin = 12;
constexpr int rowHeight = 28;
constexpr int rowGap = 4;
// Three rows and two gaps: 3 * 28 + 2 * 4 = 92 pixels.
constexpr int rowsHeight = 3 * rowHeight + 2 * rowGap;

void makeTriangle (juce::DrawablePath& icon, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
{
    juce::Path triangle;
    triangle.addTriangle (a, b, c);
    icon.setPath (triangle);
    icon.setFill (juce::Colour (Palette::foreground));
}
}

SettingsPanel::SettingsPanel (OstrelAudioProcessor& audioProcessor)
    : juce::Button ({}),
      processor (audioProcessor),
      resolutionSelector (audioProcessor),
      timeSlider (audioProcessor),
      levelSlider (audioProcessor)
{
    // Both triangles fit a 10 by 10 box: open points right, closed points left.
    makeTriangle (openIcon, { 2.0f, 0.0f }, { 10.0f, 5.0f }, { 2.0f, 10.0f });
    makeTriangle (closedIcon, { 8.0f, 0.0f }, { 0.0f, 5.0f }, { 8.0f, 10.0f });

    // Added hidden; updateVisibility shows whichever children match the toggle state.
    addChildComponent (levelSlider);
    addChildComponent (resolutionSelector);
    addChildComponent (timeSlider);
    addChildComponent (openIcon);
    addChildComponent (closedIcon);

    // Run here because the attachment reaches clicked() only when the stored value turns the
    // toggle on. A stored off leaves the button's default off state, which this call has already
    // applied.
    updateVisibility();
    setClickingTogglesState (true);

    // Sets the toggle from the parameter with a synchronous notification, so clicked() runs
    // whenever the stored value is on.
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        processor.parameters, ParameterIDs::showSettings, *this);
}

SettingsPanel::~SettingsPanel()
{
    attachment.reset();
}

void SettingsPanel::paint (juce::Graphics&) {}

void SettingsPanel::paintButton (juce::Graphics&, bool, bool) {}

void SettingsPanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    auto area = getLocalBounds().reduced (margin);

    // Centres the three rows; in a short panel the amount is negative and moves the top up.
    area.removeFromTop ((int) ((area.getHeight() - rowsHeight) * 0.5));

    // In a 60-pixel panel the margins leave 36, and (36 - 92) * 0.5 gives -28, so this first row
    // starts 16 pixels above the panel's top.
    levelSlider.setBounds (area.removeFromTop (rowHeight));
    area.removeFromTop (rowGap);
    timeSlider.setBounds (area.removeFromTop (rowHeight));
    area.removeFromTop (rowGap);
    resolutionSelector.setBounds (area.removeFromTop (rowHeight));

    // For height 60 this gives 60 - 35 = 25. The origin's y is (60 - 10) * 0.5 = 25, which centres
    // the 10-pixel triangle, and its x is 12 pixels left of the right edge.
    const auto iconHeight = juce::jmax (0, height - (int) ((height + 10) * 0.5));
    const juce::Point<float> iconOrigin ((float) (width - 12), (float) (int) ((height - 10) * 0.5));

    for (auto* icon : { &openIcon, &closedIcon })
    {
        icon->setBounds (0, 0, width, iconHeight);
        icon->setOriginWithOriginalSize (iconOrigin);
    }

    updateVisibility();
}

juce::RectangleList<int> SettingsPanel::getControlsArea() const
{
    juce::RectangleList<int> area;

    const juce::Component* const controls[] = { &levelSlider, &timeSlider, &resolutionSelector };

    for (const auto* control : controls)
        if (control->isVisible())
            area.add (control->getBounds());

    // An icon's component spans far more than its triangle, whose box is drawn at the icon's
    // origin; a pixel more on each side takes the antialiased edges.
    for (const auto* icon : { &openIcon, &closedIcon })
        if (icon->isVisible())
            area.add ((icon->getDrawableBounds().withZeroOrigin() + icon->getPosition().toFloat())
                          .transformedBy (icon->getTransform())
                          .getSmallestIntegerContainer()
                          .expanded (1));

    return area;
}

void SettingsPanel::clicked()
{
    updateVisibility();
}

void SettingsPanel::updateVisibility()
{
    shown = getToggleState();

    levelSlider.setVisible (shown);
    resolutionSelector.setVisible (shown);
    timeSlider.setVisible (shown);
    openIcon.setVisible (shown);
    closedIcon.setVisible (! shown);
}
