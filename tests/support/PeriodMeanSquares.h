#pragma once

#include "engine/FilterBank.h"
#include "tests/support/PeriodicNoise.h"

#include <vector>

/** Each band's mean square over one whole period of a periodic noise, fed twice in blocks of
    blockSize samples that each end an interval (a one-interval average), the second pass read
    block by block: what a bank reads of the noise's power, to set against its known band powers. */
inline std::vector<double> periodMeanSquares (FilterBank& bank, const PeriodicNoise& noise, int numBands, int blockSize)
{
    const auto& samples = noise.getSamples();
    std::vector<double> sums ((size_t) numBands, 0.0);
    std::vector<float> levels ((size_t) numBands), changes ((size_t) numBands);

    for (int pass = 0; pass < 2; ++pass)
    {
        for (int start = 0; start < noise.getPeriod(); start += blockSize)
        {
            const float* pointers[] = { samples.data() + start };
            bank.process (pointers, blockSize, 1);

            if (pass == 1)
            {
                bank.getLevels (levels, changes);

                for (size_t k = 0; k < sums.size(); ++k)
                    sums[k] += (double) levels[k] * levels[k];
            }
        }
    }

    for (auto& s : sums)
        s /= noise.getPeriod() / blockSize;

    return sums;
}
