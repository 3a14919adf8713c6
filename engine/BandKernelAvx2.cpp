/*
 * Binds the shared kernel bodies to 32-byte vectors: eight floats or four doubles per register, so
 * each group covers eight or four bands.
 */
#include "engine/BandKernelImpl.h"

typedef float Avx2Vector __attribute__ ((vector_size (32)));

void bandkernels::processAvx2 (const BandKernelArgs& a)
{
    // Four groups run side by side; stereo band-pass blocks run six groups, one channel at a time.
    detail::process<Avx2Vector, 8, 4, 6, detail::Form::bandPassByChannel> (a);
}

typedef double Avx2DoubleVector __attribute__ ((vector_size (32)));

void bandkernels::processPreciseAvx2 (const PreciseBandKernelArgs& a)
{
    detail::processPrecise<Avx2DoubleVector, 4, 4> (a);
}

void bandkernels::processCascadeAvx2 (const CascadeKernelArgs& a)
{
    detail::processCascade<Avx2Vector, 8, 2> (a);
}

void bandkernels::processPreciseCascadeAvx2 (const PreciseCascadeKernelArgs& a)
{
    detail::processCascade<Avx2DoubleVector, 4, 2> (a);
}
