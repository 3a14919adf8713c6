/*
 * Runs each band of a plan as a cascade of second-order sections at a sample rate halved stage by
 * stage, and turns each band's sum of squares into an RMS level per interval. The constructor
 * places every band on a stage, designs one half-band decimator that all stages share, and sizes
 * every buffer. process averages the channels into the top stage chunk by chunk, decimate feeds
 * each lower stage from the one above, and a kernel adds up each band's squares. After each block
 * a non-finite check runs, then endIntervalIfDue hands the interval's RMS values to bandLevels.
 * process, reset, getLevels, getIntervalCount and setKernel all hold the same spin lock.
 */
#include "engine/Class1FilterBank.h"

#include "engine/Class1Design.h"
#include "engine/HalfBandDesign.h"
#include "engine/Resolution.h"

#include <algorithm>
#include <cmath>

namespace
{
// A resolution inside the table gives that table entry's bank size; any other resolution falls
// back to the plan's own band count.
int capacityOf (const BandPlan& plan) noexcept
{
    return plan.resolution >= 0 && plan.resolution < numResolutions ? resolutions[plan.resolution].bankSize
                                                                    : (int) plan.bands.size();
}

// Rounds up to a whole multiple of bandKernelMaxWidth, so a count of 0 stays 0 and a count of
// width + 1 becomes twice the width.
int padded (int count) noexcept
{
    return (count + bandKernelMaxWidth - 1) / bandKernelMaxWidth * bandKernelMaxWidth;
}
} // namespace

Class1FilterBank::Class1FilterBank (const BandPlan& planToUse)
    : plan (planToUse),
      capacity (capacityOf (planToUse)),
      intervalRms ((size_t) capacityOf (planToUse), 0.0f),
      bandLevels (capacityOf (planToUse), (int) std::min (planToUse.bands.size(), (size_t) capacityOf (planToUse)), planToUse.sampleRate)
{
    // Bands beyond the capacity are never designed or run.
    const auto numBands = (int) std::min (plan.bands.size(), (size_t) capacity);

    if (numBands == 0)
        return;

    const double rate = plan.sampleRate;
    // The reciprocal of bands per octave is rounded to float precision before it is widened to
    // double.
    const double x = (double) (1.0f / (float) BandPlan::bandsPerOctave (plan.resolution));
    const int order = Class1Design::orderFor (BandPlan::bandsPerOctave (plan.resolution));
    stageOfBand.resize ((size_t) numBands);

    for (int k = 0; k < numBands; ++k)
        stageOfBand[(size_t) k] = Class1Design::stageOf (rate, plan.bands[(size_t) k].frequency, x);

    // One half-band design serves every stage: each passes the same share of its output's Nyquist
    // frequency. In cycles per input sample that is a quarter of passFraction.
    for (const auto tap : HalfBandDesign::design (Class1Design::passFraction * 0.25, Class1Design::maxDecimatorRippleDb,
                                                  Class1Design::decimatorAttenuationDb))
        taps.push_back ((float) tap);

    // The taps are converted back to double for the delay query; the history keeps twice that
    // delay.
    historyLength = 2 * HalfBandDesign::delay (std::vector<double> (taps.begin(), taps.end()));
    // The stage count comes from band 0 alone, so band 0 must be the band on the deepest stage.
    stages.resize ((size_t) stageOfBand.front() + 1);

    for (int s = 0; s < (int) stages.size(); ++s)
    {
        auto& stage = stages[(size_t) s];
        // For example, a 48000 Hz plan at s = 2 gives 12000 Hz.
        stage.rate = rate / std::exp2 (s);

        // Bands ascend in frequency, so a stage's bands are one run of them.
        const auto first = std::find (stageOfBand.begin(), stageOfBand.end(), s);
        // A stage with no bands gets firstBand equal to the band count and numBands 0.
        stage.firstBand = (int) (first - stageOfBand.begin());
        stage.numBands = (int) std::count (stageOfBand.begin(), stageOfBand.end(), s);
        stage.paddedBands = padded (stage.numBands);
        stage.numSections = order;

        // The layout is section-major, so one section's coefficients for all bands sit side by
        // side for the kernel.
        const auto sectionValues = (size_t) (order * stage.paddedBands);

        for (auto* values : { &stage.b0, &stage.a1, &stage.a2, &stage.v, &stage.w })
            values->assign (sectionValues, 0.0f);

        stage.sums.assign ((size_t) stage.paddedBands, 0.0f);
        std::vector<Class1Design::Sections> designs;

        for (int i = 0; i < stage.numBands; ++i)
        {
            const auto frequency = plan.bands[(size_t) (stage.firstBand + i)].frequency;
            designs.push_back (Class1Design::normalisedDesign (stage.rate, rate, frequency, x, order));
            // One band that needs double precision switches the whole stage to double.
            stage.precise = stage.precise || Class1Design::needsDoublePrecision (designs.back(), stage.rate, frequency, x);
        }

        // A precise stage leaves its float coefficient arrays at zero and fills only the double
        // ones.
        if (stage.precise)
        {
            for (auto* values : { &stage.preciseB0, &stage.preciseA1, &stage.preciseA2, &stage.preciseV, &stage.preciseW })
                values->assign (sectionValues, 0.0);

            stage.preciseSums.assign ((size_t) stage.paddedBands, 0.0);
        }

        for (int i = 0; i < stage.numBands; ++i)
        {
            for (int j = 0; j < order; ++j)
            {
                const auto at = (size_t) (j * stage.paddedBands + i);
                const auto& section = designs[(size_t) i][(size_t) j];

                if (stage.precise)
                {
                    stage.preciseB0[at] = section.b0;
                    stage.preciseA1[at] = section.a1;
                    stage.preciseA2[at] = section.a2;
                }
                else
                {
                    stage.b0[at] = (float) section.b0;
                    stage.a1[at] = (float) section.a1;
                    stage.a2[at] = (float) section.a2;
                }
            }
        }

        // For example, s = 3 gives 512 / 8 + 1 = 65 entries. The extra entry leaves room for odd
        // lengths that round up, and min keeps the shift inside int.
        const int stageChunk = chunkSize / (1 << std::min (s, 30)) + 1;
        stage.signal.assign ((size_t) stageChunk, 0.0f);

        if (stage.precise)
            stage.preciseSignal.assign ((size_t) stageChunk, 0.0);

        if (s > 0)
        {
            // The history holds historyLength past samples followed by up to one chunk of the
            // stage above, which is about twice this stage's chunk.
            stage.history.assign ((size_t) (historyLength + 2 * stageChunk), 0.0f);
            stage.centres.assign ((size_t) stageChunk, 0.0f);
            stage.between.assign ((size_t) (stageChunk + historyLength), 0.0f);
        }
    }
}

