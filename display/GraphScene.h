#pragma once

#include "display/GraphContent.h"
#include "display/GraphLayout.h"

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/**
    What the graph shows in one frame, as plain data ready to draw: the layout (GraphLayout),
    this track's bars as drawn levels in dB (the level offset's scale, the tilt and the weighting
    applied once, here) and colours, the held peaks, the outlines of the reference and of the
    compared tracks with their masking lanes and legend, the spectrogram with its range, and the
    read-out under the pointer. GraphPainter draws it; the live window and the render tool build
    it from their GraphContent with update(), the gestures read their regions from its layout.

    update() keeps what did not change from the last frame: the layout, the band offsets and the
    outlines are worked out again only when what they depend on changed, so a frame of new
    levels costs one pass over the bands. Any one thread at a time (the window's message thread,
    or the rendering thread holding the message-thread lock).
*/
class GraphScene
{
public:
    /** The size of the graph and what lies over it. */
    struct Frame
    {
        int width = 0;
        int height = 0;
        GraphGeometry::TextStyle text {};
        juce::Rectangle<int> title;         ///< where a title lies over the graph; empty: none
        juce::RectangleList<int> controls;  ///< where controls over the graph draw (the title's too)
    };

    /** Where the pointer is and what its gestures draw. */
    struct Pointer
    {
        bool hovering = false;
        juce::Point<int> position;
        std::optional<juce::Range<int>> selection; ///< columns of a zoom region being selected
    };

    /** Brings the scene to the content at the frame's size with the pointer there. */
    void update (const GraphContent& content, const Frame& frame, const Pointer& pointer);

    /** The level of a compared curve as drawn on a graph with these views at a frequency: the
        value of the step its outline draws there plus the views' offset at that step's
        frequency. NaN outside its bands. */
    static float drawnLevelAt (const SpectrumCurve& curve, double frequency, const ViewSettings& views) noexcept;

    /** Whether this scene, at that size with that many values, shows nothing that follows the
        levels but the bars and held peaks (no spectrogram, no compared tracks), the bars over the
        whole graph: new levels then change only the rows from the highest bar or peak down. */
    bool showsBarsAloneAt (int width, int height, size_t numValues) const noexcept;

    /** The highest row the bars of these levels (linear, with this band weight), or these held
        peaks (dB, band weight applied), reach in this scene's layout with its band offsets. */
    float highestBarRow (const std::vector<float>& levels, float weight) const noexcept;
    float highestPeakRow (const std::vector<float>& peaksDb) const noexcept;

    /** The height of the legend's texts at text scale 1. */
    static constexpr float legendFontHeight = 12.0f;

    /** The height of one masking lane at text scale 1 (a lane's row and the gap above it). */
    static constexpr float laneHeight = 4.0f;

    GraphLayout layout;

    /** This track: each band's level as drawn, in dB (minus infinity: no bar), and its colour. */
    std::vector<float> barDb;
    std::vector<juce::Colour> barColours;

    /** What the views add to each band before it is drawn (tilt and weighting). */
    std::vector<float> bandOffsetDb;

    /** Held peaks per band as held (drawn with bandOffsetDb added); empty: none. */
    std::vector<float> peaksDb;

    /** An outline over the bars: a step along each value's level (CurveOutline's points). */
    struct Outline
    {
        juce::Colour colour;
        std::vector<juce::Point<float>> points;
    };

    Outline reference;             ///< no points: no reference
    std::vector<Outline> compared; ///< one per compared track, in its colour

    /** A masking lane: a row under the bars in a compared track's colour, filled where that
        track masks this one. */
    struct Lane
    {
        juce::Colour colour;
        juce::Rectangle<float> row;
        std::vector<juce::Range<float>> spans; ///< the masked stretches along x
    };

    juce::Rectangle<float> lanesArea; ///< the ground behind the lanes; empty: no masking shown
    std::vector<Lane> lanes;

    /** A legend row: a swatch and a name, this track first. */
    struct LegendEntry
    {
        juce::String name;
        juce::Colour colour;
        bool own = false; ///< this track: its swatch shows the bars' hues
        juce::Rectangle<float> swatch, text;
    };

    juce::Rectangle<float> legendBox; ///< empty: no legend
    std::vector<LegendEntry> legend;

    /** A line of text in the read-out. */
    struct Line
    {
        juce::String text;
        juce::Colour colour;
        juce::Rectangle<float> area;
    };

    juce::Rectangle<float> readoutBox; ///< empty: no read-out
    std::vector<Line> readout;

    /** The live spectrogram and the levels its colours span; null: none. */
    SpectrogramView* spectrogram = nullptr;
    float spectrogramLowDb = 0.0f, spectrogramHighDb = 0.0f;
    double now = 0.0;

    /** The columns of a zoom region being selected. */
    std::optional<juce::Range<int>> selection;

private:
    void updateBars (const GraphContent& content);
    void updateOutlines (const GraphContent& content, bool laidOutAgain);
    void updateMasking (const GraphContent& content, bool laidOutAgain);
    void updateLegend (const GraphContent& content);
    void updateReadout (const GraphContent& content, const Pointer& pointer);
    void updateSpectrogramReadout (const GraphContent& content, const Pointer& pointer);

    /** What the band offsets depend on besides the layout's plan. */
    struct OffsetKey
    {
        float tilt = 0.0f;
        FrequencyWeighting::Mode weighting = FrequencyWeighting::Mode::z;
        bool operator== (const OffsetKey& o) const noexcept { return tilt == o.tilt && weighting == o.weighting; }
    };

    /** A compared track's outline and levels at this graph's bands as last worked out. */
    struct TrackCache
    {
        juce::String name;
        juce::uint32 revision = 0;
        std::vector<float> atBands;
    };

    OffsetKey offsetKey;
    bool offsetsValid = false;
    SpectrumCurve laidOutReference;
    std::vector<TrackCache> trackCaches;
};
