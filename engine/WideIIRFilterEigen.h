#pragma once

#include "engine/BandLevels.h"
#include "engine/WideIIRFilter.h"

#include <Eigen/Core>

#include <bitset>

/** True if every value is finite, as Eigen's allFinite, but as one vectorised sum instead of a
    test per element (which costs microseconds per block for the largest bank): x * 0 is zero
    for a finite x and NaN otherwise, so the products sum to zero exactly when all are finite. */
template <typename Derived>
bool allValuesFinite (const Eigen::ArrayBase<Derived>& values) noexcept
{
    using Scalar = typename Derived::Scalar;
    return (values * Scalar (0)).sum() == Scalar (0);
}

/**
    The filter bank for exactly N bands, with every per-band quantity held as a fixed-size
    array of N floats (structure of arrays), so that one input sample updates all N biquads
    with a few whole-array operations.

    Each biquad runs in transposed direct form II:
        y  = b0 x + z1
        z1 = b1 x - a1 y + z2
        z2 = b2 x - a2 y
    with coefficients from the bilinear-transform band-pass design (constant 0 dB peak gain).

    The coefficient and state arrays are padded to a whole number of the widest kernel's
    registers with inert bands (all coefficients zero, so their states and sums stay zero and
    are never reported): no band is left over for the scalar loop. The bank also tracks whether
    every band has the band-pass shape (b1 = 0, b2 = -b0) so the kernels may use their shorter
    band-pass form.

    Bands whose single-precision biquad would misread run instead in double precision on the
    channel average (PreciseBandKernelArgs), packed into slots of their own so that their kernel
    sweeps them alone; their single-precision coefficients are zero, so that they are inert
    there. The single-precision kernel runs only over the range of whole register groups that
    holds single-precision bands. The double-precision sums join the single-precision ones when
    an interval ends. A band that runs in single precision gives the same bits whatever the
    other bands run in.

    The banks are instantiated in WideIIRFilterEigen.cpp, one per row of the resolution table,
    and made through makeFilterBank.
*/
template <int N>
class WideIIRFilterEigen final : public WideIIRFilter
{
public:
    using Vector = Eigen::Array<float, N, 1>;

    /** N rounded up to a multiple of the widest kernel's register width. */
    static constexpr int paddedSize = (N + bandKernelMaxWidth - 1) / bandKernelMaxWidth * bandKernelMaxWidth;
    using PaddedVector = Eigen::Array<float, paddedSize, 1>;
    using PreciseVector = Eigen::Array<double, paddedSize, 1>;

    /** Filter state of the N biquads (and the inert padding) for one channel. */
    struct ChannelState
    {
        PaddedVector z1 = PaddedVector::Zero();
        PaddedVector z2 = PaddedVector::Zero();
    };

    explicit WideIIRFilterEigen (const BandPlan& planToUse);

    void suspend() override;
    void setCoefficients (int band, const juce::IIRCoefficients& c) override;
    void setDoublePrecisionCoefficients (int band, const BandPassCoefficients& c) override;
    void setBandValue (int band, float value) override;
    void getLevels (std::vector<float>& levelsOut, std::vector<float>& changesOut) override;
    juce::uint32 getIntervalCount() override;
    void setAveragingTime (float ms) override;
    void reset() override;
    void process (const float* const* channels, int numSamples, int numChannels) noexcept override;
    const BandPlan& getBandPlan() const override { return plan; }
    int getCapacity() const noexcept override { return N; }
    void setKernel (BandKernelIsa isa) override;
    void setReferenceLoop (bool enabled) override;

private:
    /** Samples of the channel average formed at a time for the double-precision kernel. */
    static constexpr int averageChunk = 256;

    void resizeChannels (int channelCount);
    void runReferenceLoop (const float* const* channels, int blockSize, int channelCount) noexcept;
    void runPrecise (const float* const* channels, int blockSize, int channelCount) noexcept;

    /** The channels' average at sample p in double precision (the double-precision bands' input). */
    double channelAverage (const float* const* channels, int channelCount, int p) const noexcept;

    /** Slots the double-precision kernel runs over: the used ones rounded up to whole groups. */
    int preciseSlotsToRun() const noexcept;

    /** Returns a double-precision band to single precision, moving the last slot into its own. */
    void removePrecise (int band) noexcept;

    /** Finds the range of register groups that holds the single-precision bands. */
    void updateSingleRange() noexcept;
    void endIntervalIfDue() noexcept;
    void recoverFromNonFiniteInput() noexcept;

    juce::SpinLock lock;
    BandPlan plan;
    std::vector<ChannelState> channelStates;
    PaddedVector b0 = PaddedVector::Zero(), b1 = PaddedVector::Zero(), b2 = PaddedVector::Zero();
    PaddedVector a1 = PaddedVector::Zero(), a2 = PaddedVector::Zero();
    std::bitset<(size_t) N> notBandPass; // bands whose coefficients lack the band-pass shape
    Vector bandValues = Vector::Constant (0.707f);
    Vector intervalRms = Vector::Zero(); // scratch of an interval's end
    PaddedVector bandOutput = PaddedVector::Zero();
    PaddedVector mix = PaddedVector::Zero();
    PaddedVector sumSquares = PaddedVector::Zero();
    BandLevels bandLevels;
    int numChannels = 0;
    int numSamples = 0;
    float channelScale = 0.0f;
    juce::uint32 sampleCount = 0;
    bool ready = false;
    BandKernelFunction kernel = getBandKernel (getBestBandKernelIsa());
    bool referenceLoop = false;
    std::vector<float*> z1Pointers, z2Pointers; // each channel's state arrays, for the kernel

    // The double-precision bands: slot j holds band preciseBand[j] for j < numPrecise; every
    // other slot is inert. preciseSlot[k] is band k's slot, or -1 for a single-precision band.
    PreciseVector preciseB0 = PreciseVector::Zero(), preciseA1 = PreciseVector::Zero(), preciseA2 = PreciseVector::Zero();
    PreciseVector preciseV = PreciseVector::Zero(), preciseW = PreciseVector::Zero(); // states, negated
    PreciseVector preciseSums = PreciseVector::Zero();
    PreciseVector preciseOutput = PreciseVector::Zero(); // scratch of the plain loop
    Eigen::Array<int, N, 1> preciseBand = Eigen::Array<int, N, 1>::Zero();
    Eigen::Array<int, N, 1> preciseSlot = Eigen::Array<int, N, 1>::Constant (-1);
    int numPrecise = 0;
    PreciseBandKernelFunction preciseKernel = getPreciseBandKernel (getBestBandKernelIsa());
    Eigen::Array<double, averageChunk, 1> average = Eigen::Array<double, averageChunk, 1>::Zero();

    // Bands [singleBegin, singleEnd) run in single precision; found again before the next block
    // once coefficients have changed.
    int singleBegin = 0, singleEnd = paddedSize;
    bool singleRangeStale = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WideIIRFilterEigen)
};