// Returns -1 for any band outside the designed range, including bands past the capacity.
int Class1FilterBank::getStageOf (int band) const noexcept
{
    return band >= 0 && band < (int) stageOfBand.size() ? stageOfBand[(size_t) band] : -1;
}

// Each decimator into stage s delays by half the history, counted at its input rate, the rate of
// stage s - 1. With a delay of D samples, stage 2 sees D / r + 2D / r = 3D / r, and stage 0 sees
// 0.
double Class1FilterBank::getStageDelay (int stage) const noexcept
{
    double delay = 0.0;

    for (int s = 1; s <= stage && s < (int) stages.size(); ++s)
        delay += (historyLength / 2) / stages[(size_t) s - 1].rate;

    return delay;
}

// If the variant is unsupported or has no kernel, the current kernel stays in place.
void Class1FilterBank::setKernel (BandKernelIsa isa)
{
    const juce::SpinLock::ScopedLockType sl (lock);

    if (isBandKernelSupported (isa))
    {
        if (auto* chosen = getCascadeKernel (isa))
            kernel = chosen;

        if (auto* chosen = getPreciseCascadeKernel (isa))
            preciseKernel = chosen;
    }
}

void Class1FilterBank::getLevels (std::vector<float>& levelsOut, std::vector<float>& changesOut)
{
    const juce::SpinLock::ScopedLockType sl (lock);
    bandLevels.copyTo (levelsOut, changesOut);
}

juce::uint32 Class1FilterBank::getIntervalCount()
{
    const juce::SpinLock::ScopedLockType sl (lock);
    return bandLevels.getIntervalCount();
}

