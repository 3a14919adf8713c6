/*
 * Cuts the input into pieces of exactly one measurement interval, counted from the first sample
 * fed, and runs each through a private engine, so each reading belongs to one interval whatever
 * the block size. processInterval() reads the engine's levels and sets apart readings left
 * unchanged by an interval the engine dropped. It keeps a ring of the last positionsPerAverage
 * levels for the change measure. It adds squares and changes for intervals that start at or after
 * spanStart. prepare() must run before process(); it resets every sum.
 */
#include "tools/SpanAverage.h"

#include <cmath>
#include <cstring>

namespace
{
// The engine's measurement interval; its averaging at this time is one interval, so the level it
// shows after a piece is that piece's own.
constexpr float intervalMs = 10.0f;

// prepare() clamps the channel count to this, so further channels are never fed.
constexpr int maxChannels = 2;

BandPlan planFor (int resolution)
{
    BandPlan plan;
    plan.resolution = resolution;
    return plan;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b) noexcept
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

int SpanAverage::intervalSamples (double sampleRate) noexcept
{
    // Example: 44100 Hz gives 441 samples; 22050 Hz gives 220.5, rounded up to 221.
    return std::max (1, (int) std::ceil (sampleRate * intervalMs / 1000.0));
}

// positionsPerAverage truncates: 250 ms gives 25 intervals, and anything below 20 ms gives 1.
SpanAverage::SpanAverage (int resolution, ChannelMode channel, float averagingMs, FilterKind filters)
    : engine ([] { return intervalMs; }, planFor (resolution), maxChannels),
      positionsPerAverage (std::max (1, (int) (averagingMs / intervalMs)))
{
    engine.setChannelMode (channel);
    engine.setFilterKind (filters);
}

void SpanAverage::prepare (double sampleRate, int channels, juce::int64 spanStartSample)
{
    numChannels = juce::jlimit (1, maxChannels, channels);
    pieceLength = intervalSamples (sampleRate);

    // A piece a block of its own: the engine's side buffer then takes it whole.
    engine.prepare (sampleRate, pieceLength);

    spanStart = spanStartSample;
    position = 0;
    pending.setSize (numChannels, pieceLength);
    numPending = 0;

    const auto numBands = (size_t) engine.getNumBands();
    levels.assign (numBands, 0.0f);
    changes.assign (numBands, 0.0f);
    lastLevels = levels;
    lastChanges = changes;
    // The ring starts at zeros, so the first changes are measured against silence.
    recentLevels.assign ((size_t) positionsPerAverage, std::vector<float> (numBands, 0.0f));
    recentIndex = 0;
    sumOfSquares.assign (numBands, 0.0);
    sumOfChanges.assign (numBands, 0.0);
    numIntervals = numDropped = 0;
    firstStart = lastEnd = 0;
}

void SpanAverage::process (const float* const* channels, int numSamples)
{
    const float* piece[maxChannels] {};

    for (int offset = 0; offset < numSamples;)
    {
        // Pieces lying wholly inside this call are passed without copying.
        if (numPending == 0 && numSamples - offset >= pieceLength)
        {
            for (int c = 0; c < numChannels; ++c)
                piece[c] = channels[c] + offset;

            processInterval (piece);
            offset += pieceLength;
            continue;
        }

        // A piece that spans two calls is gathered first.
        const auto count = std::min (pieceLength - numPending, numSamples - offset);

        for (int c = 0; c < numChannels; ++c)
            pending.copyFrom (c, numPending, channels[c] + offset, count);

        numPending += count;
        offset += count;

        if (numPending == pieceLength)
        {
            processInterval (pending.getArrayOfReadPointers());
            numPending = 0;
        }
    }
}

void SpanAverage::processInterval (const float* const* channels)
{
    const auto start = position;
    position += pieceLength;
    engine.process (channels, pieceLength, numChannels);
    engine.getLevels (levels, changes);

    // Compares bit patterns, so readings holding NaN still match their copies.
    if (sameBits (levels, lastLevels) && sameBits (changes, lastChanges) && holdsUnsafeSamples (channels))
    {
        // A dropped interval leaves the ring and the last readings untouched; it is counted only
        // if it starts within the span.
        numDropped += start >= spanStart ? 1 : 0;
        return;
    }

    lastLevels = levels;
    lastChanges = changes;

    // The display's change after this interval: its average over the averaging time of the
    // intervals' changes, which adds up to (level now - level then) / intervals.
    auto& then = recentLevels[(size_t) recentIndex];
    // The slot about to be overwritten holds the levels from positionsPerAverage intervals ago.
    recentIndex = (recentIndex + 1) % positionsPerAverage;

    if (start >= spanStart)
    {
        if (numIntervals++ == 0)
            firstStart = start;

        lastEnd = position;

        for (size_t b = 0; b < levels.size(); ++b)
        {
            sumOfSquares[b] += (double) levels[b] * (double) levels[b];
            // Example: level 0.2 now, 0.1 then, 25 intervals per average adds 0.004.
            sumOfChanges[b] += std::abs ((double) levels[b] - (double) then[b]) / positionsPerAverage;
        }
    }

    then = levels;
}

bool SpanAverage::holdsUnsafeSamples (const float* const* channels) const noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < pieceLength; ++i)
            if (! (std::abs (channels[c][i]) <= largestSafeSample))
                return true;

    return false;
}

std::vector<float> SpanAverage::getLevels() const
{
    std::vector<float> mean (sumOfSquares.size(), 0.0f);

    // With no intervals the zeros stay, avoiding a division by zero.
    for (size_t b = 0; numIntervals > 0 && b < mean.size(); ++b)
        mean[b] = (float) std::sqrt (sumOfSquares[b] / numIntervals);

    return mean;
}

std::vector<float> SpanAverage::getChanges() const
{
    std::vector<float> mean (sumOfChanges.size(), 0.0f);

    for (size_t b = 0; numIntervals > 0 && b < mean.size(); ++b)
        mean[b] = (float) (sumOfChanges[b] / numIntervals);

    return mean;
}
