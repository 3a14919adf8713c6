#include "engine/EQOptimizedProcessor.h"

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
    auto newBank = makeFilterBank (newPlan);

    if (newBank != nullptr)
    {
        if (averagingTimeSource != nullptr)
            newBank->setAveragingTime (averagingTimeSource());

        for (int i = 0; i < (int) newPlan.bands.size(); ++i)
            newBank->setCoefficients (i, newPlan.bands[(size_t) i].coefficients);
    }

    {
        const juce::SpinLock::ScopedLockType sl (lock);
        std::swap (plan, newPlan);
        std::swap (filterBank, newBank);
        numBands.store ((int) plan.bands.size());
    }

    // The previous plan and bank are freed here, after the audio thread may run again.
}

void EQOptimizedProcessor::process (const float* const* channels, int numSamples, int numSuppliedChannels) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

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

void EQOptimizedProcessor::getLevels (std::vector<float>& levels, std::vector<float>& changes)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (filterBank != nullptr)
        filterBank->getLevels (levels, changes);
}

int EQOptimizedProcessor::getResolution()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return plan.resolution;
}

int EQOptimizedProcessor::getNumBands()
{
    return numBands.load();
}

BandPlan EQOptimizedProcessor::getBandPlan()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return plan;
}

void EQOptimizedProcessor::setLevelOffset (int dB)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    levelOffset = dB;
}

int EQOptimizedProcessor::getLevelOffset()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return levelOffset;
}
