#pragma once

#include "style/VarnholdLogo.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The title button in the top-right corner: the maker's logo with "OSTREL" beneath its right
    end. It is a toggle bound to the "showlogo" parameter; while the parameter is off, logo and
    title are hidden but the empty area still takes the click that brings them back. The button
    paints nothing itself. Message thread only.
*/
class LogoAndTitle final : public juce::Button
{
public:
    /** Builds the children and binds the toggle to the given parameter (the plug-in's
        "showlogo"), which at once shows or hides logo and title. */
    explicit LogoAndTitle (juce::RangedAudioParameter& showLogo);
    ~LogoAndTitle() override;

    /** Logo over the whole area; the title label below the logo's top 48 pixels (fewer in a
        lower button), at most 28 high. */
    void resized() override;

    /** Shows logo and title when the toggle is on, hides them when it is off. Runs for user
        clicks and for every value the attachment applies from the parameter. */
    void clicked() override;
    using juce::Button::clicked;

    /** Draws nothing: the area is transparent apart from the children. */
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

private:
    juce::Label titleLabel;
    VarnholdLogo logo;
    std::unique_ptr<juce::ButtonParameterAttachment> showLogoAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoAndTitle)
};
