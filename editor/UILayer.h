#pragma once

#include "controls/SettingsPanel.h"
#include "style/LogoAndTitle.h"

#include <juce_gui_basics/juce_gui_basics.h>

class OstrelAudioProcessor;

/**
    The transparent layer over the whole editor that carries the controls lying over the
    spectrum graph: the title button in the top-right corner and the settings panel along the
    right edge (on top where the two overlap). It draws nothing, so the graph shows through
    everywhere else. Message thread only.
*/
class UILayer final : public juce::Component
{
public:
    /** Builds the title button and then the settings panel on the processor. */
    explicit UILayer (OstrelAudioProcessor& processor);
    ~UILayer() override;

    /** Draws nothing. */
    void paint (juce::Graphics& g) override;

    /** The title button takes the right-most 192 x 76 pixels inside a 12-pixel margin; the
        settings panel the right-most 132 pixels from y = 76 to 76 pixels above the bottom.
        Both shrink with a smaller layer, down to zero size. */
    void resized() override;

    /** Where the controls of the layer draw, in its own coordinates: the title button's area
        while it shows the logo, and the settings panel's controls. Message thread, or the
        rendering thread holding the message-thread lock. */
    juce::RectangleList<int> getControlsArea() const;

    /** Where the title lies while it shows the logo, in the layer's coordinates; empty while
        it is hidden. Message thread, or the rendering thread holding the message-thread lock. */
    juce::Rectangle<int> getTitleArea() const;

private:
    LogoAndTitle title;
    SettingsPanel settingsPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UILayer)
};
