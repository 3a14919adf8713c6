#include "style/LogoAndTitle.h"

LogoAndTitle::LogoAndTitle (juce::RangedAudioParameter& showLogo)
    : juce::Button ({})
{
    addAndMakeVisible (titleLabel);
    addAndMakeVisible (logo);

    titleLabel.setText ("OSTREL", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::topRight);

    // Every click in the area belongs to the button, wherever the children lie.
    titleLabel.setInterceptsMouseClicks (false, false);
    logo.setInterceptsMouseClicks (false, false);

    setClickingTogglesState (true);
    clicked();

    // Sets the toggle from the parameter with a synchronous notification, so clicked() runs
    // again whenever the stored value is on.
    showLogoAttachment = std::make_unique<juce::ButtonParameterAttachment> (showLogo, *this);
}

LogoAndTitle::~LogoAndTitle()
{
    showLogoAttachment.reset();
}

void LogoAndTitle::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto logoHeight = juce::jmin (h, 48);

    logo.setBounds (0, 0, w, h);
    titleLabel.setBounds (0, logoHeight - 16, w, juce::jmin (h - logoHeight, 28));
}

void LogoAndTitle::clicked()
{
    const auto shown = getToggleState();
    logo.setVisible (shown);
    titleLabel.setVisible (shown);
}

void LogoAndTitle::paintButton (juce::Graphics&, bool, bool) {}
