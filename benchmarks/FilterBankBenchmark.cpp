// Speed of the filter bank: every bank size on stereo blocks at 48 kHz, the vectorised kernels
// against the plain per-sample sweep over all bands, and the engine's whole process path
// against the bank alone. Ratios are measured side by side in one run and printed at the end.

#include "engine/EQOptimizedProcessor.h"
#include "engine/WideIIRFilterEigen.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <random>

namespace
{
constexpr double sampleRate = 48000.0;

/** Single-precision operations per band and sample for stereo: per channel the biquad (6
    multiplications, 3 additions or subtractions) and the scaled accumulation (2), then the
    squared accumulation (2). */
constexpr double operationsPerBandSample = 2 * (9 + 2) + 2;

int resolutionFor (int numBands)
{
    for (int r = 0; r < 8; ++r)
        if (filterBankSizes[r] == numBands)
            return r;
    return 0;
}

std::unique_ptr<WideIIRFilter> preparedBank (int numBands, float averagingMs = 50.0f)
{
    BandPlan plan;
    plan.resolution = resolutionFor (numBands);
    plan.build (sampleRate);
    auto bank = makeFilterBank (plan);
    bank->setAveragingTime (averagingMs);

    for (int i = 0; i < (int) plan.bands.size(); ++i)
        bank->setCoefficients (i, plan.bands[(size_t) i].coefficients);

    return bank;
}

struct StereoNoise
{
    std::vector<float> left, right;
    const float* pointers[2];

    explicit StereoNoise (int samples) : left ((size_t) samples), right ((size_t) samples)
    {
        std::mt19937 rng (99);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (auto& s : left) s = dist (rng);
        for (auto& s : right) s = dist (rng);
        pointers[0] = left.data();
        pointers[1] = right.data();
    }
};

void setCounters (benchmark::State& state, int numBands, int blockSize)
{
    const auto samples = (double) state.iterations() * blockSize;
    state.counters["band_samples_per_s"] = benchmark::Counter (samples * numBands, benchmark::Counter::kIsRate);
    state.counters["realtime_factor"] = benchmark::Counter (samples / sampleRate, benchmark::Counter::kIsRate);
}

// mode: 0 = widest kernel, 1 = plain loop, 2 + isa = a given kernel
void bankProcess (benchmark::State& state, int numBands, int mode)
{
    const int blockSize = (int) state.range (0);
    auto bank = preparedBank (numBands);
    StereoNoise input (blockSize);

    if (mode == 1)
        bank->setReferenceLoop (true);
    else if (mode >= 2)
    {
        const auto isa = (BandKernelIsa) (mode - 2);
        if (! isBandKernelSupported (isa))
        {
            state.SkipWithError ("not supported by this processor");
            return;
        }
        bank->setKernel (isa);
    }

    for (auto _ : state)
        bank->process (input.pointers, blockSize, 2);

    setCounters (state, numBands, blockSize);
}

void engineProcess (benchmark::State& state)
{
    // The engine path with the longest averaging time (K = 50 intervals).
    const int blockSize = (int) state.range (0);
    BandPlan plan;
    plan.resolution = 7;
    EQOptimizedProcessor engine ([] { return 500.0f; }, plan, 2);
    engine.prepare (sampleRate, blockSize);
    StereoNoise input (blockSize);

    for (auto _ : state)
        engine.process (input.pointers, blockSize, 2);

    setCounters (state, 2169, blockSize);
}

void bankAloneK50 (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    auto bank = preparedBank (2169, 500.0f);
    StereoNoise input (blockSize);

    for (auto _ : state)
        bank->process (input.pointers, blockSize, 2);

    setCounters (state, 2169, blockSize);
}

/** The per-block check that lets the bank recover from non-finite input. */
void finiteCheck (benchmark::State& state)
{
    Eigen::Array<float, 2169, 1> sums = Eigen::Array<float, 2169, 1>::Constant (0.5f);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (sums.data());
        benchmark::DoNotOptimize (sums.allFinite());
    }
}

/** Collects real time per iteration by benchmark name, for the summary. */
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> secondsPerIteration;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Aggregate ? run.aggregate_name == "median" : run.repetitions <= 1)
                secondsPerIteration[run.run_name.str()] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);

        ConsoleReporter::ReportRuns (runs);
    }
};

/** The core's effective clock while busy: a chain of dependent one-cycle additions. */
double measureClockHz()
{
   #if defined(__x86_64__)
    constexpr std::uint64_t iterations = 200000000;
    std::uint64_t counter = iterations, sink = 0;
    const auto start = std::chrono::steady_clock::now();
    asm volatile ("1:\n\t"
                  "add $1, %1\n\t"
                  "add $1, %1\n\t"
                  "add $1, %1\n\t"
                  "add $1, %1\n\t"
                  "dec %0\n\t"
                  "jnz 1b"
                  : "+r"(counter), "+r"(sink));
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return 4.0 * (double) iterations / elapsed.count();
   #else
    return 0.0;
   #endif
}

