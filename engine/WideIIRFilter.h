#pragma once

#include "engine/BandKernel.h"
#include "engine/BandPlan.h"
#include "engine/FilterBank.h"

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
class WideIIRFilter : public FilterBank
{
public:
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
