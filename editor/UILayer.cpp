#include "editor/UILayer.h"

#include "plugin/ParameterLayout.h"

namespace
{
constexpr int margin = 12;
constexpr int titleWidth = 192;
constexpr int titleHeight = 76;
constexpr int panelWidth = 132;
constexpr int panelTop = 76;
constexpr int panelBottomGap = 76;
}

UILayer::UILayer (OstrelAudioProcessor& processor)
    : title (*processor.parameters.getParameter (ParameterIDs::showLogo)),
      settingsPanel (processor)
{
    addAndMakeVisible (title);
    addAndMakeVisible (settingsPanel);

    // The graph beneath draws a new frame whenever the levels change; the controls over it
    // change only when used. Each keeps its picture, drawn again only when it changes, instead of
    // drawing its outlines and texts (the logo's many curves among them) into every frame.
    title.setBufferedToImage (true);
    settingsPanel.setBufferedToImage (true);
}

UILayer::~UILayer() = default;

void UILayer::paint (juce::Graphics&) {}

void UILayer::resized()
{
    const auto width = juce::jmax (0, getWidth());
    const auto height = juce::jmax (0, getHeight());

    const auto innerWidth = juce::jmax (0, width - 2 * margin);
    const auto innerHeight = juce::jmax (0, height - 2 * margin);
    const auto titleW = juce::jmin (titleWidth, innerWidth);
    title.setBounds (margin + innerWidth - titleW, margin, titleW, juce::jmin (titleHeight, innerHeight));

    const auto panelW = juce::jmin (width, panelWidth);
    settingsPanel.setBounds (width - panelW, panelTop, panelW, juce::jmax (0, height - panelTop - panelBottomGap));
}

juce::RectangleList<int> UILayer::getControlsArea() const
{
    auto area = settingsPanel.getControlsArea();
    area.offsetAll (settingsPanel.getPosition());

    area.add (getTitleArea());
    return area;
}

juce::Rectangle<int> UILayer::getTitleArea() const
{
    // Logo and title are shown while the button's toggle is on (see LogoAndTitle::clicked).
    return title.getToggleState() ? title.getBounds() : juce::Rectangle<int>();
}
