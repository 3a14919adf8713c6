/*
 * Binds the shared kernel bodies to 64-byte vectors: sixteen floats or eight doubles per register,
 * so each group covers sixteen or eight bands.
 */
#include "engine/BandKernelImpl.h"

typedef float Avx512Vector __attribute__ ((vector_size (64)));

void bandkernels::processAvx512 (const BandKernelArgs& a)
{
    // Mono and stereo blocks run four groups side by side; stereo band-pass keeps both channels in
    // each sample's sweep.
    detail::process<Avx512Vector, 16, 4, 4, detail::Form::bandPass> (a);
}

typedef double Avx512DoubleVector __attribute__ ((vector_size (64)));

void bandkernels::processPreciseAvx512 (const PreciseBandKernelArgs& a)
{
    detail::processPrecise<Avx512DoubleVector, 8, 4> (a);
}

void bandkernels::processCascadeAvx512 (const CascadeKernelArgs& a)
{
    detail::processCascade<Avx512Vector, 16, 3> (a);
}

void bandkernels::processPreciseCascadeAvx512 (const PreciseCascadeKernelArgs& a)
{
    detail::processCascade<Avx512DoubleVector, 8, 3> (a);
}
