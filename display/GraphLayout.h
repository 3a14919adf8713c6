#pragma once

#include "display/FrequencyAxis.h"
#include "display/GraphGeometry.h"
#include "display/LevelAxis.h"
#include "display/SpectrogramLayout.h"
#include "display/ViewSettings.h"
#include "engine/BandPlan.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/**
    Where everything of the graph lies at one size: the parts (bars, spectrogram, handle line),
    both axes, the frequency labels and ticks with their texts, the level scale's marks and
    texts, the spectrogram's legend bar and time marks, and the regions the pointer's gestures
    use. It changes only with the size, the plan, the level offset, the views that move things
    (zoom, range, spectrogram, split) and the controls lying over the graph, so it is worked out
    once for them and reused from frame to frame (update()). Hit regions come from the same
    numbers that place the texts, so a gesture works wherever its target is drawn.

    The controls over the graph get room where a view beyond the plain bars would otherwise lie
    hidden under them: a spectrogram starts below the title (SpectrogramLayout's reserved top),
    and with a spectrogram or a zoom the frequency labels keep to the graph's bottom edge and
    leave out any label that a control covers. The plain bars keep the picture they always had.

    Plain data with one function that fills it; any thread (one at a time).
*/
class GraphLayout
{
public:
    /** What the layout depends on besides the plan. */
    struct Input
    {
        int width = 0;
        int height = 0;
        int numBands = 0;  ///< values drawn: the plan's first numBands bands
        int levelOffset = 0;
        int levelRangeDb = LevelAxis::defaultRangeDb;
        FrequencyZoom::Region zoom {};
        ViewSettings::Spectrogram spectrogram = ViewSettings::Spectrogram::off;
        float spectrogramSplit = 0.5f;
        float spectrogramSeconds = 10.0f;
        GraphGeometry::TextStyle text {};
        juce::Rectangle<int> title;         ///< where a title lies over the graph; empty: none
        juce::RectangleList<int> controls;  ///< where the controls over the graph draw (the title's too)

        bool operator== (const Input& o) const noexcept;
        bool operator!= (const Input& o) const noexcept { return ! operator== (o); }
    };

    /** Works the layout out again when the input or the plan differ from the last time.
        Returns whether it did. */
    bool update (const Input& newInput, const BandPlan& plan);

    const Input& getInput() const noexcept { return input; }

    /** Moves every time update() lays the graph out again. */
    juce::uint32 getStamp() const noexcept { return stamp; }

    int width = 0;
    int height = 0;
    SpectrogramLayout parts;
    FrequencyAxis axis;
    LevelAxis levels;      ///< the bars' scale (over the bars' height)
    int labelsBottom = 0;  ///< the row the frequency labels stand on (the bars' or the graph's bottom)

    /** The frequency labels' strip: the wheel and a double-click zoom there. Empty without bands. */
    juce::Rectangle<int> labelStrip;

    /** The ticks and labels of the frequency axis, and each label's text. */
    std::vector<juce::Rectangle<float>> ticks;
    std::vector<GraphGeometry::TextPlacement> labels;
    juce::StringArray labelTexts;

    /** The level scale's marks (the longer mark of the level offset last) and texts. */
    std::vector<juce::Rectangle<float>> marks;
    std::vector<GraphGeometry::TextPlacement> scaleTexts;
    juce::StringArray scaleTextStrings;

    /** The spectrogram's colour legend bar and its time marks (pixel rows from its top). */
    juce::Rectangle<int> spectrogramLegend;
    std::vector<SpectrogramLayout::TimeMark> timeMarks;

    /** The height of the graph's texts. */
    float fontHeight = GraphGeometry::fontHeight;

    /** Where the controls over the graph draw; the views are drawn around them. */
    juce::RectangleList<int> controls;

private:
    /** What of a plan the layout reads. */
    struct PlanKey
    {
        int resolution = -1;
        size_t numBands = 0;
        double sampleRate = 0.0, first = 0.0, last = 0.0;
        bool operator== (const PlanKey& o) const noexcept
        {
            return resolution == o.resolution && numBands == o.numBands && sampleRate == o.sampleRate && first == o.first
                && last == o.last;
        }
    };

    static PlanKey keyOf (const BandPlan& plan) noexcept;
    void layOutFrequencyLabels (const BandPlan& plan);
    void layOutLevelScale();

    Input input;
    PlanKey planKey;
    bool laidOut = false;
    juce::uint32 stamp = 0;
    std::vector<float> labelWidths;
};
