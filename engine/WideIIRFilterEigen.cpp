/*
 * Runs a plan's band-pass biquads at the input rate and measures each band's level, with one bank
 * instantiation per bank size of the resolution table. Single-precision bands run per channel
 * through a vector kernel over a range rounded to the kernel's width, and their outputs are
 * averaged over the channels. Double-precision bands run on the channel average in dense slots of
 * their own. Both feed squared outputs into per-band sums that become an interval RMS whenever the
 * level measurement says an interval is due. Setters and process() share one spin lock, and a
 * setter that moves bands between precisions only marks the single-precision range stale for the
 * next block.
 */
#include "engine/WideIIRFilterEigen.h"

#include "engine/Resolution.h"

#include <utility>

template <int N>
WideIIRFilterEigen<N>::WideIIRFilterEigen (const BandPlan& planToUse)
    : plan (planToUse), bandLevels (N, (int) std::min (planToUse.bands.size(), (size_t) N), planToUse.sampleRate)
{
    // Stereo needs no allocation when the host switches between mono and stereo.
    channelStates.reserve (2);
    // The pointer arrays are reserved alongside the states, since resizeChannels rebuilds them
    // together.
    z1Pointers.reserve (2);
    z2Pointers.reserve (2);
}

template <int N>
void WideIIRFilterEigen<N>::setKernel (BandKernelIsa isa)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    // An unsupported variant leaves both kernels as they were; a null lookup for either keeps that
    // one.
    if (isBandKernelSupported (isa))
    {
        if (auto* chosen = getBandKernel (isa))
            kernel = chosen;

        if (auto* chosen = getPreciseBandKernel (isa))
            preciseKernel = chosen;
    }
}

template <int N>
void WideIIRFilterEigen<N>::setReferenceLoop (bool enabled)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    referenceLoop = enabled;
}

template <int N>
void WideIIRFilterEigen<N>::resizeChannels (int channelCount)
{
    channelStates.resize ((size_t) channelCount);
    z1Pointers.resize ((size_t) channelCount);
    z2Pointers.resize ((size_t) channelCount);

    // Resizing may move every state, so each channel's pointers are taken again, not only the new
    // ones'.
    for (size_t c = 0; c < channelStates.size(); ++c)
    {
        z1Pointers[c] = channelStates[c].z1.data();
        z2Pointers[c] = channelStates[c].z2.data();
    }
}

template <int N>
void WideIIRFilterEigen<N>::suspend()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    ready = false;
}

template <int N>
void WideIIRFilterEigen<N>::setCoefficients (int band, const juce::IIRCoefficients& c)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    jassert (band >= 0 && band < N);

    // A band in double precision leaves its slot first, so that it is not counted twice when the
    // interval ends.
    if (preciseSlot[band] >= 0)
        removePrecise (band);

    b0[band] = c.coefficients[0];
    b1[band] = c.coefficients[1];
    b2[band] = c.coefficients[2];
    a1[band] = c.coefficients[3];
    a2[band] = c.coefficients[4];
    // A band-pass biquad has b1 = 0 and b2 = -b0; the kernel is told whether every band has that
    // form.
    notBandPass[(size_t) band] = ! (b1[band] == 0.0f && b2[band] == -b0[band]);
    singleRangeStale = true;
    ready = true;
}

template <int N>
void WideIIRFilterEigen<N>::setDoublePrecisionCoefficients (int band, const BandPassCoefficients& c)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    jassert (band >= 0 && band < N);
    auto slot = preciseSlot[band];

    if (slot < 0)
    {
        // Slots stay dense: a new double-precision band takes the next free one, so the slots in
        // use are always 0 .. numPrecise - 1.
        slot = numPrecise++;
        preciseSlot[band] = slot;
        preciseBand[slot] = band;

        // The band's single-precision biquad becomes inert: it adds nothing to its sum.
        b0[band] = b1[band] = b2[band] = a1[band] = a2[band] = 0.0f;
        notBandPass[(size_t) band] = false;

        for (auto& state : channelStates)
            state.z1[band] = state.z2[band] = 0.0f;
    }

    preciseB0[slot] = c.b0;
    preciseA1[slot] = c.a1;
    preciseA2[slot] = c.a2;
    singleRangeStale = true;
    ready = true;
}

template <int N>
void WideIIRFilterEigen<N>::removePrecise (int band) noexcept
{
    const auto slot = preciseSlot[band];
    // Removal moves the last slot's coefficients, state and sum into the freed slot and zeroes the
    // last. For example, with bands 3, 7 and 9 in slots 0 to 2, removing band 3 puts band 9 in
    // slot 0 and leaves slot 2 zeroed.
    const auto last = --numPrecise;

    for (auto* values : { &preciseB0, &preciseA1, &preciseA2, &preciseV, &preciseW, &preciseSums })
    {
        (*values)[slot] = (*values)[last];
        (*values)[last] = 0.0;
    }

    preciseBand[slot] = preciseBand[last];
    preciseSlot[preciseBand[slot]] = slot;
    preciseSlot[band] = -1;
}

