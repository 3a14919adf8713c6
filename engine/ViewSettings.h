#pragma once

#include "engine/Resolution.h"

#include <limits>
#include <vector>

/** What the filter bank analyses of a stereo input. Mono input is analysed as it is. */
enum class ChannelMode
{
    sum = 0, ///< L+R: (L + R) / 2, the default
    left,
    right,
    mid,     ///< (L + R) / 2, the same analysis as sum
    side     ///< (L - R) / 2
};

/**
    How the levels are shown, beyond the host parameters: peak hold, tilt, the analysed channel
    and note names. Every default leaves the display and the measurement as they are without
    these views. Plain data; its users copy it.
*/
struct ViewSettings
{
    /** A hold time that never ends: the peaks stay until they are reset. */
    static constexpr float holdForever = std::numeric_limits<float>::infinity();

    float peakHoldSeconds = 0.0f;  ///< 0: no peak hold; else seconds, or holdForever
    float tiltDbPerOctave = 0.0f;  ///< added to what is drawn, pivoting at 1 kHz
    ChannelMode channel = ChannelMode::sum;
    bool noteNames = false;        ///< the read-out adds the nearest note and its offset

    bool operator== (const ViewSettings& other) const noexcept
    {
        return peakHoldSeconds == other.peakHoldSeconds && tiltDbPerOctave == other.tiltDbPerOctave
            && channel == other.channel && noteNames == other.noteNames;
    }

    bool operator!= (const ViewSettings& other) const noexcept { return ! operator== (other); }
};

/**
    A captured spectrum shown behind the live bars: the band frequencies of the plan it was
    captured in and each band's level in dB (the band weight applied, the level offset not), so
    that it moves with the scale as the bars do. Empty: no reference.
*/
struct ReferenceCurve
{
    /** The most values a reference may hold: the band count of the finest resolution. */
    static constexpr int maxValues = resolutions[numResolutions - 1].bankSize;

    int resolution = 0;
    std::vector<double> frequencies; ///< Hz, ascending
    std::vector<float> levelsDb;     ///< one per frequency

    bool empty() const noexcept { return levelsDb.empty(); }

    bool operator== (const ReferenceCurve& other) const noexcept
    {
        return resolution == other.resolution && frequencies == other.frequencies && levelsDb == other.levelsDb;
    }
};