// The lock is passed to bandLevels rather than taken here.
void Class1FilterBank::setAveragingTime (float ms)
{
    bandLevels.setAveragingTime (ms, lock);
}

// Only filter state and decimator history are cleared; sums, counts and outputDue keep their
// values.
void Class1FilterBank::reset()
{
    const juce::SpinLock::ScopedLockType sl (lock);

    for (auto& stage : stages)
    {
        std::fill (stage.v.begin(), stage.v.end(), 0.0f);
        std::fill (stage.w.begin(), stage.w.end(), 0.0f);
        std::fill (stage.history.begin(), stage.history.end(), 0.0f);
        std::fill (stage.preciseV.begin(), stage.preciseV.end(), 0.0);
        std::fill (stage.preciseW.begin(), stage.preciseW.end(), 0.0);
    }
}

// Halves the rate of from.signal into into.signal, carrying historyLength samples and the output
// parity from one chunk to the next.
void Class1FilterBank::decimate (const Stage& from, Stage& into) noexcept
{
    // The new samples follow the last historyLength ones; an output is centred delay samples
    // before the newest sample it reads (the filter's delay).
    auto* const buffer = into.history.data();
    std::copy_n (from.signal.data(), from.length, buffer + historyLength);
    const int delay = historyLength / 2;
    const int numTaps = (int) taps.size();

    // The outputs' centres lie two samples apart from the first kept input on; the odd taps only
    // ever meet the samples between the centres. Split into those two phases, every tap runs
    // along contiguous samples for all outputs at once.
    const int firstKept = into.outputDue ? 0 : 1;
    // For example, with 5 inputs and an output due, the inputs at 0, 2 and 4 give 3 outputs;
    // otherwise the inputs at 1 and 3 give 2 outputs.
    const int numOutputs = (from.length - firstKept + 1) / 2;
    // This is the buffer index of the first output's centre sample, placed delay samples before
    // the newest input it reads.
    const int firstCentre = historyLength + firstKept - delay;
    auto* const centres = into.centres.data();
    auto* const between = into.between.data();

    for (int m = 0; m < numOutputs; ++m)
        centres[m] = buffer[firstCentre + 2 * m];

    // Tracing the indices, tap t pairs before[m] = buffer[centre - 2t - 1] with after[m] =
    // buffer[centre + 2t + 1], so each tap reads the samples an odd distance from the centre.
    for (int n = 0; n < numOutputs + 2 * numTaps - 1; ++n)
        between[n] = buffer[firstCentre - 2 * numTaps + 1 + 2 * n];

    auto* const out = into.signal.data();

    // The centre tap h[0] = 1/2 is applied here, outside the tap loop.
    for (int m = 0; m < numOutputs; ++m)
        out[m] = 0.5f * centres[m];

    for (int t = 0; t < numTaps; ++t)
    {
        const float h = taps[(size_t) t];
        const float* const before = between + (numTaps - 1 - t);
        const float* const after = between + (numTaps + t);

        for (int m = 0; m < numOutputs; ++m)
            out[m] += h * (before[m] + after[m]);
    }

    into.length = numOutputs;

    // An odd input count flips which input parity is kept in the next chunk.
    if (from.length % 2 != 0)
        into.outputDue = ! into.outputDue;

    // The last historyLength samples of the buffer become the history for the next call.
    std::copy_n (buffer + from.length, historyLength, buffer);
}

