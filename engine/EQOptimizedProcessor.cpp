#include "engine/EQOptimizedProcessor.h"

EQOptimizedProcessor::EQOptimizedProcessor (AveragingTimeSource averagingTime, BandPlan initialPlan, int channels)
    : plan (std::move (initialPlan)),
      averagingTimeSource (std::move (averagingTime)),
      numChannels (std::max (0, channels))
{
}

EQOptimizedProcessor::~EQOptimizedProcessor() = default;

void EQOptimizedProcessor::prepare (double newSampleRate, int newBlockSize)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    rebuild (newSampleRate, newBlockSize);
}

void EQOptimizedProcessor::rebuild (double newSampleRate, int newBlockSize)
{
    // Runs under the engine lock, so the audio thread waits for the new bank and readers never
    // see a half-built plan.
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    plan.build (newSampleRate);

    auto newBank = makeFilterBank (plan);
    std::swap (filterBank, newBank);
    newBank.reset();
    numBands.store ((int) plan.bands.size());

    if (filterBank == nullptr)
        return;

    if (averagingTimeSource != nullptr)
        filterBank->setAveragingTime (averagingTimeSource());

    for (int i = 0; i < (int) plan.bands.size(); ++i)
        filterBank->setCoefficients (i, plan.bands[(size_t) i].coefficients);
}

void EQOptimizedProcessor::process (const float* const* channels, int numSamples, int numSuppliedChannels) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (filterBank != nullptr)
        filterBank->process (channels, numSamples, std::min (numChannels, std::max (0, numSuppliedChannels)));
}

void EQOptimizedProcessor::setAveragingTime (float ms)
{
    // The engine lock keeps the bank alive while a rebuild on another thread would replace it.
    const juce::SpinLock::ScopedLockType sl (lock);

    if (filterBank != nullptr)
        filterBank->setAveragingTime (ms);
}

void EQOptimizedProcessor::getLevels (std::vector<float>& levels, std::vector<float>& changes)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (filterBank != nullptr)
        filterBank->getLevels (levels, changes);
}

void EQOptimizedProcessor::setResolution (int resolution)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    plan.resolution = resolution;
    plan.bands.clear();
    plan.bands.shrink_to_fit();
    rebuild (sampleRate, blockSize);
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
