#include "engine/WideIIRFilterEigen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
struct BankRun
{
    std::vector<float> levels, changes;
};

/** What the bank is fed besides the plan's coefficients. */
struct BankInput
{
    float scale = 1.0f;      ///< applied to the seeded signal
    bool oneLowPass = false; ///< one band gets a low-pass (b1 != 0), which rules out the band-pass form
    double rate = 48000.0;
};

/** Runs a bank over the same seeded signal with a given block pattern and channel pattern. */
BankRun runBank (int resolution, bool referenceLoop, BandKernelIsa isa, const std::vector<int>& blockSizes,
                 const std::vector<int>& channelCounts, const BankInput& input = {})
{
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (input.rate);
    auto bank = makeFilterBank (plan, 50.0f);

    if (input.oneLowPass)
        bank->setCoefficients ((int) plan.bands.size() / 2, juce::IIRCoefficients::makeLowPass (input.rate, 1000.0));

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
            for (auto& s : ch) s = dist (rng) * input.scale;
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
    // clang-format off
    const std::vector<std::vector<int>> blockPatterns = {
        std::vector<int> (600, 1), std::vector<int> (100, 7), std::vector<int> (30, 64),
        { 512, 512, 0, 512, 512, 512 }, { 4096, 4096 },
    };
    // clang-format on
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

TEST (Kernels, DoublePrecisionBandsMatchThePlainLoopBitForBit)
{
    // At 768 kHz most bands run in double precision, on the channel average: every variant
    // against the plain loop, whatever the blocks and however the channel count changes.
    // Each pattern ends at least one 10 ms interval (7680 samples).
    const std::vector<std::vector<int>> blockPatterns = { std::vector<int> (7700, 1), std::vector<int> (1100, 7), { 4096, 0, 512, 4096 } };
    const std::vector<std::vector<int>> channelPatterns = { { 1 }, { 2 }, { 2, 2, 1, 1, 2 } };
    BankInput input;
    input.rate = 768000.0;

    for (int res : { 0, 3, 7 })
    {
        BandPlan plan;
        plan.resolution = res;
        plan.build (input.rate);
        ASSERT_GT (std::count_if (plan.bands.begin(), plan.bands.end(), [] (const Band& b) { return b.doublePrecision; }), (long) plan.bands.size() / 2);

        for (const auto& blocks : blockPatterns)
        {
            for (const auto& channels : channelPatterns)
            {
                const auto expected = runBank (res, true, BandKernelIsa::scalar, blocks, channels, input);
                ASSERT_GT (*std::max_element (expected.levels.begin(), expected.levels.end()), 0.0f);

                for (auto isa : { BandKernelIsa::scalar, BandKernelIsa::sse2, BandKernelIsa::avx2, BandKernelIsa::avx512 })
                {
                    if (! isBandKernelSupported (isa))
                        continue;

                    const auto actual = runBank (res, false, isa, blocks, channels, input);
                    ASSERT_EQ (actual.levels, expected.levels) << getBandKernelName (isa) << ", resolution " << res << ", " << blocks.size() << " blocks of " << blocks[0];
                    ASSERT_EQ (actual.changes, expected.changes) << getBandKernelName (isa) << ", resolution " << res;
                }
            }
        }
    }
}

TEST (Kernels, ThePlansCoefficientsHaveTheBandPassShape)
{
    // The bit-for-bit test above runs the band-pass form only because of this.
    for (int res = 0; res < 8; ++res)
    {
        for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            BandPlan plan;
            plan.resolution = res;
            plan.build (rate);

            for (const auto& band : plan.bands)
            {
                const auto* c = band.coefficients.coefficients;
                ASSERT_TRUE (c[1] == 0.0f && c[2] == -c[0]) << "resolution " << res << ", " << rate << " Hz, " << band.frequency << " Hz";
            }
        }
    }
}

TEST (Kernels, OtherCoefficientShapesRunTheGeneralArithmeticBitForBit)
{
    // One band that is not a band-pass sends the whole bank back to the general form.
    const std::vector<int> blocks (20, 512);
    const BankInput input { 1.0f, true };

    for (int res : { 0, 1, 7 })
    {
        for (int channels : { 1, 2 })
        {
            const auto expected = runBank (res, true, BandKernelIsa::scalar, blocks, { channels }, input);
            const auto plain = runBank (res, true, BandKernelIsa::scalar, blocks, { channels });
            ASSERT_NE (expected.levels, plain.levels) << "the low-pass band must change the levels";

            for (auto isa : { BandKernelIsa::sse2, BandKernelIsa::avx2, BandKernelIsa::avx512 })
            {
                if (! isBandKernelSupported (isa))
                    continue;

                const auto actual = runBank (res, false, isa, blocks, { channels }, input);
                ASSERT_EQ (actual.levels, expected.levels) << getBandKernelName (isa) << ", resolution " << res << ", " << channels << " channels";
                ASSERT_EQ (actual.changes, expected.changes) << getBandKernelName (isa) << ", resolution " << res;
            }
        }
    }
}

TEST (Kernels, TinyStereoSignalsMatchThePlainLoopWithinTheFlushedRange)
{
    // The bank flushes subnormal results to zero. The stereo band-pass form squares the channel
    // sum instead of the halved sum, so a square near the smallest normal number may be flushed
    // in one arithmetic and kept in the other: the mean square can then differ by less than the
    // smallest normal number (2^-126), a level by less than the square root of that.
    const float levelTolerance = std::sqrt (std::numeric_limits<float>::min()) * 1.01f;
    const std::vector<int> blocks (20, 512);

    for (float scale : { 0x1p-52f, 0x1p-54f, 0x1p-56f, 0x1p-58f })
    {
        const BankInput input { scale, false };
        const auto expected = runBank (1, true, BandKernelIsa::scalar, blocks, { 2 }, input);
        ASSERT_GT (*std::max_element (expected.levels.begin(), expected.levels.end()), 0.0f) << scale;

        for (auto isa : { BandKernelIsa::sse2, BandKernelIsa::avx2, BandKernelIsa::avx512 })
        {
            if (! isBandKernelSupported (isa))
                continue;

            const auto actual = runBank (1, false, isa, blocks, { 2 }, input);

            for (size_t k = 0; k < expected.levels.size(); ++k)
                ASSERT_NEAR (actual.levels[k], expected.levels[k], levelTolerance) << getBandKernelName (isa) << ", scale " << scale << ", band " << k;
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
