#pragma once

#include "editor/SpectrumGraphComponent.h"
#include "editor/UILayer.h"
#include "editor/XEventQueueWake.h"
#include "plugin/OstrelAudioProcessor.h"
#include "style/OstrelLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>

/**
    The plug-in window: the spectrum graph filling the window inside a 4-pixel margin, and above
    it the transparent overlay with the title button and the settings panel, all rendered through
    OpenGL. Pointer events on the overlay reach the graph as well: moves for its read-out, and
    clicks on the bare overlay for its view menu. The graph shows the views the processor holds
    and changes them there.

    The editor makes its own look-and-feel the process-wide default while it exists; once the
    last editor is gone the framework's default applies again. Created by the processor's
    createEditor() and destroyed by the framework, both on the message thread.
*/
class OstrelAudioProcessorEditor final : public juce::AudioProcessorEditor
{
public:
    /** The smallest window, in pixels, at which the title, the level scale, the frequency
        labels and the open settings panel still fit side by side. */
    static constexpr int minimumWidth = 400;
    static constexpr int minimumHeight = 280;

    /** Builds the window at 960 x 360 pixels, resizable by the host and a corner resizer; in the
        Standalone application no smaller than minimumWidth x minimumHeight. Message thread. */
    explicit OstrelAudioProcessorEditor (OstrelAudioProcessor& ownerProcessor);

    /** Stops OpenGL rendering before anything is destroyed. Message thread. */
    ~OstrelAudioProcessorEditor() override;

    /** Fills the window with the background colour that shows around the graph. */
    void paint (juce::Graphics& g) override;

    /** Lays the graph out inside the margin and the overlay over the whole window. */
    void resized() override;

    /** The graph, for reading what it draws. Message thread. */
    const SpectrumGraphComponent& getSpectrumGraph() const noexcept { return spectrumGraph; }

private:
    juce::OstrelLookAndFeel lookAndFeel;
    juce::OpenGLContext openGLContext;
    OstrelAudioProcessor& processor;
    SpectrumGraphComponent spectrumGraph;
    UILayer uiLayer;
    XEventQueueWake xEventQueueWake { *this };
    const int margin = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OstrelAudioProcessorEditor)
};

/** What the open window of the instance named viewerName draws of the instances it compares
    with, for host-level tests that load the built plug-in and have no other way to the window's
    picture: one line per Compare menu row, "menu <ticked> <present> <name>", then "own <level>"
    (the window's own level there, without level offset or views), then one per drawn source,
    "shown <name> <level>", the level (dB, as drawn, 3 decimals, "nan" outside its bands) being
    what the read-out shows at that frequency. Read on the plug-in's message thread;
    nothing changes. Returns the text's length (written up to answerSize - 1 bytes and a zero),
    or -1 when no window of that name is open. */
extern "C" __attribute__ ((visibility ("default"))) int ostrelCompareProbe (const char* viewerName, double frequency,
                                                                         char* answer, int answerSize);