template <int N>
void WideIIRFilterEigen<N>::updateSingleRange() noexcept
{
    constexpr int w = bandKernelMaxWidth;
    int first = -1, last = -1;

    for (int k = 0; k < N; ++k)
    {
        if (preciseSlot[k] < 0)
        {
            first = first < 0 ? k : first;
            last = k;
        }
    }

    // Rounds the span of single-precision bands out to whole kernel widths. With a width of 8,
    // bands 3 to 20 run as 0 to 24, and the end is capped at paddedSize. With no single-precision
    // band, the range is empty.
    singleBegin = first < 0 ? 0 : first / w * w;
    singleEnd = first < 0 ? 0 : std::min (paddedSize, (last / w + 1) * w);
    singleRangeStale = false;
}

template <int N>
int WideIIRFilterEigen<N>::preciseSlotsToRun() const noexcept
{
    constexpr int w = bandKernelMaxWidth;
    // Rounds the slot count up to whole kernel widths, so 5 slots run as 8 with a width of 8.
    return (numPrecise + w - 1) / w * w;
}

template <int N>
void WideIIRFilterEigen<N>::setBandValue (int band, float value)
{
    jassert (band >= 0 && band < N);
    bandValues[band] = value;
}

template <int N>
void WideIIRFilterEigen<N>::getLevels (std::vector<float>& levelsOut, std::vector<float>& changesOut)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    bandLevels.copyTo (levelsOut, changesOut);
}

template <int N>
juce::uint32 WideIIRFilterEigen<N>::getIntervalCount()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return bandLevels.getIntervalCount();
}

template <int N>
void WideIIRFilterEigen<N>::setAveragingTime (float ms)
{
    // The lock is handed over, and the level measurement takes it itself.
    bandLevels.setAveragingTime (ms, lock);
}

template <int N>
void WideIIRFilterEigen<N>::reset()
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (auto& state : channelStates)
    {
        state.z1.setZero();
        state.z2.setZero();
    }

    // Only filter states are cleared; the running sums and the sample count of the current
    // interval stay.
    preciseV.setZero();
    preciseW.setZero();
}

template <int N>
void WideIIRFilterEigen<N>::process (const float* const* channels, int blockSize, int channelCount) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    const juce::ScopedNoDenormals noDenormals;

    // Negative counts are clamped to zero. The channel arrays are resized before the readiness
    // check, so allocation happens only on a change of channel count, even while suspended.
    channelCount = std::max (0, channelCount);
    blockSize = std::max (0, blockSize);

    if (channelCount != numChannels)
        resizeChannels (channelCount);

    if (channelCount != numChannels || blockSize != numSamples)
    {
        numChannels = channelCount;
        numSamples = blockSize;
        // Every channel is weighted 1 / count in the average; with no channels the scale is 0.
        channelScale = channelCount > 0 ? 1.0f / (float) channelCount : 0.0f;
    }

    // A suspended or never-configured bank counts no samples, so no interval ends meanwhile.
    if (! ready)
        return;

    if (singleRangeStale)
        updateSingleRange();

    if (referenceLoop)
    {
        runReferenceLoop (channels, blockSize, channelCount);
    }
    else
    {
        // The double-precision bands read the channel average and the single-precision ones the
        // channels, so the two passes are independent of each other.
        if (numPrecise > 0)
            runPrecise (channels, blockSize, channelCount);

        if (singleBegin < singleEnd)
        {
            const BandKernelArgs args { channels, channelCount, blockSize, channelScale, singleEnd,
                                        b0.data(), b1.data(), b2.data(), a1.data(), a2.data(),
                                        z1Pointers.data(), z2Pointers.data(), sumSquares.data(),
                                        notBandPass.none(), singleBegin };
            kernel (args);
        }

        // The reference loop counts its samples itself, one by one.
        sampleCount += (juce::uint32) blockSize;
    }

    // Only the slots in use are checked; the sums of padded slots are not part of any band.
    if (! allValuesFinite (sumSquares) || ! allValuesFinite (preciseSums.head (numPrecise)))
        recoverFromNonFiniteInput();

    endIntervalIfDue();
}

template <int N>
double WideIIRFilterEigen<N>::channelAverage (const float* const* channels, int channelCount, int p) const noexcept
{
    double sum = 0.0;

    for (int c = 0; c < channelCount; ++c)
        sum += (double) channels[c][p];

    // The sum is kept in double before scaling, so a double-precision band also gets its average
    // input in double.
    return sum * (double) channelScale;
}

