#pragma once

#include "engine/EQProcessor.h"
#include "engine/WideIIRFilter.h"

#include <atomic>
#include <functional>
#include <memory>

/**
    The analysis engine: owns the current band plan and the filter bank built for it, rebuilds
    both when the sample rate or the resolution changes, and serialises the audio thread and the
    message thread with one spin lock.

    Lock order wherever several are held: the display's lock, then this engine lock, then the
    filter bank's lock.
*/
class EQOptimizedProcessor final : public EQProcessor
{
public:
    /** Reads the current averaging time in ms; the engine asks it whenever it rebuilds. */
    using AveragingTimeSource = std::function<float()>;

    /** @param averagingTime  where a rebuild reads the averaging time from
        @param initialPlan    holds only the starting resolution; prepare() builds the bands
        @param numChannels    the most input channels a block will be analysed with */
    EQOptimizedProcessor (AveragingTimeSource averagingTime, BandPlan initialPlan, int numChannels);
    ~EQOptimizedProcessor() override;

    /** Rebuilds plan and bank for a sample rate (message or host set-up thread; takes the engine
        lock, so an open display never reads a plan or bank that is being replaced). */
    void prepare (double sampleRate, int blockSize);

    /** Analyses one block (audio thread; takes the engine lock, allocates nothing).
        At most numChannels of the given channel pointers are read, and never more than
        numSuppliedChannels. */
    void process (const float* const* channels, int numSamples, int numSuppliedChannels) noexcept;

    /** Any thread; takes the engine lock, then the bank's. */
    void setAveragingTime (float ms) override;
    void getLevels (std::vector<float>& levels, std::vector<float>& changes) override;
    void setResolution (int resolution) override;
    int getResolution() override;
    int getNumBands() override;
    BandPlan getBandPlan() override;
    void setLevelOffset (int dB) override;
    int getLevelOffset() override;

    int getNumChannels() const noexcept { return numChannels; }

    /** The installed bank, for tests and benchmarks; null before the first prepare. */
    WideIIRFilter* getFilterBank() noexcept { return filterBank.get(); }

private:
    void rebuild (double newSampleRate, int newBlockSize);

    juce::SpinLock lock;
    BandPlan plan;
    int levelOffset = 0;
    AveragingTimeSource averagingTimeSource;
    std::unique_ptr<WideIIRFilter> filterBank;
    double sampleRate = 0.0;
    int blockSize = 0;
    const int numChannels;
    std::atomic<int> numBands { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EQOptimizedProcessor)
};
