#pragma once

/**
    The inner loop of the filter bank: runs a range of band-pass biquads over one block of
    audio, averages the channels and accumulates the squared average per band.

    For every sample p, and every band k from firstBand to numBands - 1 (transposed direct
    form II):
        mix = 0
        for each channel c, with x = channels[c][p]:
            y     = b0[k] x + z1[c][k]
            z1[c][k] = (b1[k] x - a1[k] y) + z2[c][k]
            z2[c][k] = b2[k] x - a2[k] y
            mix  += y * channelScale
        sumSquares[k] += mix * mix

    Every variant performs exactly these single-precision operations in this order, with no
    fused multiply-add, so all of them give bit-identical results. The vector variants sweep
    the bands in groups held in registers and run the whole block per group, instead of
    sweeping all bands once per sample.

    Band-pass form: when every band has b1 = 0 and b2 = -b0 (as the plan's band-passes do) and
    the channel scale is 1 (mono) or 1/2 (stereo), the vector variants keep the states negated,
    v = -z1 and w = -z2, and run per channel
        t = b0 x,   y = t - v,   v = w + a1 y,   w = t + a2 y
    summing y over the channels and accumulating the square of that sum: 15 operations per
    stereo band-sample instead of 24. The results are the same bits: b1 x is a zero, which
    changes no non-zero sum, b2 x = -(b0 x), and negation commutes with rounding. For stereo
    the accumulated squares are 4 mix^2, so the sums are scaled by 4 on loading and by 1/4 on
    storing; a power-of-two scale is exact unless a value is subnormal (flushed to zero under
    the bank's denormal setting, possibly at a different step) or overflows (a sum of squares
    above about 8e37, which no audio signal reaches). Only the sign of a zero state may differ,
    which no level depends on.
*/
struct BandKernelArgs
{
    const float* const* channels;
    int numChannels;
    int numSamples;
    float channelScale;
    int numBands; ///< one past the last band to run
    const float* b0;
    const float* b1;
    const float* b2;
    const float* a1;
    const float* a2;
    float* const* z1; ///< one state array per channel
    float* const* z2;
    float* sumSquares;
    bool bandPass = false; ///< every band has b1 == 0 and b2 == -b0: the band-pass form may run
    int firstBand = 0;     ///< the first band to run: a multiple of bandKernelMaxWidth
};

/**
    The double-precision inner loop, for the bands whose single-precision biquad would misread
    (BandPassCoefficients): band-pass biquads run on the channel average, which the caller forms
    in double precision, with the states held negated (v = -z1, w = -z2, as in the band-pass form
    above). For every sample p and every band k, with x = input[p]:
        t = b0[k] x,   y = t - v[k],   v[k] = w[k] + a1[k] y,   w[k] = t + a2[k] y
        sumSquares[k] += y * y

    Every variant performs exactly these double-precision operations in this order, with no fused
    multiply-add, so all of them give bit-identical results. Filtering the average instead of each
    channel gives the same band signal (the filter is linear) for half the stereo work, which
    makes a double-precision band cost about what a single-precision stereo band costs.
*/
struct PreciseBandKernelArgs
{
    const double* input; ///< the channel average, numSamples values
    int numSamples;
    int numBands;
    const double* b0;
    const double* a1;
    const double* a2;
    double* v;
    double* w;
    double* sumSquares;
};

/**
    The class 1 bank's inner loop: band-pass filters of numSections band-pass sections in
    cascade on one mono input (the channel average at a stage's rate), each section in the
    band-pass form above on negated states. For every sample p and every band k, with
    y = input[p]:
        for each section j:   t = b0 y,   y' = t - v,   v = w + a1 y',   w = t + a2 y',   y = y'
        sumSquares[k] += y * y
    where section j of band k is element j * stride + k of the coefficient and state arrays.
    In single precision (CascadeKernelArgs) or, for a stage whose sections single precision
    would misread, in double precision (PreciseCascadeKernelArgs).

    Every variant performs exactly these operations in this order, with no fused multiply-add,
    so all of them give bit-identical results. The vector variants run the bands in groups held
    in registers and the sections as a wavefront (section j on sample p - j), so that the
    recursions of all sections and groups of a step overlap.
*/
template <typename T>
struct CascadeArgs
{
    const T* input;
    int numSamples;
    int numBands; ///< a multiple of bandKernelMaxWidth
    int stride;   ///< distance between a band's sections in the arrays below
    int numSections;
    const T* b0;
    const T* a1;
    const T* a2;
    T* v;
    T* w;
    T* sumSquares;
};

using CascadeKernelArgs = CascadeArgs<float>;
using PreciseCascadeKernelArgs = CascadeArgs<double>;

/** Bands per register in the widest variant. A band count that is a multiple of it runs
    entirely in vector registers in every vector variant. */
constexpr int bandKernelMaxWidth = 16;

/** Instruction sets a kernel variant is built for. */
enum class BandKernelIsa
{
    scalar, ///< one band at a time (any processor)
    sse2,   ///< 4 bands per register (every x86-64 processor)
    avx2,   ///< 8 bands per register
    avx512  ///< 16 bands per register
};

using BandKernelFunction = void (*) (const BandKernelArgs&);
using PreciseBandKernelFunction = void (*) (const PreciseBandKernelArgs&);
using CascadeKernelFunction = void (*) (const CascadeKernelArgs&);
using PreciseCascadeKernelFunction = void (*) (const PreciseCascadeKernelArgs&);

/** The variant for an instruction set; null if this build has none for it. */
BandKernelFunction getBandKernel (BandKernelIsa isa) noexcept;

/** The double-precision variant for an instruction set; null if this build has none for it. */
PreciseBandKernelFunction getPreciseBandKernel (BandKernelIsa isa) noexcept;

/** The cascade variant for an instruction set; null if this build has none for it. */
CascadeKernelFunction getCascadeKernel (BandKernelIsa isa) noexcept;

/** The double-precision cascade variant for an instruction set; null if this build has none. */
PreciseCascadeKernelFunction getPreciseCascadeKernel (BandKernelIsa isa) noexcept;

/** True if the processor running this code can execute that variant. */
bool isBandKernelSupported (BandKernelIsa isa) noexcept;

/** The widest variant the running processor supports (chosen once, at first use). */
BandKernelIsa getBestBandKernelIsa() noexcept;

const char* getBandKernelName (BandKernelIsa isa) noexcept;

namespace bandkernels
{
void processSse2 (const BandKernelArgs&);
void processAvx2 (const BandKernelArgs&);
void processAvx512 (const BandKernelArgs&);
void processPreciseSse2 (const PreciseBandKernelArgs&);
void processPreciseAvx2 (const PreciseBandKernelArgs&);
void processPreciseAvx512 (const PreciseBandKernelArgs&);
void processCascadeSse2 (const CascadeKernelArgs&);
void processCascadeAvx2 (const CascadeKernelArgs&);
void processCascadeAvx512 (const CascadeKernelArgs&);
void processPreciseCascadeSse2 (const PreciseCascadeKernelArgs&);
void processPreciseCascadeAvx2 (const PreciseCascadeKernelArgs&);
void processPreciseCascadeAvx512 (const PreciseCascadeKernelArgs&);
}
