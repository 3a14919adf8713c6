#include "engine/WideIIRFilterEigen.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
struct BankRun
{
    std::vector<float> levels, changes;
};

/** Runs a bank over the same seeded signal with a given block pattern and channel pattern. */
BankRun runBank (int resolution, bool referenceLoop, BandKernelIsa isa, const std::vector<int>& blockSizes,
                 const std::vector<int>& channelCounts)
{
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (48000.0);
    auto bank = makeFilterBank (plan);
    bank->setAveragingTime (50.0f);

    for (int i = 0; i < (int) plan.bands.size(); ++i)
        bank->setCoefficients (i, plan.bands[(size_t) i].coefficients);

    bank->setKernel (isa);
    bank->setReferenceLoop (referenceLoop);

    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<std::vector<float>> channels (2);

    for (size_t i = 0; i < blockSizes.size(); ++i)
    {
        const int n = blockSizes[i];
        const int c = channelCounts[i % channelCounts.size()];

        for (auto& ch : channels)
        {
            ch.resize ((size_t) std::max (n, 1));
            for (auto& s : ch) s = dist (rng);
        }

        const float* pointers[] = { channels[0].data(), channels[1].data() };
        bank->process (pointers, n, c);
    }

    BankRun run { std::vector<float> ((size_t) bank->getCapacity()), std::vector<float> ((size_t) bank->getCapacity()) };
    bank->getLevels (run.levels, run.changes);
    return run;
}
} // namespace

TEST (Kernels, EveryVariantMatchesThePlainLoopBitForBit)
{
    const std::vector<std::vector<int>> blockPatterns = {
        std::vector<int> (600, 1), std::vector<int> (100, 7), std::vector<int> (30, 64),
        { 512, 512, 0, 512, 512, 512 }, { 4096, 4096 },
    };
    const std::vector<std::vector<int>> channelPatterns = { { 1 }, { 2 }, { 2, 2, 1, 1, 2 } };

    for (int res = 0; res < 8; ++res)
    {
        for (const auto& blocks : blockPatterns)
        {
            for (const auto& channels : channelPatterns)
            {
                const auto expected = runBank (res, true, BandKernelIsa::scalar, blocks, channels);
                ASSERT_GT (*std::max_element (expected.levels.begin(), expected.levels.end()), 0.0f);

                for (auto isa : { BandKernelIsa::scalar, BandKernelIsa::sse2, BandKernelIsa::avx2, BandKernelIsa::avx512 })
                {
                    if (! isBandKernelSupported (isa))
                        continue;

                    const auto actual = runBank (res, false, isa, blocks, channels);
                    ASSERT_EQ (actual.levels, expected.levels) << getBandKernelName (isa) << ", resolution " << res << ", " << blocks.size() << " blocks of " << blocks[0];
                    ASSERT_EQ (actual.changes, expected.changes) << getBandKernelName (isa) << ", resolution " << res;
                }
            }
        }
    }
}

TEST (Kernels, TheWidestSupportedVariantIsChosen)
{
    const auto best = getBestBandKernelIsa();
    EXPECT_TRUE (isBandKernelSupported (best));
    EXPECT_NE (best, BandKernelIsa::scalar) << "every x86-64 processor has SSE2";

    if (__builtin_cpu_supports ("avx512f"))
    {
        EXPECT_EQ (best, BandKernelIsa::avx512);
    }
    else if (__builtin_cpu_supports ("avx2"))
    {
        EXPECT_EQ (best, BandKernelIsa::avx2);
    }

    std::cout << "kernel in use: " << getBandKernelName (best) << std::endl;
}
