#pragma once

#include "display/CompareSelection.h"
#include "display/GraphContent.h"
#include "display/GraphPainter.h"
#include "display/GraphScene.h"
#include "display/PeakHold.h"
#include "display/SpectrogramView.h"
#include "editor/FrequencyZoomGesture.h"
#include "editor/ViewMenu.h"
#include "engine/EQOptimizedProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class OstrelAudioProcessor;

/**
    The live spectrum: one bar per band over a dB scale, with frequency labels along the bottom
    and a read-out of the frequency and level under the pointer.

    The graph keeps what it shows as a GraphContent: a 5 ms timer copies the engine's band levels
    and changes into it (under the graph lock, then the engine's) and asks for a frame when they,
    the held peaks, the spectrogram or a compared track changed; paint() turns the content into a
    GraphScene and draws it with a GraphPainter. Frames are paced to at most maxFramesPerSecond,
    and a picture that would not change is not drawn again, so an idle window costs almost
    nothing.

    The views beyond the bars (peak hold, reference, tilt, weighting, range, zoom, spectrogram,
    compared tracks) live in the processor (showViewsOf): the graph reads them when they change
    and its menu (ViewMenu), gestures and rename window (RenameWindow) write them there. Without
    a processor the graph draws the bars alone. A right-click opens the menu; a double-click
    resets the held peaks, or on the frequency labels shows the whole plan again; a Shift-drag
    zooms on a region (FrequencyZoomGesture) and the wheel over the labels zooms about the
    pointer; the handle line between bars and spectrogram can be dragged. Every gesture finds its
    target in the scene's layout, where the target is drawn.

    Until the engine is first prepared it has no bands; the graph then draws the axis of the
    plan the engine's resolution has at previewSampleRate, without bars, so a window opened
    before any audio arrives is not blank. Once prepared, the engine's own plan is drawn.
*/
class SpectrumGraphComponent final : public juce::Component,
                                     private juce::Timer
{
public:
    /** The rate of the plan shown before the engine is first prepared, in Hz. */
    static constexpr double previewSampleRate = 48000.0;

    /** The most frames a second the graph asks for: as often as a display refreshes. */
    static constexpr double maxFramesPerSecond = 60.0;

    /** Stores the engine, reads its band plan into the graph and starts the 5 ms timer.
        @param numBands  the engine's current band count (message thread). */
    SpectrumGraphComponent (std::shared_ptr<const EQOptimizedProcessor> engine, int numBands);
    ~SpectrumGraphComponent() override;

    /** Re-reads the engine's band plan and resolution and resizes the value arrays to numBands
        (to the preview plan's band count while the engine is unprepared), keeping the values
        that remain and zeroing new ones. Takes the graph lock, then (inside the engine calls)
        the engine lock. Message thread, or the rendering thread while it holds the
        message-thread lock. */
    void refreshBandPlan (int numBands);

    /** Copies the latest levels and changes from the engine (under the graph lock), follows the
        views' home, the held peaks, the spectrogram and the compared tracks, and asks for a
        frame when anything shown changed. Message thread. */
    void timerCallback() override;

    /** Shows the views the processor holds (their one home) and compares with the other
        instances of the process: the menu, the gestures and the rename window change them
        there. Message thread. */
    void showViewsOf (OstrelAudioProcessor& processor);

    /** Takes pointer events from a transparent component lying over the graph and from
        everything inside it: moves (for the read-out) from all of them, clicks only where they
        land on the overlay itself, so that its controls keep their own clicks. Message thread. */
    void listenToOverlay (juce::Component& overlay);

    /** Where the controls lying over the graph draw and where its title lies, in the graph's
        coordinates, asked for at each frame (message thread, or the rendering thread holding the
        message-thread lock); the views are kept out of the controls and make room for the
        title. Without them the views may take the whole graph. */
    void setOverlayAreas (std::function<juce::RectangleList<int>()> controls, std::function<juce::Rectangle<int>()> title);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Nothing to do: the scene is laid out for the current size at each frame. */
    void resized() override;

    /** Draws the scene of the current content. Message thread or rendering thread (with the
        message-thread lock held). */
    void paint (juce::Graphics& g) override;

    /** Overwrites the displayed values until the next timer tick copies fresh ones from the
        engine. Both vectors must hold the current band count; otherwise nothing changes.
        Message thread; takes the graph lock. */
    void setValues (const std::vector<float>& newLevels, const std::vector<float>& newChanges);

    /** Overwrites the held peaks (dB, one per band) until the next timer tick updates them.
        Message thread; takes the graph lock. */
    void setPeaks (const std::vector<float>& peaksDb);

    /** Forgets the held peaks; the next timer tick starts them again. Message thread. */
    void resetPeaks();

    /** The current displayed levels as a curve: each band's frequency and its level in dB with
        the band weight, without level offset, tilt or weighting. Message thread; takes the
        graph lock. */
    SpectrumCurve captureReference() const;

    /** The view menu for the current views, and what picking one of its items does (0: none).
        Message thread. */
    juce::PopupMenu createViewMenu();
    void handleViewMenuResult (int itemId);

    /** The layout at the current size, views and pointer, laid out now. Message thread. */
    const GraphLayout& getLayout() { return updateScene().layout; }

    /** Where the graph takes the time from (seconds, never going back): the time rows of the
        spectrogram were measured at and the held peaks' clock. By default the system's
        high-resolution counter; a test may drive it. Message thread. */
    void setClock (std::function<double()> newClock);

    /** The views and the reference as the graph shows them. */
    const ViewSettings& getViewSettings() const noexcept { return content.views; }
    const SpectrumCurve& getReferenceCurve() const noexcept { return content.reference; }

    /** The compared instances; null until showViewsOf() with a processor that compares. */
    const CompareSelection* getCompareSelection() const noexcept { return compare.get(); }

    /** The live spectrogram, for tests. */
    const SpectrogramView& getSpectrogramView() const noexcept { return spectrogram; }

    /** Number of values the graph currently draws. */
    int getNumValues() const noexcept { return (int) content.levels.size(); }

private:
    /** Lays the scene out for the current size, content and pointer. */
    const GraphScene& updateScene();

    /** Takes the views and the reference from their home (and asks for a frame). */
    void takeViews();

    /** Takes the views from their home without asking for a frame; true when they had changed. */
    bool applyViews();

    /** Writes views changed by the user to their home and shows them. */
    void writeViews (const ViewSettings& settings);

    /** Shows a region (the whole plan when it is). */
    void zoomTo (const FrequencyZoom::Region& region);

    /** Sizes the spectrogram's history for the views and bands, or frees it when off. */
    void updateSpectrogram();

    /** Asks for a frame of the whole graph, or of an area of it, now or at the first tick a
        frame is due (areas asked for meanwhile are drawn together). */
    void requestFrame();
    void requestFrame (juce::Rectangle<int> area);

    /** Whether new levels and peaks change nothing but the bars and peaks of the last frame's
        layout, so that only the rows from their tops down need drawing again. */
    bool canDrawBarsAlone() const;

    bool isOnGraph (const juce::MouseEvent& e) const;
    void showViewMenu();

    mutable juce::SpinLock graphLock;
    std::shared_ptr<const EQOptimizedProcessor> engine;
    OstrelAudioProcessor* viewHome = nullptr;
    juce::uint32 viewsSeen = 0;

    GraphContent content;
    int engineBands = 0;      ///< the engine's band count when the plan was taken
    int shownLevelOffset = 0; ///< the engine's level offset when the timer last looked
    bool previewing = false;  ///< the plan is the preview plan of an unprepared engine
    std::vector<float> incomingLevels, incomingChanges, displayedDb;
    PeakHold peakHold;
    std::unique_ptr<CompareSelection> compare;
    SpectrogramView spectrogram;

    GraphScene scene;
    GraphPainter painter;
    std::function<juce::RectangleList<int>()> controlsArea;
    std::function<juce::Rectangle<int>()> titleArea;
    juce::Component::SafePointer<juce::Component> overlayAbove;
    ViewMenu menu;
    FrequencyZoomGesture zoomGesture;

    bool draggingSplit = false;
    bool hovering = false;
    juce::Point<int> hover;
    std::function<double()> clock;
    double lastFrame = 0.0;
    bool framePending = false;
    juce::Rectangle<int> pendingArea; ///< what the next frame draws

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumGraphComponent)
};
