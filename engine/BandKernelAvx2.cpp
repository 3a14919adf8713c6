#include "engine/BandKernelImpl.h"

typedef float Avx2Vector __attribute__ ((vector_size (32)));

void bandkernels::processAvx2 (const BandKernelArgs& a)
{
    detail::process<Avx2Vector, 8, 4, 6, detail::Form::bandPassByChannel> (a);
}
