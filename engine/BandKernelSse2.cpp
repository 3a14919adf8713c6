/*
 * Binds the shared kernel bodies to 16-byte vectors: four floats or two doubles per register, so
 * each group covers four or two bands.
 */
#include "engine/BandKernelImpl.h"

typedef float Sse2Vector __attribute__ ((vector_size (16)));

void bandkernels::processSse2 (const BandKernelArgs& a)
{
    // Four groups run side by side; stereo band-pass blocks run six groups, one channel at a time.
    detail::process<Sse2Vector, 4, 4, 6, detail::Form::bandPassByChannel> (a);
}

typedef double Sse2DoubleVector __attribute__ ((vector_size (16)));

void bandkernels::processPreciseSse2 (const PreciseBandKernelArgs& a)
{
    detail::processPrecise<Sse2DoubleVector, 2, 4> (a);
}

void bandkernels::processCascadeSse2 (const CascadeKernelArgs& a)
{
    detail::processCascade<Sse2Vector, 4, 2> (a);
}

void bandkernels::processPreciseCascadeSse2 (const PreciseCascadeKernelArgs& a)
{
    detail::processCascade<Sse2DoubleVector, 2, 2> (a);
}