void Class1FilterBank::process (const float* const* channels, int blockSize, int channelCount) noexcept
{
    const juce::SpinLock::ScopedLockType sl (lock);
    const juce::ScopedNoDenormals noDenormals;

    if (stages.empty() || blockSize <= 0 || channelCount <= 0)
        return;

    // A single channel is used as it stands; more channels are averaged.
    const float channelScale = 1.0f / (float) channelCount;

    // Working in pieces of chunkSize keeps every stage within its preallocated buffers, whatever
    // the block size.
    for (int start = 0; start < blockSize; start += chunkSize)
    {
        auto& top = stages.front();
        top.length = std::min (chunkSize, blockSize - start);

        for (int p = 0; p < top.length; ++p)
        {
            float sum = 0.0f;

            for (int c = 0; c < channelCount; ++c)
                sum += channels[c][start + p];

            top.signal[(size_t) p] = channelCount == 1 ? sum : sum * channelScale;
        }

        for (size_t s = 0; s < stages.size(); ++s)
        {
            auto& stage = stages[s];

            if (s > 0)
                decimate (stages[s - 1], stage);

            if (stage.precise)
            {
                // A precise stage filters a double copy of the stage's float samples.
                std::copy_n (stage.signal.data(), stage.length, stage.preciseSignal.data());
                const PreciseCascadeKernelArgs args { stage.preciseSignal.data(), stage.length, stage.paddedBands,
                                                      stage.paddedBands, stage.numSections, stage.preciseB0.data(),
                                                      stage.preciseA1.data(), stage.preciseA2.data(), stage.preciseV.data(),
                                                      stage.preciseW.data(), stage.preciseSums.data() };
                preciseKernel (args);
            }
            else if (stage.paddedBands > 0)
            {
                // A stage with no bands skips the kernel but still counts its samples.
                const CascadeKernelArgs args { stage.signal.data(), stage.length, stage.paddedBands, stage.paddedBands,
                                               stage.numSections, stage.b0.data(), stage.a1.data(), stage.a2.data(),
                                               stage.v.data(), stage.w.data(), stage.sums.data() };
                kernel (args);
            }

            stage.count += (juce::uint32) stage.length;
        }
    }

    // sampleCount is kept in input-rate samples, which is what decides when an interval ends.
    sampleCount += (juce::uint32) blockSize;

    for (const auto& stage : stages)
    {
        // s * 0 is 0 for any finite sum but NaN for an infinite or NaN sum, so a nonzero check
        // means some sum is no longer finite.
        float check = 0.0f;

        for (const auto s : stage.sums)
            check += s * 0.0f;

        for (const auto s : stage.preciseSums)
            check += (float) (s * 0.0);

        if (check != 0.0f)
        {
            // The interval is dropped; endIntervalIfDue below then sees a sampleCount of 0.
            recoverFromNonFiniteInput();
            break;
        }
    }

    endIntervalIfDue();
}

// Clears filter state, history, sums and every count; outputDue keeps its value.
void Class1FilterBank::recoverFromNonFiniteInput() noexcept
{
    // As in the standard bank: the interval is dropped and every filter restarts from rest.
    for (auto& stage : stages)
    {
        for (auto* values : { &stage.v, &stage.w, &stage.sums, &stage.history })
            std::fill (values->begin(), values->end(), 0.0f);

        for (auto* values : { &stage.preciseV, &stage.preciseW, &stage.preciseSums })
            std::fill (values->begin(), values->end(), 0.0);

        stage.count = 0;
    }

    sampleCount = 0;
}

void Class1FilterBank::endIntervalIfDue() noexcept
{
    if (! bandLevels.intervalDue (sampleCount))
        return;

    for (auto& stage : stages)
    {
        // A stage with no samples divides its zero sums by 1, which gives a level of 0.
        const float count = stage.count > 0 ? (float) stage.count : 1.0f;

        // Sums are indexed by band within the stage, while intervalRms is indexed by band in the
        // plan.
        for (int i = 0; i < stage.numBands; ++i)
            intervalRms[(size_t) (stage.firstBand + i)] = std::sqrt (stage.precise ? (float) (stage.preciseSums[(size_t) i] / count)
                                                                                   : stage.sums[(size_t) i] / count);

        std::fill (stage.sums.begin(), stage.sums.end(), 0.0f);
        std::fill (stage.preciseSums.begin(), stage.preciseSums.end(), 0.0);
        stage.count = 0;
    }

    sampleCount = 0;
    // Each band's RMS goes to bandLevels once the per-stage totals are cleared.
    bandLevels.endInterval (intervalRms.data());
}

std::unique_ptr<FilterBank> makeClass1FilterBank (const BandPlan& plan, float averagingTimeMs)
{
    // The constructor itself accepts such plans by falling back on the plan's band count; this
    // function refuses them instead.
    if (plan.resolution < 0 || plan.resolution >= numResolutions)
        return nullptr;

    auto bank = std::make_unique<Class1FilterBank> (plan);
    bank->setAveragingTime (averagingTimeMs);
    return bank;
}
