#pragma once

#include "engine/BandKernel.h"
#include "engine/BandLevels.h"
#include "engine/FilterBank.h"

#include <memory>
#include <vector>

/**
    The class 1 band bank: every band of a plan as a sixth-order band-pass (Class1Design) that
    meets the class 1 limits of IEC 61260-1, run at a rate halved octave by octave, with the same
    level measurement as the standard bank.

    The channels are averaged once; the average runs through a chain of half-band decimators
    (HalfBandDesign), each halving the rate of the one before, and each stage's bands filter that
    stage's signal (CascadeKernelArgs, in registers across the bands). A band's interval mean
    square is its sum of squares over the samples its stage produced in the interval, so the 10 ms
    intervals, their ends at block boundaries and the averaging over K intervals are those of the
    input rate. Each stage sees the input later than the one above by its decimators' delay
    (getStageDelay).

    The audio thread allocates nothing: every buffer is sized when the bank is made, and the
    block is worked through in pieces of chunkSize samples.
*/
class Class1FilterBank final : public FilterBank
{
public:
    /** Designs every band and the decimators for the plan (message thread; allocates). */
    explicit Class1FilterBank (const BandPlan& plan);

    void getLevels (std::vector<float>& levels, std::vector<float>& changes) override;
    juce::uint32 getIntervalCount() override;
    void setAveragingTime (float ms) override;
    void reset() override;
    void process (const float* const* channels, int numSamples, int numChannels) noexcept override;
    const BandPlan& getBandPlan() const override { return plan; }
    int getCapacity() const noexcept override { return capacity; }

    /** The number of stages, the input rate's first; each halves the rate of the one before. */
    int getNumStages() const noexcept { return (int) stages.size(); }

    /** The stage a band of the plan runs at. */
    int getStageOf (int band) const noexcept;

    /** How much later than the input a stage sees it: its decimators' delays, in seconds. */
    double getStageDelay (int stage) const noexcept;

    /** The half-band filter's taps h[1], h[3], ... (h[0] = 1/2), as the decimators run them. */
    const std::vector<float>& getDecimatorTaps() const noexcept { return taps; }

    /** True if a stage runs in double precision. */
    bool isStagePrecise (int stage) const noexcept { return stage >= 0 && stage < (int) stages.size() && stages[(size_t) stage].precise; }

    /** Runs the bands with the given kernel variant (tests, benchmarks; takes the bank lock);
        ignored if the processor cannot run it. */
    void setKernel (BandKernelIsa isa);

    /** Full-rate samples worked through at a time. */
    static constexpr int chunkSize = 512;

private:
    struct Stage
    {
        double rate = 0.0;
        int firstBand = 0, numBands = 0; ///< the plan's bands it runs
        int paddedBands = 0;             ///< numBands rounded up to whole kernel registers
        int numSections = 0;             ///< per band
        bool precise = false;            ///< runs in double precision (a stage far below its bands' Nyquist)
        std::vector<float> b0, a1, a2, v, w; ///< section j of band k at j * paddedBands + k
        std::vector<float> sums;
        std::vector<double> preciseB0, preciseA1, preciseA2, preciseV, preciseW, preciseSums, preciseSignal;
        juce::uint32 count = 0; ///< samples at this rate in the current interval

        // The decimator into this stage: the last samples of the stage above, then the new ones.
        std::vector<float> history;
        std::vector<float> centres, between; ///< the two phases of the inputs an output reads
        bool outputDue = true; ///< the next input sample is one the decimator keeps

        std::vector<float> signal; ///< this stage's samples of the current chunk
        int length = 0;
    };

    void decimate (const Stage& from, Stage& into) noexcept;
    void endIntervalIfDue() noexcept;
    void recoverFromNonFiniteInput() noexcept;

    juce::SpinLock lock;
    const BandPlan plan;
    const int capacity;
    std::vector<float> taps;
    int historyLength = 0; ///< samples each decimator keeps from one chunk to the next: 2 M
    std::vector<Stage> stages;
    std::vector<int> stageOfBand;
    std::vector<float> intervalRms;
    BandLevels bandLevels;
    juce::uint32 sampleCount = 0;
    CascadeKernelFunction kernel = getCascadeKernel (getBestBandKernelIsa());
    PreciseCascadeKernelFunction preciseKernel = getPreciseCascadeKernel (getBestBandKernelIsa());

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Class1FilterBank)
};

/** The class 1 bank for the plan, set up the way the engine runs it (averaging over
    averagingTimeMs); null for a resolution outside the table. Any thread; allocates. */
std::unique_ptr<FilterBank> makeClass1FilterBank (const BandPlan& plan, float averagingTimeMs);
