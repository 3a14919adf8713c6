#pragma once

#include "engine/HistoryRing.h"

#include <juce_core/juce_core.h>

#include <Eigen/Core>

#include <vector>

/**
    The level measurement every filter bank shares: from the mean square of each band's output
    over a measurement interval (10 ms, ended at a block boundary) to the levels the display
    reads, the interval RMS averaged over the last K intervals, and the level changes.

    It holds no lock of its own: its owner calls it under the owner's lock, except
    setAveragingTime, which takes that lock itself around the short steps of a resize.
*/
class BandLevels
{
public:
    /** @param numBands      the bank's band count
        @param numPlanBands  the plan's band count, at most numBands (readers may size to it)
        @param sampleRate    the rate the interval's samples are counted at */
    BandLevels (int numBands, int numPlanBands, double sampleRate);

    /** True once samplesCounted samples at the bank's rate make up a whole interval. */
    bool intervalDue (juce::uint32 samplesCounted) const noexcept;

    /** Ends an interval with its RMS per band (N values): the levels become the mean of the
        last K intervals' RMS and the changes the mean of their changes. Allocates nothing. */
    void endInterval (const float* intervalRms) noexcept;

    /** Copies levels and changes out if both vectors have the bank's or the plan's band count;
        otherwise leaves them as they are. */
    void copyTo (std::vector<float>& levelsOut, std::vector<float>& changesOut) const;

    juce::uint32 getIntervalCount() const noexcept { return intervalCount; }

    /** Sets K = ms / 10 history positions. Resizing allocates and re-sums up to N x 1000 values,
        which the audio thread must not wait for, so the resized rings are made outside `lock`
        (the owner's) from a copy of the current ones and swapped in under it. */
    void setAveragingTime (float ms, juce::SpinLock& lock);

private:
    static constexpr int maxHistoryPositions = 1000;
    static constexpr int maxResizeAttempts = 4;

    /** History positions for an averaging time: one per interval. */
    int historyPositions (float ms) const noexcept;

    const int numBands, numPlanBands;
    const double sampleRate;
    float intervalMs = 10.0f;
    Eigen::ArrayXf levels, previousLevels, changes;
    HistoryRing levelHistory, changeHistory;
    juce::uint32 intervalCount = 0; // intervals ended, so that a resize can tell its copy is stale
};
