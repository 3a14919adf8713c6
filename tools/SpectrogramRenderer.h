#pragma once

#include "engine/BandPlan.h"
#include "tools/SpectrogramBuilder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/**
    Draws a spectrogram gathered by SpectrogramBuilder: time from left to right, the bands from
    the lowest at the bottom to the highest at the top (every band the same height, so the
    frequency axis is logarithmic as the band plan spaces it), each level in the colours of a
    ColourMap through the palette's spectrogram anchors; a title line above, time labels in
    seconds below, frequency labels in Hz on the left and a legend of the colours in dB on the
    right (SpectrogramGeometry). Texts grow with the picture like the graph's
    (GraphImageRenderer::textScaleFor).

    The geometry comes from the static functions below, which render() itself calls. Needs the
    framework's GUI services (fonts) but no display. Message thread.
*/
class SpectrogramRenderer
{
public:
    /** Where the parts of a picture go. */
    struct Layout
    {
        float textScale = 1.0f;
        float fontHeight = 9.0f;
        juce::Rectangle<int> title;  ///< the title line
        juce::Rectangle<int> plot;   ///< one pixel column per builder column
        juce::Rectangle<int> legend; ///< the colour bar: the map's end at the top row
    };

    /** A text and the box its glyphs fill. */
    struct Label
    {
        juce::String text;
        juce::Rectangle<float> area;
    };

    /** The texts and tick marks of one axis. */
    struct Axis
    {
        std::vector<Label> labels;
        std::vector<juce::Rectangle<float>> ticks;
    };

    /** The smallest picture drawn; smaller sizes are refused by the command line. */
    static constexpr int minWidth = 320;
    static constexpr int minHeight = 120;

    /** The layout of a width x height picture whose legend runs from lowDb to highDb. */
    static Layout computeLayout (int width, int height, float lowDb, float highDb);

    /** The bands (first, last) drawn in plot row y (0 = top) of a plot plotHeight rows high:
        every band in the row, the loudest of them shown. */
    static std::pair<int, int> bandsInRow (int y, int plotHeight, int numBands) noexcept;

    /** The y (image pixels, not rounded) of the middle of a frequency's row: the band centres
        of the plan, interpolated on a log scale between them. */
    static float frequencyY (double frequency, const BandPlan& plan, const juce::Rectangle<int>& plot) noexcept;

    /** Time labels in seconds under the plot, at a 1-2-5 spacing wide enough for the texts. */
    static Axis timeAxis (const Layout& layout, double totalSeconds, int imageWidth);

    /** Frequency labels in Hz left of the plot, at 1-2-5 frequencies within the plan, as many as
        fit without touching. */
    static Axis frequencyAxis (const Layout& layout, const BandPlan& plan);

    /** The legend's texts in dB beside the colour bar, at a 1-2-5 spacing that fits. */
    static Axis legendAxis (const Layout& layout, float lowDb, float highDb);

    /** The picture. The builder's columns must number layout.plot's width for this size. */
    static juce::Image render (const SpectrogramBuilder& builder, const BandPlan& plan, double totalSeconds, int width,
                               int height, const juce::String& title);
};
