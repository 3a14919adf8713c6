#include "engine/EQOptimizedProcessor.h"

#include "engine/Class1FilterBank.h"

#include <algorithm>
#include <chrono>

#if JUCE_INTEL
#include <immintrin.h>
#endif

EQOptimizedProcessor::EQOptimizedProcessor (AveragingTimeSource averagingTime, BandPlan initialPlan, int channels)
    : resolution (initialPlan.resolution),
      plan (std::move (initialPlan)),
      averagingTimeSource (std::move (averagingTime)),
      numChannels (std::max (0, channels))
{
}

EQOptimizedProcessor::~EQOptimizedProcessor() = default;

void EQOptimizedProcessor::prepare (double newSampleRate, int newBlockSize)
{
    const std::lock_guard<std::mutex> rl (rebuildLock);
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    rebuild();
}

void EQOptimizedProcessor::setResolution (int newResolution)
{
    const std::lock_guard<std::mutex> rl (rebuildLock);
    resolution = newResolution;
    rebuild();
}

void EQOptimizedProcessor::setFilterKind (FilterKind kind)
{
    const std::lock_guard<std::mutex> rl (rebuildLock);

    if (kind == filterKind)
        return;

    filterKind = kind;
    rebuild();
}

FilterKind EQOptimizedProcessor::getFilterKind() const
{
    const EngineLock::ScopedLockType sl (lock);
    return installedKind;
}

void EQOptimizedProcessor::rebuild()
{
    BandPlan newPlan;
    newPlan.resolution = resolution;
    newPlan.build (sampleRate);
    const auto averagingMs = averagingTimeSource != nullptr ? averagingTimeSource() : 0.0f;
    auto newBank = filterKind == FilterKind::class1 ? makeClass1FilterBank (newPlan, averagingMs)
                                                    : std::unique_ptr<FilterBank> (makeFilterBank (newPlan, averagingMs));

    // Room for a whole block of the expected size within limits; longer blocks go through it in
    // pieces. Only a stereo engine can need it.
    std::vector<float> newSideBuffer;

    if (numChannels >= 2)
        newSideBuffer.resize ((size_t) std::clamp (blockSize, minSideBufferSize, maxSideBufferSize));

    {
        const EngineLock::ScopedLockType sl (lock);
        std::swap (plan, newPlan);
        std::swap (filterBank, newBank);
        installedKind = filterKind;
        std::swap (sideBuffer, newSideBuffer);
        numBands.store ((int) plan.bands.size());
    }

    // The previous plan, bank and buffer are freed here, after the audio thread may run again.
}

void EQOptimizedProcessor::EngineLock::enter() const noexcept
{
    if (lock.tryEnter())
        return;

    // A swap or a level copy ends within a few microseconds: spinning through it is far cheaper
    // than yielding. Only a long hold (a large block being analysed, a holder that has lost its
    // processor) makes the waiter yield.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::microseconds (50);

    do
    {
#if JUCE_INTEL
        _mm_pause();
#endif

        if (lock.tryEnter())
            return;
    }
    while (std::chrono::steady_clock::now() < giveUp);

    lock.enter();
}

void EQOptimizedProcessor::process (const float* const* channels, int numSamples, int numSuppliedChannels) noexcept
{
    const EngineLock::ScopedLockType sl (lock);

    if (filterBank == nullptr)
        return;

    const auto numAnalysed = std::min (numChannels, std::max (0, numSuppliedChannels));
    const auto mode = numAnalysed >= 2 ? channelMode.load (std::memory_order_relaxed) : ChannelMode::sum;

    switch (mode)
    {
        case ChannelMode::left:
        case ChannelMode::right:
        {
            // The bank scales its channels by their count, so one channel is read at full level.
            const float* const single[] = { channels[mode == ChannelMode::left ? 0 : 1] };
            filterBank->process (single, numSamples, 1);
            break;
        }

        case ChannelMode::side:
            processSide (channels[0], channels[1], numSamples);
            break;

        case ChannelMode::sum:
        case ChannelMode::mid:
        default:
            filterBank->process (channels, numSamples, numAnalysed);
            break;
    }
}

void EQOptimizedProcessor::processSide (const float* left, const float* right, int numSamples) noexcept
{
    const auto pieceSize = (int) sideBuffer.size();

    if (pieceSize == 0)
        return;

    for (int offset = 0; offset < numSamples; offset += pieceSize)
    {
        const auto n = std::min (pieceSize, numSamples - offset);

        for (int i = 0; i < n; ++i)
            sideBuffer[(size_t) i] = (left[offset + i] - right[offset + i]) * 0.5f;

        const float* const single[] = { sideBuffer.data() };
        filterBank->process (single, n, 1);
    }
}

void EQOptimizedProcessor::setChannelMode (ChannelMode mode) noexcept
{
    channelMode.store (mode, std::memory_order_relaxed);
}

ChannelMode EQOptimizedProcessor::getChannelMode() const noexcept
{
    return channelMode.load (std::memory_order_relaxed);
}

void EQOptimizedProcessor::setAveragingTime (float ms)
{
    // Only a rebuild replaces the bank, and it holds the rebuild lock for that; the bank's own
    // lock orders this against the audio thread.
    const std::lock_guard<std::mutex> rl (rebuildLock);

    if (filterBank != nullptr)
        filterBank->setAveragingTime (ms);
}

void EQOptimizedProcessor::getLevels (std::vector<float>& levels, std::vector<float>& changes) const
{
    const EngineLock::ScopedLockType sl (lock);

    if (filterBank != nullptr)
        filterBank->getLevels (levels, changes);
}

juce::uint32 EQOptimizedProcessor::getIntervalCount() const
{
    const EngineLock::ScopedLockType sl (lock);
    return filterBank != nullptr ? filterBank->getIntervalCount() : 0;
}

int EQOptimizedProcessor::getResolution() const
{
    const EngineLock::ScopedLockType sl (lock);
    return plan.resolution;
}

int EQOptimizedProcessor::getNumBands() const
{
    return numBands.load();
}

BandPlan EQOptimizedProcessor::getBandPlan() const
{
    const EngineLock::ScopedLockType sl (lock);
    return plan;
}

void EQOptimizedProcessor::setLevelOffset (int dB)
{
    const EngineLock::ScopedLockType sl (lock);
    levelOffset = dB;
}

int EQOptimizedProcessor::getLevelOffset() const
{
    const EngineLock::ScopedLockType sl (lock);
    return levelOffset;
}