template <int N>
void WideIIRFilterEigen<N>::runPrecise (const float* const* channels, int blockSize, int channelCount) noexcept
{
    // The average buffer holds averageChunk samples, so a long block runs in pieces, and the
    // filter state in preciseV and preciseW carries across them. With a chunk of 256, a block of
    // 600 runs as 256, 256 and 88.
    for (int start = 0; start < blockSize; start += averageChunk)
    {
        const int length = std::min (averageChunk, blockSize - start);

        for (int p = 0; p < length; ++p)
            average[p] = channelAverage (channels, channelCount, start + p);

        const PreciseBandKernelArgs args { average.data(), length, preciseSlotsToRun(),
                                           preciseB0.data(), preciseA1.data(), preciseA2.data(),
                                           preciseV.data(), preciseW.data(), preciseSums.data() };
        preciseKernel (args);
    }
}

template <int N>
void WideIIRFilterEigen<N>::runReferenceLoop (const float* const* channels, int blockSize, int channelCount) noexcept
{
    for (int p = 0; p < blockSize; ++p)
    {
        if (numPrecise > 0)
        {
            // The double-precision kernel's arithmetic (BandKernel.h), over every slot.
            const double x = channelAverage (channels, channelCount, p);
            // Transposed direct form: the output comes from the input and the first state, then
            // both states advance.
            preciseOutput = preciseB0 * x - preciseV;
            preciseV = preciseW + preciseA1 * preciseOutput;
            preciseW = preciseB0 * x + preciseA2 * preciseOutput;
            preciseSums += preciseOutput * preciseOutput;
        }

        // mix collects the channel-averaged output of every band for this one sample before it is
        // squared, so the level is that of the mono average, not a sum of per-channel levels.
        mix.setZero();

        for (int c = 0; c < channelCount; ++c)
        {
            const float x = channels[c][p];
            auto& s = channelStates[(size_t) c];
            bandOutput = b0 * x + s.z1;
            s.z1 = b1 * x - a1 * bandOutput + s.z2;
            s.z2 = b2 * x - a2 * bandOutput;
            mix += bandOutput * channelScale;
        }

        sumSquares += mix * mix;
        ++sampleCount;
    }
}

template <int N>
void WideIIRFilterEigen<N>::recoverFromNonFiniteInput() noexcept
{
    // A NaN or infinite sample would otherwise stay in the recursive filter state for good.
    // The interval it fell into is dropped and the filters restart from rest; the averaged
    // history keeps only finite intervals.
    for (auto& state : channelStates)
    {
        state.z1.setZero();
        state.z2.setZero();
    }

    preciseV.setZero();
    preciseW.setZero();
    preciseSums.setZero();
    sumSquares.setZero();
    sampleCount = 0;
}

template <int N>
void WideIIRFilterEigen<N>::endIntervalIfDue() noexcept
{
    if (! bandLevels.intervalDue (sampleCount))
        return;

    // A double-precision band's single-precision sum is zero: its own sum takes the place.
    for (int j = 0; j < numPrecise; ++j)
        sumSquares[preciseBand[j]] += (float) preciseSums[j];

    preciseSums.setZero();
    // Only the first N sums are bands; any padding beyond them is ignored.
    intervalRms = (sumSquares.template head<N>() / (float) sampleCount).sqrt();
    sampleCount = 0;
    sumSquares.setZero();
    bandLevels.endInterval (intervalRms.data());
}

namespace
{
template <int N>
std::unique_ptr<WideIIRFilter> makeBank (const BandPlan& plan)
{
    return std::make_unique<WideIIRFilterEigen<N>> (plan);
}

template <size_t... Index>
std::unique_ptr<WideIIRFilter> makeBankOfSize (const BandPlan& plan, std::index_sequence<Index...>)
{
    // One creator per row of the resolution table; each instantiates the bank of its size.
    using Creator = std::unique_ptr<WideIIRFilter> (*) (const BandPlan&);
    // The pack expansion builds one function pointer per resolution row, so that resolution 3, for
    // instance, creates WideIIRFilterEigen<135>.
    static constexpr Creator creators[] = { &makeBank<resolutions[Index].bankSize>... };

    if (plan.resolution < 0 || plan.resolution >= numResolutions)
        return nullptr;

    return creators[plan.resolution](plan);
}
} // namespace

std::unique_ptr<WideIIRFilter> makeFilterBank (const BandPlan& plan, float averagingTimeMs)
{
    auto bank = makeBankOfSize (plan, std::make_index_sequence<(size_t) numResolutions>());

    if (bank == nullptr)
        return nullptr;

    // Set before the coefficients, because each setCoefficients call also marks the bank ready.
    bank->setAveragingTime (averagingTimeMs);

    for (int i = 0; i < (int) plan.bands.size(); ++i)
    {
        const auto& band = plan.bands[(size_t) i];

        if (band.doublePrecision)
            bank->setDoublePrecisionCoefficients (i, band.exact);
        else
            bank->setCoefficients (i, band.coefficients);
    }

    return bank;
}
