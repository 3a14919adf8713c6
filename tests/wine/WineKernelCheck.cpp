// Windows build check of the filter-bank kernels and their run-time dispatch, run under Wine:
// every variant the processor supports must give the plain loop's bits, and the dispatcher must
// pick the widest supported one. Prints one line per check and a closing count.
//   usage: WineKernelCheck.exe [expected kernel name, e.g. AVX-512]

#include "engine/BandKernel.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
int passed = 0, failed = 0;

void check (bool ok, const char* what, const char* detail = "")
{
    std::printf ("%s: %s%s%s\n", ok ? "PASS" : "FAIL", what, *detail != 0 ? " - " : "", detail);
    ++(ok ? passed : failed);
}

/** Small deterministic generator, so that every run and every variant sees the same numbers. */
struct Lcg
{
    uint32_t state;

    float next (float lo, float hi)
    {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * (float) (state >> 8) / 16777216.0f;
    }
};

/** One bank's coefficients, states and accumulators, filled from a seed. */
struct Bank
{
    Bank (int numBands, int numChannels, uint32_t seed)
        : b0 ((size_t) numBands), b1 ((size_t) numBands), b2 ((size_t) numBands),
          a1 ((size_t) numBands), a2 ((size_t) numBands), sums ((size_t) numBands),
          z1 ((size_t) numChannels, std::vector<float> ((size_t) numBands)),
          z2 ((size_t) numChannels, std::vector<float> ((size_t) numBands))
    {
        Lcg rng { seed };

        // Stable band-pass-like sections: poles inside the unit circle.
        for (int k = 0; k < numBands; ++k)
        {
            const float g = rng.next (0.001f, 0.05f);
            b0[(size_t) k] = g;
            b1[(size_t) k] = 0.0f;
            b2[(size_t) k] = -g;
            a1[(size_t) k] = rng.next (-1.99f, 1.99f);
            a2[(size_t) k] = rng.next (0.90f, 0.999f);
        }
    }

    std::vector<float> b0, b1, b2, a1, a2, sums;
    std::vector<std::vector<float>> z1, z2;
};

/** Runs one kernel over a few blocks of a seeded signal and returns the accumulators and states. */
std::vector<float> run (BandKernelFunction kernel, int numBands, int numChannels, int blockSize, int numBlocks)
{
    Bank bank (numBands, numChannels, 42u);
    std::vector<std::vector<float>> audio ((size_t) numChannels, std::vector<float> ((size_t) blockSize));
    Lcg signal { 7u };

    std::vector<const float*> channels;
    std::vector<float*> z1, z2;

    for (int c = 0; c < numChannels; ++c)
    {
        channels.push_back (audio[(size_t) c].data());
        z1.push_back (bank.z1[(size_t) c].data());
        z2.push_back (bank.z2[(size_t) c].data());
    }

    for (int block = 0; block < numBlocks; ++block)
    {
        for (auto& ch : audio)
            for (auto& s : ch)
                s = signal.next (-1.0f, 1.0f);

        const BandKernelArgs args { channels.data(), numChannels, blockSize, 1.0f / (float) numChannels,
                                    numBands, bank.b0.data(), bank.b1.data(), bank.b2.data(),
                                    bank.a1.data(), bank.a2.data(), z1.data(), z2.data(), bank.sums.data() };
        kernel (args);
    }

    std::vector<float> result (bank.sums);

    for (int c = 0; c < numChannels; ++c)
    {
        result.insert (result.end(), bank.z1[(size_t) c].begin(), bank.z1[(size_t) c].end());
        result.insert (result.end(), bank.z2[(size_t) c].begin(), bank.z2[(size_t) c].end());
    }

    return result;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}
} // namespace

int main (int argc, char** argv)
{
    const BandKernelIsa all[] = { BandKernelIsa::scalar, BandKernelIsa::sse2, BandKernelIsa::avx2, BandKernelIsa::avx512 };

    for (auto isa : all)
        std::printf ("kernel %s: %s\n", getBandKernelName (isa),
                     getBandKernel (isa) == nullptr ? "not built" : (isBandKernelSupported (isa) ? "supported" : "not supported here"));

    const auto best = getBestBandKernelIsa();
    std::printf ("kernel in use: %s\n", getBandKernelName (best));

    check (getBandKernel (BandKernelIsa::sse2) != nullptr && getBandKernel (BandKernelIsa::avx2) != nullptr
               && getBandKernel (BandKernelIsa::avx512) != nullptr,
           "the SSE2, AVX2 and AVX-512 variants are built");
    check (best != BandKernelIsa::scalar && isBandKernelSupported (best), "a vector variant is chosen");

    if (argc > 1)
        check (std::strcmp (getBandKernelName (best), argv[1]) == 0, "the widest variant the processor has is chosen", argv[1]);

    // Band counts of several resolutions (and odd remainders), mono and stereo, several block sizes.
    const int bandCounts[] = { 11, 33, 67, 2169 };
    const int blockSizes[] = { 1, 61, 480 };

    for (auto isa : all)
    {
        if (isa == BandKernelIsa::scalar || ! isBandKernelSupported (isa))
            continue;

        bool allSame = true;
        char detail[128] = "";

        for (int bands : bandCounts)
            for (int channels = 1; channels <= 2; ++channels)
                for (int block : blockSizes)
                    // clang-format off
                    if (allSame && ! sameBits (run (getBandKernel (isa), bands, channels, block, 4),
                                               run (getBandKernel (BandKernelIsa::scalar), bands, channels, block, 4)))
                    // clang-format on
                    {
                        allSame = false;
                        std::snprintf (detail, sizeof (detail), "differs at %d bands, %d channels, blocks of %d", bands, channels, block);
                    }

        char what[96];
        std::snprintf (what, sizeof (what), "%s gives the plain loop's bits", getBandKernelName (isa));
        check (allSame, what, detail);
    }

    std::printf ("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
