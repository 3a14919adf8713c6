#pragma once

#include "engine/EQOptimizedProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

/**
    Each band's average over a span of the input: the energy mean of every complete measurement
    interval from the span's start to the end, which is the band's RMS level over the span. It
    runs an engine of its own with the display's resolution and channel but a one-interval
    average, fed in pieces of exactly one interval (10 ms, rounded up to whole samples) counted
    from the start of the input, so every piece closes one interval and its level is read as the
    interval's own. The intervals do not depend on the host's block size.

    The engine leaves out an interval whose sums are not finite (samples that are not numbers,
    or so large their squares overflow). A piece that leaves the engine's readings bit for bit as
    they were is taken as such a dropped interval only if it holds such samples; otherwise it is
    an interval that read the same as the one before (steady or silent input).

    For the picture, each band also gets how fast the display's level moved on average over the
    span: the mean magnitude of the display's change, (level now - level an averaging time ago) /
    intervals in the averaging time. One thread; allocates while preparing only.
*/
class SpanAverage
{
public:
    /** Samples above this magnitude (or not finite) can make the engine drop an interval: in
        the longest interval of the largest block, with the gain of the narrowest band, their
        squares can overflow a float's range. Below it nothing the engine sums can overflow. */
    static constexpr float largestSafeSample = 1.0e14f;

    /** The length of one measurement interval in samples: 10 ms, rounded up. */
    static int intervalSamples (double sampleRate) noexcept;

    SpanAverage (int resolution, ChannelMode channel, float averagingMs, FilterKind filters = FilterKind::standard);

    /** Sets up the engine for the input's rate and the channels it is fed (1 or 2), and the first
        sample of the span: intervals that start earlier are measured but not averaged. */
    void prepare (double sampleRate, int numChannels, juce::int64 spanStartSample);

    /** Feeds the next samples of the input, in any lengths. */
    void process (const float* const* channels, int numSamples);

    /** Each band's RMS level over the span's intervals (linear); zeros without any interval. */
    std::vector<float> getLevels() const;

    /** Each band's mean magnitude of the display's change over the span; zeros without any. */
    std::vector<float> getChanges() const;

    /** Intervals averaged. */
    int getNumIntervals() const noexcept { return numIntervals; }

    /** Intervals of the span the engine left out because their sums were not finite. */
    int getNumDroppedIntervals() const noexcept { return numDropped; }

    /** Where the averaged intervals start and end, in samples of the input; both 0 without any. */
    juce::int64 getSpanStart() const noexcept { return firstStart; }
    juce::int64 getSpanEnd() const noexcept { return lastEnd; }

    /** The engine's band plan. */
    BandPlan getBandPlan() const { return engine.getBandPlan(); }

private:
    void processInterval (const float* const* channels);
    bool holdsUnsafeSamples (const float* const* channels) const noexcept;

    EQOptimizedProcessor engine;
    int positionsPerAverage;

    int numChannels = 1;
    int pieceLength = 0;
    juce::int64 spanStart = 0, position = 0;
    juce::AudioBuffer<float> pending;
    int numPending = 0;

    std::vector<float> levels, changes, lastLevels, lastChanges;
    std::vector<std::vector<float>> recentLevels; ///< the last positionsPerAverage intervals' levels
    int recentIndex = 0;
    std::vector<double> sumOfSquares, sumOfChanges;
    int numIntervals = 0, numDropped = 0;
    juce::int64 firstStart = 0, lastEnd = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpanAverage)
};
