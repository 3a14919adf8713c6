/*
 * Maps an instruction set to the per-band filter kernels that run on it. The four getters return
 * the scalar wrappers, or the SSE2, AVX2 and AVX-512 versions in x86-64 builds, and null in every
 * other case. The getters do not check the CPU; isBandKernelSupported does that.
 * getBestBandKernelIsa combines the two: it tries the widest set first and keeps its answer for
 * the rest of the process.
 */
#include "engine/BandKernel.h"

#include "engine/BandKernelImpl.h"

#include <initializer_list>

namespace
{
void processScalar (const BandKernelArgs& a)
{
    // Adapts the shared scalar routine to the function-pointer signature. It runs only the range
    // of bands named in the arguments.
    bandkernels::detail::runScalar (a, a.firstBand, a.numBands);
}

void processPreciseScalar (const PreciseBandKernelArgs& a)
{
    // The precise variant is always run from band 0.
    bandkernels::detail::runPreciseScalar (a, 0);
}

void processCascadeScalar (const CascadeKernelArgs& a)
{
    bandkernels::detail::runCascadeScalar (a);
}

void processPreciseCascadeScalar (const PreciseCascadeKernelArgs& a)
{
    // Uses the same routine name as the single-precision cascade; the overload is chosen by the
    // type of the arguments.
    bandkernels::detail::runCascadeScalar (a);
}
} // namespace

PreciseCascadeKernelFunction getPreciseCascadeKernel (BandKernelIsa isa) noexcept
{
    switch (isa)
    {
        case BandKernelIsa::scalar: return processPreciseCascadeScalar;
#if defined(__x86_64__) || defined(_M_X64)
        case BandKernelIsa::sse2: return bandkernels::processPreciseCascadeSse2;
        case BandKernelIsa::avx2: return bandkernels::processPreciseCascadeAvx2;
        case BandKernelIsa::avx512: return bandkernels::processPreciseCascadeAvx512;
#endif
        // SIMD sets not built for this target, and any other value, return null.
        default: return nullptr;
    }
}

CascadeKernelFunction getCascadeKernel (BandKernelIsa isa) noexcept
{
    switch (isa)
    {
        case BandKernelIsa::scalar: return processCascadeScalar;
#if defined(__x86_64__) || defined(_M_X64)
        case BandKernelIsa::sse2: return bandkernels::processCascadeSse2;
        case BandKernelIsa::avx2: return bandkernels::processCascadeAvx2;
        case BandKernelIsa::avx512: return bandkernels::processCascadeAvx512;
#endif
        default: return nullptr;
    }
}

PreciseBandKernelFunction getPreciseBandKernel (BandKernelIsa isa) noexcept
{
    switch (isa)
    {
        case BandKernelIsa::scalar: return processPreciseScalar;
#if defined(__x86_64__) || defined(_M_X64)
        case BandKernelIsa::sse2: return bandkernels::processPreciseSse2;
        case BandKernelIsa::avx2: return bandkernels::processPreciseAvx2;
        case BandKernelIsa::avx512: return bandkernels::processPreciseAvx512;
#endif
        default: return nullptr;
    }
}

BandKernelFunction getBandKernel (BandKernelIsa isa) noexcept
{
    switch (isa)
    {
        case BandKernelIsa::scalar: return processScalar;
#if defined(__x86_64__) || defined(_M_X64)
        case BandKernelIsa::sse2: return bandkernels::processSse2;
        case BandKernelIsa::avx2: return bandkernels::processAvx2;
        case BandKernelIsa::avx512: return bandkernels::processAvx512;
#endif
        default: return nullptr;
    }
}

bool isBandKernelSupported (BandKernelIsa isa) noexcept
{
#if defined(__x86_64__) && defined(__GNUC__)
    // Prepares the CPU feature data that __builtin_cpu_supports reads.
    __builtin_cpu_init();

    switch (isa)
    {
        case BandKernelIsa::scalar: return true;
        // SSE2 is part of the x86-64 baseline, so every CPU that runs this build has it.
        case BandKernelIsa::sse2: return true;
        case BandKernelIsa::avx2: return __builtin_cpu_supports ("avx2");
        case BandKernelIsa::avx512: return __builtin_cpu_supports ("avx512f");
    }

    // Reached only for a value outside the enum.
    return false;
#else
    // Builds that are not GCC-style on x86-64 report only scalar as supported. On such a build
    // getBestBandKernelIsa returns scalar, even if the getters offer SIMD kernels.
    return isa == BandKernelIsa::scalar;
#endif
}

BandKernelIsa getBestBandKernelIsa() noexcept
{
    // Runs only on the first call; every later call returns the stored result. For example, a CPU
    // with AVX2 but without AVX-512F fails the avx512 check and gets avx2. Only getBandKernel is
    // checked for a non-null kernel here.
    static const BandKernelIsa best = [] {
        for (auto isa : { BandKernelIsa::avx512, BandKernelIsa::avx2, BandKernelIsa::sse2 })
            if (getBandKernel (isa) != nullptr && isBandKernelSupported (isa))
                return isa;

        return BandKernelIsa::scalar;
    }();

    return best;
}

const char* getBandKernelName (BandKernelIsa isa) noexcept
{
    switch (isa)
    {
        case BandKernelIsa::scalar: return "scalar";
        case BandKernelIsa::sse2: return "SSE2";
        case BandKernelIsa::avx2: return "AVX2";
        case BandKernelIsa::avx512: return "AVX-512";
    }

    // Reached only for a value outside the enum.
    return "unknown";
}
