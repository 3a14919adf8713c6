#pragma once

#include "engine/BandKernel.h"
#include "engine/BandPlan.h"

#include <memory>
#include <vector>

/**
    A bank of band-pass biquads, one per band of a plan, run over multichannel audio at once,
    with the per-band level measurement of its outputs. Each band runs either as a
    single-precision biquad per channel or, where single precision would misread, as a
    double-precision biquad on the channel average.

    The bank averages the band outputs of all channels (equal weight) and measures the RMS of
    that mono signal in 10 ms intervals, averaged over the last K intervals.
*/
class WideIIRFilter
{
public:
    virtual ~WideIIRFilter() = default;

    /** Stops processing until the next setCoefficients (any thread; takes the bank lock). */
    virtual void suspend() = 0;

    /** Stores band `band`'s coefficients, runs the band in single precision and makes the bank
        ready (takes the bank lock). */
    virtual void setCoefficients (int band, const juce::IIRCoefficients& c) = 0;

    /** Stores band `band`'s band-pass design, runs the band in double precision on the channel
        average and makes the bank ready (takes the bank lock). */
    virtual void setDoublePrecisionCoefficients (int band, const BandPassCoefficients& c) = 0;

    /** Stores a per-band value that nothing reads (no lock). */
    virtual void setBandValue (int band, float value) = 0;

    /** Copies the smoothed levels and changes into the two vectors if both have the bank's
        band count or the plan's band count; otherwise leaves them untouched. Never resizes.
        Any thread; takes the bank lock. */
    virtual void getLevels (std::vector<float>& levels, std::vector<float>& changes) = 0;

    /** How many measurement intervals (10 ms each) have ended since the bank was made; wraps
        at 2^32. Any thread; takes the bank lock. */
    virtual juce::uint32 getIntervalCount() = 0;

    /** Sets the averaging time in ms: K = ms / 10 intervals (takes the bank lock; allocates). */
    virtual void setAveragingTime (float ms) = 0;

    /** Zeroes every channel's filter state; levels and history stay (takes the bank lock). */
    virtual void reset() = 0;

    /** Analyses one block (audio thread; takes the bank lock; allocates only when the channel
        count changes). The input is read, never written. */
    virtual void process (const float* const* channels, int numSamples, int numChannels) noexcept = 0;

    /** The plan the bank was created for (no lock). */
    virtual const BandPlan& getBandPlan() const = 0;

    /** Number of bands the bank holds (its compile-time size). */
    virtual int getCapacity() const noexcept = 0;

    /** Runs the bands with the given kernel variant from now on instead of the widest one the
        processor supports; ignored if the processor cannot run it. For tests and benchmarks
        (takes the bank lock). */
    virtual void setKernel (BandKernelIsa isa) = 0;

    /** Runs process() as the straightforward sweep over all bands for every sample instead of a
        kernel: the plain form of the algorithm, kept to check and measure the kernels against.
        Results are bit-identical either way (takes the bank lock). */
    virtual void setReferenceLoop (bool enabled) = 0;
};

/** Creates the bank for the plan's resolution, sized by the resolution table, set up the way the
    engine runs it: averaging over averagingTimeMs and every band's coefficients from the plan,
    in the precision the plan asks for.
    Null for a resolution outside the table. Tests that need other coefficients set them
    afterwards. Any thread; allocates. */
std::unique_ptr<WideIIRFilter> makeFilterBank (const BandPlan& plan, float averagingTimeMs);
