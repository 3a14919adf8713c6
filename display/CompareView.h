#pragma once

#include "display/CompareRegistry.h"
#include "display/FrequencyAxis.h"
#include "display/LevelAxis.h"
#include "display/ReferenceCurve.h"
#include "display/ReferenceOutline.h"
#include "display/ViewSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

/**
    One graph's side of comparing tracks: the other instances the user ticked (by name, up to
    maxShown), each read from its CompareSource and drawn as a one-pixel outline in its colour
    behind the bars, at its own band frequencies on this graph's axis with this graph's level
    offset, tilt and weighting (ReferenceOutline, DrawnOffset), plus a legend naming them, their
    levels for the read-out and, when asked for, the masking shade (CompareMasking).

    A ticked name is looked up among the present sources other than this graph's own; one not
    present (a project restored before that track exists) stays ticked and shows nothing until a
    source of that name appears. A source that was shown and goes away is dropped from the
    choices at once; one that is renamed keeps its tick under its new name. Either way
    takeChoicesChanged() then says the choices the owner saves have changed.

    While a source is shown this view counts as one of its viewers, so its owner publishes.
    update() reads what was published; drawing and the accessors only use what update() read,
    so what the tests read is what paint draws. Message thread (or a thread holding its lock).
*/
class CompareView
{
public:
    static constexpr int maxShown = ViewSettings::maxCompareSources;

    /** A row of the Compare menu. */
    struct MenuEntry
    {
        juce::String name;
        juce::Colour colour;
        bool ticked = false;
        bool present = false; ///< false: a ticked name no present source has (greyed)
    };

    /** A view for the graph of the own source (left out of everything; may be null). */
    explicit CompareView (std::shared_ptr<CompareSource> ownSource);
    ~CompareView();

    /** The name of this graph's own source (empty without one). */
    juce::String getOwnName() const { return own != nullptr ? own->getName() : juce::String(); }

    /** The ticked names, in order; excess names (past maxShown) and repeats are left out. */
    void setChoices (const std::vector<std::string>& names);
    const std::vector<std::string>& getChoices() const noexcept { return choiceNames; }

    /** True once after the choices changed by themselves (a shown source went away or was
        renamed). */
    bool takeChoicesChanged() noexcept;

    /** Follows the registry (sources coming, going, renamed) and reads the shown sources' new
        levels. True when something drawn changed. */
    bool update();

    /** The other present sources in the registry's order, ticked or not, then the ticked names
        no present source has. */
    std::vector<MenuEntry> menuEntries() const;

    /** The choices with that name ticked or unticked: appended when absent (unless maxShown are
        ticked already), taken out when present. */
    static std::vector<std::string> toggled (const std::vector<std::string>& names, const std::string& name);

    /** The shown sources: ticked and present, in the order of the choices. */
    int getNumShown() const noexcept { return (int) shown.size(); }
    juce::String getShownName (int index) const;
    juce::Colour getShownColour (int index) const;
    const ReferenceCurve& getShownCurve (int index) const;

    /** The shown source's level as drawn at a frequency: the value of the step its outline draws
        there plus the views' offset at that step's frequency. NaN outside its bands. */
    float drawnLevelAt (int index, double frequency, const ViewSettings& views) const;

    /** The index of the value whose step spans the frequency: steps end at the geometric means
        between neighbours and half a step (in log frequency) beyond the ends; a single value
        spans a sixth of an octave either way. -1 outside, or when the frequency is not positive. */
    static int stepAt (const ReferenceCurve& curve, double frequency) noexcept;

    /** The shown sources' outlines, behind the bars. */
    void drawOutlines (juce::Graphics& g, const ViewSettings& views, const BandPlan& plan, const FrequencyAxis& axis,
                       const LevelAxis& levels);

    /** Shades, in each masking source's colour at a low alpha, the span under this graph's bar
        at every band (bar mode) or column (column mode) where CompareMasking says it is masked.
        ownDrawnDb: this graph's levels as drawn, one per band. */
    void drawMasking (juce::Graphics& g, const std::vector<float>& ownDrawnDb, const ViewSettings& views,
                      const BandPlan& plan, const FrequencyAxis& axis, const LevelAxis& levels);

    /** The shown sources' names in their colours, one per line, near the top left corner, right
        of the level scale's texts (the top right holds the window's logo and panel). */
    void drawLegend (juce::Graphics& g, float fontHeight) const;

    /** The shade's alpha over the bars. */
    static constexpr float maskingAlpha = 0.35f;

private:
    /** What an outline's layout depends on besides the curve. */
    struct LayoutKey
    {
        int width = -1, numBands = -1, resolution = -1;
        double sampleRate = 0.0, firstFrequency = 0.0;
        float topDb = 0.0f, height = 0.0f, tilt = 0.0f;
        FrequencyWeighting::Mode weighting = FrequencyWeighting::Mode::z;

        bool operator== (const LayoutKey& o) const noexcept
        {
            return width == o.width && numBands == o.numBands && resolution == o.resolution && sampleRate == o.sampleRate
                && firstFrequency == o.firstFrequency && topDb == o.topDb && height == o.height && tilt == o.tilt
                && weighting == o.weighting;
        }
    };

    struct Shown
    {
        std::shared_ptr<CompareSource> source;
        juce::String name;
        juce::Colour colour;
        ReferenceCurve curve, incoming;
        juce::uint32 sequence = 0;

        // The outline's points as last laid out, and for what; a new curve lays it out again.
        std::vector<juce::Point<float>> points;
        LayoutKey laidOutFor;
        bool laidOut = false;

        // Its drawn level at each of this graph's bands (drawnLevelAt), for the masking shade.
        std::vector<float> atBands;
        LayoutKey atBandsFor;
        bool atBandsValid = false;
    };

    /** The key of what a layout for these axes and views depends on. */
    static LayoutKey keyFor (const ViewSettings& views, const BandPlan& plan, const FrequencyAxis& axis, const LevelAxis& levels) noexcept;

    /** Draws laid-out steps one pixel column at a time: the steps starting in a column become
        one vertical line over their levels (and the joins between them), a step reaching over
        further columns a horizontal line. At fine resolutions many steps share a column, so
        this draws at most about two lines per column whatever the number of values. */
    static void drawSteps (juce::Graphics& g, const std::vector<juce::Point<float>>& points);

    void resolve();
    void hide (Shown& s);

    juce::SharedResourcePointer<CompareRegistry> registry;
    std::shared_ptr<CompareSource> own;
    std::vector<std::string> choiceNames;
    std::vector<Shown> shown;
    juce::uint32 seenVersion = 0;
    bool choicesChanged = false;
};
