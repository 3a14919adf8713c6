#pragma once

#include "display/SpectrumCurve.h"
#include "display/ViewSettings.h"
#include "engine/BandPlan.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

class SpectrogramView;

/** A track drawn beside this one as an outline: another instance's spectrum in the window, a
    compared file in a rendered picture. */
struct ComparedTrack
{
    juce::String name;
    juce::Colour colour;
    SpectrumCurve curve;      ///< its levels in dB (band weight applied, level offset not) at its own frequencies
    juce::uint32 revision = 0; ///< moves whenever the curve changes, so its outline is laid out again only then
};

/**
    Everything the graph shows in one frame, before anything is laid out: the plan, this track's
    levels, the level offset, the views and what they hold (reference, held peaks, compared
    tracks, the live spectrogram). The live graph keeps one, fills in the engine's values at each
    tick and its views when they change; the render tool fills one from an analysis. GraphScene
    turns it into what is drawn. Plain data (the compared tracks and the live spectrogram are
    the owner's, pointed at); its owner's thread.
*/
struct GraphContent
{
    BandPlan plan;                      ///< the bands drawn (the first levels.size() of them)
    std::vector<float> levels;          ///< linear RMS level per band, as the engine delivers it
    std::vector<float> changes;         ///< level change per band (colours the bars)
    float weight = 1.0f;                ///< the band weight of the plan's resolution
    int levelOffset = 0;                ///< the level offset in whole dB
    ViewSettings views;
    SpectrumCurve reference;           ///< empty: none
    std::vector<float> peaksDb;         ///< held peaks per band (band weight applied, no offsets); empty: none
    juce::String ownName;               ///< this track's name, in the legend and read-out beside compared tracks
    const std::vector<ComparedTrack>* compared = nullptr; ///< drawn in this order; null: none
    SpectrogramView* spectrogram = nullptr; ///< the live spectrogram's memory and picture; null: none
    double now = 0.0;                   ///< the display clock of this frame in seconds (the spectrogram's time)

    /** This track's levels as a curve: each band's frequency and its level in dB with the band
        weight, without level offset, tilt or weighting (what a captured reference holds). */
    SpectrumCurve levelsCurve() const;

    /** The compared tracks (none without any). */
    const std::vector<ComparedTrack>& comparedTracks() const noexcept
    {
        static const std::vector<ComparedTrack> none;
        return compared != nullptr ? *compared : none;
    }
};