int cpuFamily()
{
    std::ifstream in ("/proc/cpuinfo");
    std::string line;
    while (std::getline (in, line))
        if (line.rfind ("cpu family", 0) == 0)
            return std::stoi (line.substr (line.find (':') + 1));
    return 0;
}

/** Non-fused single-precision operations one core can start per cycle with the kernel's
    instruction set: AMD cores have four arithmetic pipes (two multiply, two add), 512 bits wide
    from family 0x1A on and 256 bits before; Intel cores two, as wide as the instruction set. */
double peakOperationsPerCycle (BandKernelIsa isa)
{
    const double lanes = isa == BandKernelIsa::avx512 ? 16.0 : isa == BandKernelIsa::avx2 ? 8.0 : 4.0;

   #if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_is ("amd"))
        return 4.0 * std::min (lanes, cpuFamily() >= 0x1A ? 16.0 : 8.0);
   #endif

    return 2.0 * lanes;
}
} // namespace

int main (int argc, char** argv)
{
    const int sizes[] = { 11, 33, 67, 135, 271, 543, 1085, 2169 };

    for (int n : sizes)
    {
        benchmark::RegisterBenchmark (("bank/" + std::to_string (n)).c_str(), bankProcess, n, 0)
            ->Arg (64)->Arg (512)->Arg (2048)->Unit (benchmark::kMicrosecond);
        benchmark::RegisterBenchmark (("reference/" + std::to_string (n)).c_str(), bankProcess, n, 1)
            ->Arg (64)->Arg (512)->Arg (2048)->Unit (benchmark::kMicrosecond);
    }

    for (auto isa : { BandKernelIsa::scalar, BandKernelIsa::sse2, BandKernelIsa::avx2, BandKernelIsa::avx512 })
        benchmark::RegisterBenchmark ((std::string ("kernel_") + getBandKernelName (isa) + "/2169").c_str(), bankProcess, 2169, 2 + (int) isa)
            ->Arg (512)->Unit (benchmark::kMicrosecond);

    benchmark::RegisterBenchmark ("finite_check/2169", finiteCheck)->Unit (benchmark::kNanosecond);
    benchmark::RegisterBenchmark ("engine_k50/2169", engineProcess)->Arg (512)->Unit (benchmark::kMicrosecond);
    benchmark::RegisterBenchmark ("bank_k50/2169", bankAloneK50)->Arg (512)->Unit (benchmark::kMicrosecond);

    benchmark::Initialize (&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    auto& t = reporter.secondsPerIteration;
    auto get = [&t] (const std::string& name) { auto it = t.find (name); return it == t.end() ? 0.0 : it->second; };
    const double block = 512.0;
    const double bank = get ("bank/2169/512"), reference = get ("reference/2169/512");

    if (bank > 0.0 && reference > 0.0)
    {
        const double realtime = (block / sampleRate) / bank;
        const double flops = operationsPerBandSample * 2169.0 * block / bank;
        const auto isa = getBestBandKernelIsa();
        const double opsPerCycle = peakOperationsPerCycle (isa);
        const double mhz = measureClockHz() * 1e-6;

        std::printf ("\nSummary (N = 2169, stereo, 48 kHz, 512-sample blocks, kernel %s)\n", getBandKernelName (isa));
        std::printf ("  real-time factor:          %.1f x\n", realtime);
        std::printf ("  speed-up over plain loop:  %.2f x (plain loop %.1f x real time)\n", reference / bank, (block / sampleRate) / reference);
        std::printf ("  operations per band-sample: %.0f\n", operationsPerBandSample);
        std::printf ("  achieved:                  %.2f Gflop/s\n", flops * 1e-9);

        if (mhz > 0.0)
            std::printf ("  peak of one core:          %.1f Gflop/s (%.0f operations per cycle at a measured %.0f MHz), %.1f %% used\n",
                         opsPerCycle * mhz * 1e-3, opsPerCycle, mhz, 100.0 * flops / (opsPerCycle * mhz * 1e6));

        if (const double check = get ("finite_check/2169"); check > 0.0)
            std::printf ("  non-finite input check per block: %.0f ns (%.2f %% of the bank's block)\n", check * 1e9, 100.0 * check / bank);

        if (const double engine = get ("engine_k50/2169/512"), alone = get ("bank_k50/2169/512"); engine > 0.0 && alone > 0.0)
        {
            std::printf ("  engine process (K = 50) / bank alone (K = 50): %.3f\n", engine / alone);
            std::printf ("  engine process (K = 50) / bank alone (K = 5):  %.3f\n", engine / bank);
        }
    }

    benchmark::Shutdown();
    return 0;
}
