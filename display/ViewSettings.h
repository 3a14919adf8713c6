#pragma once

#include "display/FrequencyWeighting.h"
#include "display/FrequencyZoom.h"
#include "display/LevelAxis.h"
#include "engine/ChannelMode.h"

#include <limits>

/**
    How the levels are shown, beyond the host parameters: peak hold, tilt, frequency weighting,
    the analysed channel, note names, the level range and the frequency region zoomed on. Every
    default leaves the display and the measurement as they are without these views. The channel
    is the engine's (it changes what is measured); the view menu sets it
    with the others and the state saves it with them. Plain data; its users copy it.
*/
struct ViewSettings
{
    /** A hold time that never ends: the peaks stay until they are reset. */
    static constexpr float holdForever = std::numeric_limits<float>::infinity();

    float peakHoldSeconds = 0.0f;  ///< 0: no peak hold; else seconds, or holdForever
    float tiltDbPerOctave = 0.0f;  ///< added to what is drawn, pivoting at 1 kHz
    ChannelMode channel = ChannelMode::sum;
    bool noteNames = false;        ///< the read-out adds the nearest note and its offset
    FrequencyWeighting::Mode weighting = FrequencyWeighting::Mode::z; ///< added to what is drawn
    int levelRangeDb = LevelAxis::defaultRangeDb; ///< dB the graph spans under the level offset
    FrequencyZoom::Region zoom {}; ///< the frequencies the graph shows; by default the whole plan

    bool operator== (const ViewSettings& other) const noexcept
    {
        return peakHoldSeconds == other.peakHoldSeconds && tiltDbPerOctave == other.tiltDbPerOctave
            && channel == other.channel && noteNames == other.noteNames && weighting == other.weighting
            && levelRangeDb == other.levelRangeDb && zoom == other.zoom;
    }

    bool operator!= (const ViewSettings& other) const noexcept { return ! operator== (other); }
};
