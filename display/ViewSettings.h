#pragma once

#include "display/FrequencyWeighting.h"
#include "display/FrequencyZoom.h"
#include "display/LevelAxis.h"
#include "display/ViewLimits.h"
#include "engine/ChannelMode.h"
#include "engine/FilterKind.h"

#include <iterator>
#include <limits>
#include <string>
#include <vector>

/**
    How the levels are shown, beyond the host parameters: peak hold, tilt, frequency weighting,
    the analysed channel, note names, the level range, the frequency region zoomed on, the live
    spectrogram and the tracks compared with. Every default leaves the display and the
    measurement as they are without these views. The channel is the engine's (it changes what is
    measured); the view menu sets it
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

    /** Where the live spectrogram is drawn: not at all, under the bars, or over the whole graph. */
    enum class Spectrogram
    {
        off,
        belowBars,
        fullWindow
    };

    /** How a spectrogram mode is shown in the menu and written in the state (off never is). */
    struct SpectrogramModeInfo
    {
        Spectrogram mode;
        const char* menuText; ///< "Below the bars"
        const char* name;     ///< "below"; empty for off
    };

    /** The modes in menu order. */
    static constexpr SpectrogramModeInfo spectrogramModes[] = {
        { Spectrogram::off, "Off", "" },
        { Spectrogram::belowBars, "Below the bars", "below" },
        { Spectrogram::fullWindow, "Full window", "full" },
    };

    /** The spectrogram's history lengths the menu offers, in seconds; the longest is the most
        it keeps (a saved state may hold any whole number of seconds up to it). */
    static constexpr int spectrogramHistoryChoices[] = { 2, 5, 10, 20, 30, 60 };
    static constexpr int maxSpectrogramSeconds = spectrogramHistoryChoices[std::size (spectrogramHistoryChoices) - 1];

    Spectrogram spectrogram = Spectrogram::off;
    float spectrogramSeconds = 10.0f; ///< the time the spectrogram shows, newest at the top
    float spectrogramSplit = 0.5f;    ///< below the bars: the share of the graph's height the bars keep

    std::vector<std::string> compareSources {}; ///< names (UTF-8) of the other instances drawn over the bars
    bool compareMasking = false;             ///< shade where a compared instance masks this one
    std::string instanceName {};             ///< the name the user gave this instance (UTF-8); empty: the host's or the default

    /** The band filters the engine measures with; like the channel, the engine's. */
    FilterKind filters = FilterKind::standard;

    bool operator== (const ViewSettings& other) const noexcept
    {
        return peakHoldSeconds == other.peakHoldSeconds && tiltDbPerOctave == other.tiltDbPerOctave
            && channel == other.channel && noteNames == other.noteNames && weighting == other.weighting
            && levelRangeDb == other.levelRangeDb && zoom == other.zoom && spectrogram == other.spectrogram
            && spectrogramSeconds == other.spectrogramSeconds && spectrogramSplit == other.spectrogramSplit
            && compareSources == other.compareSources && compareMasking == other.compareMasking
            && instanceName == other.instanceName && filters == other.filters;
    }

    bool operator!= (const ViewSettings& other) const noexcept { return ! operator== (other); }
};
