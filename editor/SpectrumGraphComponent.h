#pragma once

#include "display/CompareView.h"
#include "display/FrequencyAxis.h"
#include "display/LevelAxis.h"
#include "display/PeakHold.h"
#include "display/ReferenceCurve.h"
#include "display/ReferenceOutline.h"
#include "display/SpectrogramLayout.h"
#include "display/ViewSettings.h"
#include "editor/FrequencyZoomGesture.h"
#include "editor/SpectrogramView.h"
#include "engine/EQOptimizedProcessor.h"
#include "engine/LevelScaling.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

/**
    The live spectrum: one bar per band over a dB scale, with frequency labels along the bottom
    and a read-out of the frequency and level under the pointer.

    A 5 ms timer copies the engine's band levels and changes into the graph's own arrays and
    repaints when they (or the held peaks) changed; the pointer repaints the read-out as it moves.
    A picture that would not change is not drawn again, so an idle window costs almost nothing.
    The horizontal axis is the band index (every band gets the same width, so the axis
    is logarithmic in frequency; FrequencyAxis); the vertical axis spans from the level
    offset + 10 dB at the top to the level offset minus the chosen range (70 dB unless the view
    menu picks another) at the bottom (LevelAxis).

    Views beyond the bars, all off by default (ViewSettings), are display/ classes that paint()
    calls: held peaks (PeakHold, drawn by PeakLines) as short bright lines over the bars, a
    captured reference (ReferenceOutline) as a thin outline behind them, a tilt (Tilt) and a
    frequency weighting (FrequencyWeighting) added to everything drawn (DrawnOffset), and note
    names (NoteName) in the read-out, which names the weighting's unit, and the level range
    (LevelAxis::ranges) the scale spans. They are drawn where the
    controls lying over the graph leave it free (setControlsArea), so they pass under the
    controls instead of across them. A right-click opens the menu that sets them; a
    double-click resets the held peaks. Once enableCompare() is called, the spectra of other
    instances in the process can be drawn behind the bars too (CompareView, the menu's
    Compare submenu).

    The graph can zoom on a frequency region (ViewSettings::zoom, FrequencyZoom): the axis then
    shows that span of the plan, and bars, views, labels, read-out and spectrogram follow it; the
    labels name round frequencies (RoundFrequencies) at their places. FrequencyZoomGesture turns
    a Shift-drag, the wheel over the labels and a double-click on them into regions.

    The live spectrogram (SpectrogramView, placed by SpectrogramLayout) takes the lower part of
    the graph, under a handle line the pointer drags, or the whole graph. While it is on, the
    timer also reads the engine's count of ended intervals and adds a history row for each.

    Until the engine is first prepared it has no bands; the graph then draws the axis of the
    plan the engine's resolution has at previewSampleRate, without bars, so a window opened
    before any audio arrives is not blank. Once prepared, the engine's own plan is drawn.

    The geometry lives in small static functions and plain display/ values so that it can be
    checked without pixels; paint() draws with exactly these.
*/
class SpectrumGraphComponent final : public juce::Component,
                                     private juce::Timer
{
public:
    /** Height of every text the graph draws, in pixels. */
    static constexpr float fontHeight = 9.0f;

    /** The rate of the plan shown before the engine is first prepared, in Hz. */
    static constexpr double previewSampleRate = 48000.0;

    /** Vertical extent of one bar: from top down to top + height (pixels, not rounded). */
    struct BarExtent
    {
        float top = 0.0f;
        float height = 0.0f;
    };

    /** How big the texts are and where labels may go. The live window keeps the defaults; the
        render tool scales the texts with the picture and keeps every label's whole area inside.
        Either way no frequency label's text is cut by the graph's edge. */
    struct TextStyle
    {
        float scale = 1.0f; ///< multiplies fontHeight, the text boxes and the scale marks

        /** Frequency labels whose areas (not only their texts) reach past the graph's edge move
            inside it, and level-scale texts that would run into the frequency labels are left
            out. */
        bool keepLabelsWhole = false;
    };

    /** A text to draw: what band or level it shows, where, and how it is justified. */
    struct TextPlacement
    {
        int value = 0; ///< band index for frequency labels; dB for level-scale texts
        juce::Rectangle<float> area;
        juce::Justification justification { juce::Justification::centred };
        double frequency = 0.0; ///< a zoomed axis's labels: the round frequency named (else 0)
    };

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

    /** Copies the latest levels and changes from the engine into the graph's arrays (under the
        graph lock) and repaints when they or the held peaks changed. Message thread. */
    void timerCallback() override;

    /** Remembers the pointer position in this component's coordinates; the event may come from
        a component above the graph. Message thread. */
    void mouseMove (const juce::MouseEvent& e) override;

    /** A right-click on the graph (or on the bare overlay above it) opens the view menu.
        Message thread. */
    void mouseDown (const juce::MouseEvent& e) override;

    /** A double-click on the graph (or on the bare overlay above it) resets the held peaks;
        on the frequency labels it shows the whole plan again. Message thread. */
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    /** A drag of the handle between bars and spectrogram moves it (and, on release, tells
        onViewSettingsChanged the new split); a Shift-drag selects a frequency region
        (FrequencyZoomGesture) and zooms to it when the button is released. Message thread. */
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /** The wheel over the frequency labels zooms about the pointer. Message thread. */
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** Takes pointer events from a transparent component lying over the graph and from
        everything inside it: moves (for the read-out) from all of them, clicks only where they
        land on the overlay itself, so that its controls keep their own clicks. Message thread. */
    void listenToOverlay (juce::Component& overlay);

    /** Hides the read-out. Message thread. */
    void mouseExit (const juce::MouseEvent& e) override;


    /** Nothing to do: paint() derives every position from the current size. */
    void resized() override;

    /** Draws bars, frequency labels, level scale and, while hovering, the read-out. Message
        thread or rendering thread (with the message-thread lock held). */
    void paint (juce::Graphics& g) override;

    /** Overwrites the displayed values until the next timer tick copies fresh ones from the
        engine. Both vectors must hold the current band count; otherwise nothing changes.
        Message thread; takes the graph lock. */
    void setValues (const std::vector<float>& newLevels, const std::vector<float>& newChanges);

    /** The views the graph draws (peak hold, tilt, weighting, note names; the channel is the
        engine's).
        Message thread; takes the graph lock. */
    void setViewSettings (const ViewSettings& newSettings);
    ViewSettings getViewSettings() const;

    /** The reference outline drawn behind the bars; an empty curve draws none. Message thread;
        takes the graph lock. */
    void setReferenceCurve (const ReferenceCurve& newCurve);

    /** The reference the graph draws. Message thread; takes the graph lock. */
    ReferenceCurve getReferenceCurve() const;

    /** Overwrites the held peaks (dB, one per band) until the next timer tick updates them; the
        render tool hands in the peaks of a whole analysis. Message thread; takes the graph lock. */
    void setPeaks (const std::vector<float>& peaksDb);

    /** Forgets the held peaks; the next timer tick starts them again. Message thread; takes the
        graph lock. */
    void resetPeaks();

    /** The current displayed levels as a reference: each band's frequency and its level in dB
        with the band weight, without level offset, tilt or weighting. Message thread; takes the
        graph lock. */
    ReferenceCurve captureReference() const;

    /** The view menu with ticks on the current choices: Peak hold, Tilt and Channel submenus,
        Note names, Capture/Clear reference, Reset peaks, the Weighting and Range submenus, the
        Spectrogram submenu (its modes and a History submenu), "Zoom: whole range" (enabled
        while zoomed) and, last, the Compare submenu (once enableCompare() was called): None,
        the other instances, Masking and Rename this track (these only while there are others
        to compare with).
        Message thread. */
    juce::PopupMenu createViewMenu() const;

    /** Applies the menu item the user picked (0: none): changes the graph's own views, then
        tells onViewSettingsChanged or onReferenceCurveChanged. Message thread. */
    void handleViewMenuResult (int itemId);

    /** The name the user gives this instance in the Rename window (UTF-8; empty: the host's):
        what was typed, trimmed and cut to the longest name saved, except that the name shown
        (the host's or the default) confirmed unchanged while none was given stays empty. */
    static std::string renamedInstanceName (const std::string& givenName, const juce::String& shownName, const juce::String& typed);

    /** Called (message thread) when the user changes a view in the graph's menu. */
    std::function<void (const ViewSettings&)> onViewSettingsChanged;

    /** Called (message thread) when the user captures (the curve) or clears (empty) the reference. */
    std::function<void (const ReferenceCurve&)> onReferenceCurveChanged;

    /** Lets the graph show other instances' spectra, this instance being own (left out of the
        Compare menu): the view menu gains the Compare submenu. Message thread. */
    void enableCompare (std::shared_ptr<CompareSource> own);

    /** What the graph draws of the compared instances; null before enableCompare(). Message
        thread. */
    const CompareView* getCompareView() const noexcept { return compareView.get(); }

    /** Where the controls lying over the graph draw, in the graph's coordinates, asked for
        while painting (message thread, or the rendering thread holding the message-thread
        lock); the views are kept out of it. Without it they may take the whole graph. */
    void setControlsArea (std::function<juce::RectangleList<int>()> areaOfControls);

    /** Where bars and spectrogram lie at the graph's current size and views. */
    SpectrogramLayout getSpectrogramLayout() const;

    /** The live spectrogram, for tests. */
    const SpectrogramView& getSpectrogramView() const noexcept { return spectrogram; }

    /** Number of values the graph currently draws. */
    int getNumValues() const noexcept { return (int) levels.size(); }

    /** The band weight of a resolution (LevelScaling::bandWeight). */
    static float bandWeight (int resolution) noexcept { return LevelScaling::bandWeight (resolution); }

    /** A linear level times the band weight in dB (LevelScaling::levelToDb). */
    static float levelToDb (float level, float weight) noexcept { return LevelScaling::levelToDb (level, weight); }

    /** Where band's bar starts and how tall it is; bars always reach down to the scale's
        height and may start above y = 0 (clipped when drawn). */
    static BarExtent barExtent (float level, float weight, const LevelAxis& scale) noexcept;

    /** The bar of a displayed level in dB (barExtent once the level is in dB). */
    static BarExtent barExtentDb (float dB, const LevelAxis& scale) noexcept;

    /** Gain of the level offset (LevelScaling::offsetGain). */
    static float offsetGain (int levelOffset) noexcept { return LevelScaling::offsetGain (levelOffset); }

    /** Colour of band `band` of numBands: hue from red (first band) towards violet (0.75),
        saturation and brightness rising with |change / gain| from a dark grey when steady to
        full at 1% of the gain. */
    static juce::Colour barColour (int band, int numBands, float change, float gain) noexcept;

    /** Bar mode labels every labelEvery-th band: one label per 100 pixels, spaced for texts of
        that scale. */
    static int labelEvery (int numBands, int width, float textScale = 1.0f) noexcept;

    /** Fills the tick rectangles and the frequency-label placements of the bottom axis of a
        graph of that height. The vectors are cleared first and keep their capacity. */
    static void layoutFrequencyAxis (const FrequencyAxis& axis, int height, std::vector<juce::Rectangle<float>>& ticks,
                                     std::vector<TextPlacement>& labels, const TextStyle& style);

    /** The same with the live window's texts. */
    static void layoutFrequencyAxis (const FrequencyAxis& axis, int height, std::vector<juce::Rectangle<float>>& ticks,
                                     std::vector<TextPlacement>& labels);

    /** The same for the axis of a plan: zoomed, round frequencies (RoundFrequencies) with a
        tick each at their places on the axis, as many as keep a label's spacing apart (their
        labels name no band but the frequency); not zoomed, exactly the labels above. */
    static void layoutFrequencyAxis (const FrequencyAxis& axis, const BandPlan& plan, int height,
                                     std::vector<juce::Rectangle<float>>& ticks, std::vector<TextPlacement>& labels,
                                     const TextStyle& style);

    /** The text of a laid-out frequency label on a plan: its round frequency, or its band's. */
    static juce::String frequencyLabelText (const TextPlacement& label, const BandPlan& plan);

    /** Keeps the texts of laid-out labels whole inside a graph of that width: a label whose
        text (textWidths, one per label, as drawText() justifies it in the area) reaches past
        an edge moves against that edge, justified to it, and in column mode the labels between
        the two ends that would then run into the text of an end are left out. Labels whose
        texts lie inside stay as they are. */
    static void keepTextsInside (std::vector<TextPlacement>& labels, const std::vector<float>& textWidths, int width,
                                 bool columnMode);

    /** Top edge of level-scale mark j (1..LevelAxis::getNumMarks(), one every 10 dB). */
    static float scaleMarkY (int j, float pixelsPerDb) noexcept;

    /** The most level-scale texts any range has. */
    static constexpr size_t maxLevelScaleTexts = 5;

    /** The level-scale texts of a scale, from the top; a fixed array, so painting allocates
        nothing for them. */
    struct LevelScaleTexts
    {
        std::array<TextPlacement, maxLevelScaleTexts> items;
        size_t count = 0;

        const TextPlacement* begin() const noexcept { return items.data(); }
        const TextPlacement* end() const noexcept { return items.data() + count; }
        size_t size() const noexcept { return count; }
        const TextPlacement& operator[] (size_t k) const noexcept { return items[k]; }
    };

    /** The level-scale texts: the level offset L, then L - step, L - 2 step, ... (the scale's
        text step) down to one step above the bottom row. At the default 70 dB range: L, L - 20,
        L - 40 and L - 60 dB. */
    static LevelScaleTexts levelScaleTexts (int levelOffset, const LevelAxis& scale, float textScale = 1.0f) noexcept;

    /** Whether a level-scale text drawn in that area stays above the frequency labels of a
        graph of that height (the texts are centred in their areas). */
    static bool levelTextClearsFrequencyLabels (const juce::Rectangle<float>& area, int height,
                                                float textScale) noexcept;

    /** Sets how the texts are drawn (message thread). */
    void setTextStyle (const TextStyle& newStyle);

    /** Top-left corner of the read-out text, kept inside the component away from its edges. */
    static juce::Point<int> hoverBoxPosition (int hoverX, int hoverY, int width, int height) noexcept;

    /** "440 Hz": the frequency truncated to whole Hz. */
    static juce::String frequencyLabelText (double frequency);

    /** "-20 dB". */
    static juce::String levelScaleText (int dB);

    /** "x: 440.0 Hz": one decimal, independent of the process locale. */
    static juce::String hoverFrequencyText (double frequency);

    /** "y: -12.3 dB": one decimal, independent of the process locale, then the unit
        ("dB(A)" with A weighting). */
    static juce::String hoverLevelText (float dB, const char* unit = "dB");

private:
    void drawBars (juce::Graphics& g, const FrequencyAxis& axis, const LevelAxis& scale, float gain);
    void drawFrequencyAxis (juce::Graphics& g, const FrequencyAxis& axis, int height);
    void drawLevelScale (juce::Graphics& g, int levelOffset, const LevelAxis& scale, int height);
    void drawReadout (juce::Graphics& g, const FrequencyAxis& axis, const LevelAxis& scale,
                      const SpectrogramLayout& layout);
    void drawSpectrogramReadout (juce::Graphics& g, const FrequencyAxis& axis, const SpectrogramLayout& layout);
    void drawSpectrogram (juce::Graphics& g, const FrequencyAxis& axis, const SpectrogramLayout& layout,
                          int levelOffset, const juce::RectangleList<int>& controls);

    /** Sizes the spectrogram's history for the views and band count, or frees it when off. */
    void updateSpectrogram();

    /** Runs a view's drawing with the controls' area left out of the clip. */
    template <typename DrawView>
    void drawView (juce::Graphics& g, const juce::RectangleList<int>& controls, DrawView&& drawView);

    void updateBandOffsets();
    bool isOnGraph (const juce::MouseEvent& e) const;
    void showViewMenu();
    void showRenameWindow();

    /** The axis paint() draws on at the current size, zoom and plan. */
    FrequencyAxis currentAxis() const;

    /** Shows a region (the whole plan when it is) and tells onViewSettingsChanged. */
    void zoomTo (const FrequencyZoom::Region& region);

    mutable juce::SpinLock graphLock;
    std::shared_ptr<const EQOptimizedProcessor> engine;
    BandPlan snapshot;
    int engineBands = 0;     ///< the engine's band count when snapshot was taken
    bool previewing = false; ///< snapshot is the preview plan of an unprepared engine
    std::vector<float> levels;
    std::vector<float> changes;
    std::vector<float> incomingLevels;  ///< the engine's newest values, before they replace the shown ones
    std::vector<float> incomingChanges;
    int shownLevelOffset = 0; ///< the engine's level offset when the timer last looked
    float weight = 1.0f;
    ViewSettings viewSettings;
    ReferenceCurve referenceCurve;
    PeakHold peakHold;
    std::vector<float> shownPeaks;
    std::vector<float> displayedDb;
    std::vector<float> bandOffsetDb;
    ReferenceOutline referenceOutline;
    std::unique_ptr<CompareView> compareView;
    std::vector<float> compareOwnDb;              ///< the bars' levels as drawn, for the masking shade
    mutable std::vector<std::string> compareMenuNames; ///< the Compare menu's rows when it was made
    std::function<juce::RectangleList<int>()> controlsArea;
    juce::Component::SafePointer<juce::Component> overlayAbove;
    SpectrogramView spectrogram;
    bool draggingSplit = false;
    bool hovering = false;
    int hoverX = 0;
    int hoverY = 0;

    TextStyle textStyle;
    std::vector<juce::Rectangle<float>> axisTicks;
    std::vector<TextPlacement> axisLabels;
    std::vector<float> labelWidths;
    FrequencyZoomGesture zoomGesture;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumGraphComponent)
};
