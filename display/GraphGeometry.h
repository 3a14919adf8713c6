#pragma once

#include "display/FrequencyAxis.h"
#include "display/LevelAxis.h"
#include "engine/BandPlan.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

/**
    The graph's geometry and texts as pure functions: where a bar starts and how tall it is, its
    colour, where the frequency labels and the level scale's marks and texts go, where the
    read-out box sits and how numbers are written. The live window and the offline renderer draw
    with exactly these (GraphLayout, GraphPainter), and the tests check them against numbers
    worked out by hand. Any thread.
*/
struct GraphGeometry
{
    /** Height of every text the graph draws at text scale 1, in pixels. */
    static constexpr float fontHeight = 9.0f;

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

        bool operator== (const TextStyle& o) const noexcept { return scale == o.scale && keepLabelsWhole == o.keepLabelsWhole; }
        bool operator!= (const TextStyle& o) const noexcept { return ! operator== (o); }
    };

    /** A text to draw: what band or level it shows, where, and how it is justified. */
    struct TextPlacement
    {
        int value = 0; ///< band index for frequency labels; dB for level-scale texts
        juce::Rectangle<float> area;
        juce::Justification justification { juce::Justification::centred };
        double frequency = 0.0; ///< a zoomed axis's labels: the round frequency named (else 0)
    };

    /** Where band's bar starts and how tall it is; bars always reach down to the scale's
        height and may start above y = 0 (clipped when drawn). */
    static BarExtent barExtent (float level, float weight, const LevelAxis& scale) noexcept;

    /** The bar of a displayed level in dB (barExtent once the level is in dB). */
    static BarExtent barExtentDb (float dB, const LevelAxis& scale) noexcept;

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

    /** The level-scale texts of a scale, from the top; a fixed array, so laying them out
        allocates nothing. */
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
    static bool levelTextClearsFrequencyLabels (const juce::Rectangle<float>& area, int height, float textScale) noexcept;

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
};
