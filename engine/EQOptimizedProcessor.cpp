#include "engine/EQOptimizedProcessor.h"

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

void EQOptimizedProcessor::rebuild()
{
    BandPlan newPlan;
    newPlan.resolution = resolution;
    newPlan.build (sampleRate);
    auto newBank = makeFilterBank (newPlan, averagingTimeSource != nullptr ? averagingTimeSource() : 0.0f);

    {
        const EngineLock::ScopedLockType sl (lock);
        std::swap (plan, newPlan);
        std::swap (filterBank, newBank);
        numBands.store ((int) plan.bands.size());
    }

    // The previous plan and bank are freed here, after the audio thread may run again.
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

    if (filterBank != nullptr)
        filterBank->process (channels, numSamples, std::min (numChannels, std::max (0, numSuppliedChannels)));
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
