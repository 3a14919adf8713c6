// Speed of the filter bank, every figure measured side by side in one run on 512-sample blocks:
// every bank size on stereo and mono input, each kernel variant and the plain per-sample sweep
// over all bands, the cost at 96 and 192 kHz, the time a resolution change takes, the
// engine's whole process path against the bank alone, and the engine in each channel mode
// against L+R. The class 1 bank against the standard one at every resolution (48 kHz stereo) and
// at 384 and 768 kHz. Separately, 1/192 octave in 32-sample blocks at 48, 384 and 768 kHz, where most
// bands run in double precision. Each benchmark runs five times; the
// summary at the end gives the median with the minimum and maximum.

#include "engine/Class1FilterBank.h"
#include "engine/EQOptimizedProcessor.h"
#include "engine/WideIIRFilterEigen.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>

namespace
{
constexpr double defaultRate = 48000.0;
constexpr int blockSize = 512;
constexpr int shortBlockSize = 32;
constexpr int repetitions = 5;
constexpr int largestBank = resolutions[numResolutions - 1].bankSize;

/** Single-precision operations per band and sample in the band-pass form the plan's
    coefficients allow (b1 = 0, b2 = -b0): per channel three multiplications and three
    additions, for stereo one addition of the two channels, then the squared accumulation. */
double operationsPerBandSample (int channels)
{
    return channels == 2 ? 2 * 6 + 1 + 2 : 6 + 2;
}

/** Double-precision operations per band and sample, once on the channel average: three
    multiplications, three additions and the squared accumulation. Each fills two
    single-precision lanes. */
constexpr double preciseOperationsPerBandSample = 6 + 2;

/** Bands of the largest bank at a rate that run in double precision. */
int preciseBands (double rate)
{
    BandPlan plan;
    plan.resolution = numResolutions - 1;
    plan.build (rate);
    return (int) std::count_if (plan.bands.begin(), plan.bands.end(), [] (const Band& b) { return b.doublePrecision; });
}

/** Single-precision lane operations per sample of the largest bank at 48 kHz. */
double laneOperationsPerSample (int channels)
{
    const auto precise = preciseBands (defaultRate);
    return operationsPerBandSample (channels) * (largestBank - precise) + 2.0 * preciseOperationsPerBandSample * precise;
}

int resolutionFor (int numBands)
{
    for (int r = 0; r < numResolutions; ++r)
        if (resolutions[r].bankSize == numBands)
            return r;
    return 0;
}

std::unique_ptr<WideIIRFilter> preparedBank (int numBands, double rate, float averagingMs = 50.0f)
{
    BandPlan plan;
    plan.resolution = resolutionFor (numBands);
    plan.build (rate);
    return makeFilterBank (plan, averagingMs);
}

struct Noise
{
    std::vector<float> left, right;
    const float* pointers[2];

    explicit Noise (int samples) : left ((size_t) samples), right ((size_t) samples)
    {
        std::mt19937 rng (99);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (auto& s : left) s = dist (rng);
        for (auto& s : right) s = dist (rng);
        pointers[0] = left.data();
        pointers[1] = right.data();
    }
};

void setCounters (benchmark::State& state, int numBands, double rate, int block = blockSize)
{
    const auto samples = (double) state.iterations() * block;
    state.counters["band_samples_per_s"] = benchmark::Counter (samples * numBands, benchmark::Counter::kIsRate);
    state.counters["realtime_factor"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate);
}

enum class Mode
{
    widest,    ///< the kernel the bank picks for this processor
    reference, ///< the plain per-sample sweep
    scalar,
    sse2,
    avx2,
    avx512
};

void bankProcess (benchmark::State& state, int numBands, int channels, double rate, Mode mode, int block)
{
    auto bank = preparedBank (numBands, rate);
    Noise input (block);

    if (mode == Mode::reference)
        bank->setReferenceLoop (true);
    else if (mode != Mode::widest)
    {
        const auto isa = (BandKernelIsa) ((int) mode - (int) Mode::scalar);

        if (! isBandKernelSupported (isa))
        {
            state.SkipWithError ("not supported by this processor");
            return;
        }

        bank->setKernel (isa);
    }

    for (auto _ : state)
        bank->process (input.pointers, block, channels);

    setCounters (state, numBands, rate, block);
}

/** The class 1 bank on stereo noise, as the engine runs it. */
void class1Process (benchmark::State& state, int numBands, double rate)
{
    BandPlan plan;
    plan.resolution = resolutionFor (numBands);
    plan.build (rate);
    auto bank = makeClass1FilterBank (plan, 50.0f);
    Noise input (blockSize);

    for (auto _ : state)
        bank->process (input.pointers, blockSize, 2);

    setCounters (state, numBands, rate);
}

void engineProcess (benchmark::State& state)
{
    // The engine path with the longest averaging time (K = 50 intervals).
    BandPlan plan;
    plan.resolution = 7;
    EQOptimizedProcessor engine ([] { return 500.0f; }, plan, 2);
    engine.prepare (defaultRate, blockSize);
    Noise input (blockSize);

    for (auto _ : state)
        engine.process (input.pointers, blockSize, 2);

    setCounters (state, largestBank, defaultRate);
}

/** The engine at 1/192 octave on stereo input in one channel mode (K = 5). */
void engineChannelMode (benchmark::State& state, ChannelMode mode)
{
    BandPlan plan;
    plan.resolution = 7;
    EQOptimizedProcessor engine ([] { return 50.0f; }, plan, 2);
    engine.prepare (defaultRate, blockSize);
    engine.setChannelMode (mode);
    Noise input (blockSize);

    for (auto _ : state)
        engine.process (input.pointers, blockSize, 2);

    setCounters (state, largestBank, defaultRate);
}

/** The channel modes measured (right costs what left does). */
constexpr ChannelMode measuredChannelModes[] = { ChannelMode::sum, ChannelMode::left, ChannelMode::mid, ChannelMode::side };

/** "engine_channel/" and the mode's short name: "engine_channel/L+R". */
std::string channelBenchmarkName (ChannelMode mode)
{
    return std::string ("engine_channel/") + channelModes[(int) mode].shortName;
}

void bankAloneK50 (benchmark::State& state)
{
    auto bank = preparedBank (largestBank, defaultRate, 500.0f);
    Noise input (blockSize);

    for (auto _ : state)
        bank->process (input.pointers, blockSize, 2);

    setCounters (state, largestBank, defaultRate);
}

/** A resolution change to 1/192 octave: the engine builds the plan, the bank and its
    coefficients, as it does when the user picks a resolution. */
void resolutionChange (benchmark::State& state)
{
    BandPlan plan;
    plan.resolution = 7;
    EQOptimizedProcessor engine ([] { return 50.0f; }, plan, 2);
    engine.prepare (defaultRate, blockSize);

    for (auto _ : state)
        engine.setResolution (7);
}

/** The per-block check that lets the bank recover from non-finite input, over as many single-
    and double-precision sums as the largest bank can hold. */
void finiteCheck (benchmark::State& state)
{
    Eigen::Array<float, largestBank, 1> sums = Eigen::Array<float, largestBank, 1>::Constant (0.5f);
    Eigen::Array<double, largestBank, 1> preciseSums = Eigen::Array<double, largestBank, 1>::Constant (0.5);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (sums.data());
        benchmark::DoNotOptimize (preciseSums.data());
        benchmark::DoNotOptimize (allValuesFinite (sums) && allValuesFinite (preciseSums));
    }
}

/** Real time per iteration over the repetitions of one benchmark, in seconds. */
struct Spread
{
    double median = 0.0, min = 0.0, max = 0.0;

    bool valid() const noexcept { return median > 0.0; }
};

/** Collects the median, minimum and maximum real time per iteration by benchmark name. */
class CollectingReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, Spread> spreads;

    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            if (run.run_type != Run::RT_Aggregate || run.error_occurred)
                continue;

            const auto name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            const auto seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier (run.time_unit);
            auto& spread = spreads[name];

            if (run.aggregate_name == "median") spread.median = seconds;
            else if (run.aggregate_name == "min") spread.min = seconds;
            else if (run.aggregate_name == "max") spread.max = seconds;
        }

        ConsoleReporter::ReportRuns (runs);
    }

    Spread get (const std::string& name) const
    {
        const auto it = spreads.find (name);
        return it == spreads.end() ? Spread {} : it->second;
    }
};

/** The core's effective clock while busy: a chain of dependent one-cycle additions. */
double measureClockHz()
{
#if defined(__x86_64__)
    constexpr std::uint64_t iterations = 200000000;
    std::uint64_t counter = iterations, sink = 0;
    const auto start = std::chrono::steady_clock::now();
    asm volatile("1:\n\t"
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
    // clang-format off
    const double lanes = isa == BandKernelIsa::avx512 ? 16.0 : isa == BandKernelIsa::avx2 ? 8.0 : isa == BandKernelIsa::sse2 ? 4.0 : 1.0;
    // clang-format on

#if defined(__x86_64__) && defined(__GNUC__)
    if (__builtin_cpu_is ("amd"))
        return 4.0 * std::min (lanes, cpuFamily() >= 0x1A ? 16.0 : 8.0);
#endif

    return 2.0 * lanes;
}

std::string bankName (const char* prefix, int numBands, int channels, double rate = defaultRate, int block = blockSize)
{
    return std::string (prefix) + (channels == 2 ? "_stereo" : "_mono") + (rate != defaultRate ? "_" + std::to_string ((int) (rate / 1000)) + "k" : "")
           + (block != blockSize ? "_block" + std::to_string (block) : "") + "/" + std::to_string (numBands);
}

std::string kernelName (BandKernelIsa isa, int channels)
{
    return bankName ((std::string ("kernel_") + getBandKernelName (isa)).c_str(), largestBank, channels);
}

/** A kernel variant at 768 kHz, stereo, in short blocks. */
std::string shortBlockKernelName (BandKernelIsa isa)
{
    return bankName ((std::string ("kernel_") + getBandKernelName (isa)).c_str(), largestBank, 2, 768000.0, shortBlockSize);
}

benchmark::internal::Benchmark* withRepetitions (benchmark::internal::Benchmark* b)
{
    return b->Repetitions (repetitions)
        ->DisplayAggregatesOnly (true)
        ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); })
        ->ComputeStatistics ("max", [] (const std::vector<double>& v) { return *std::max_element (v.begin(), v.end()); });
}

void registerBank (const std::string& name, int numBands, int channels, double rate, Mode mode, int block = blockSize)
{
    withRepetitions (benchmark::RegisterBenchmark (name.c_str(), bankProcess, numBands, channels, rate, mode, block))
        ->Unit (benchmark::kMicrosecond);
}

/** "median x (min - max x)" real time for a block that covers `blockSeconds` of audio. */
std::string realTimeFactor (const Spread& s, double blockSeconds)
{
    if (! s.valid())
        return "-";

    char text[64];
    std::snprintf (text, sizeof (text), "%.1f x (%.1f - %.1f)", blockSeconds / s.median, blockSeconds / s.max, blockSeconds / s.min);
    return text;
}
} // namespace

int main (int argc, char** argv)
{
    const BandKernelIsa isas[] = { BandKernelIsa::scalar, BandKernelIsa::sse2, BandKernelIsa::avx2, BandKernelIsa::avx512 };
    const double higherRates[] = { 96000.0, 192000.0 };
    const double shortBlockRates[] = { defaultRate, 384000.0, 768000.0 };

    for (const auto& resolution : resolutions)
        for (int channels : { 2, 1 })
            registerBank (bankName ("bank", resolution.bankSize, channels), resolution.bankSize, channels, defaultRate, Mode::widest);

    for (int channels : { 2, 1 })
        for (auto isa : isas)
            registerBank (kernelName (isa, channels), largestBank, channels, defaultRate, (Mode) ((int) Mode::scalar + (int) isa));

    registerBank (bankName ("reference", largestBank, 2), largestBank, 2, defaultRate, Mode::reference);

    for (double rate : higherRates)
        registerBank (bankName ("bank", largestBank, 2, rate), largestBank, 2, rate, Mode::widest);

    for (double rate : shortBlockRates)
        for (int channels : { 2, 1 })
            registerBank (bankName ("bank", largestBank, channels, rate, shortBlockSize), largestBank, channels, rate, Mode::widest, shortBlockSize);

    for (auto isa : isas)
        registerBank (shortBlockKernelName (isa), largestBank, 2, shortBlockRates[2], (Mode) ((int) Mode::scalar + (int) isa), shortBlockSize);

    const double class1Rates[] = { defaultRate, 384000.0, 768000.0 };

    for (double rate : class1Rates)
        for (const auto& resolution : resolutions)
            if (rate == defaultRate || resolution.bankSize >= resolutions[5].bankSize)
                withRepetitions (benchmark::RegisterBenchmark (bankName ("class1", resolution.bankSize, 2, rate).c_str(), class1Process,
                                                               resolution.bankSize, rate))
                    ->Unit (benchmark::kMicrosecond);

    for (double rate : { 384000.0, 768000.0 })
        for (const auto& resolution : resolutions)
            if (resolution.bankSize >= resolutions[5].bankSize)
                registerBank (bankName ("bank", resolution.bankSize, 2, rate), resolution.bankSize, 2, rate, Mode::widest);

    withRepetitions (benchmark::RegisterBenchmark ("resolution_change/2169", resolutionChange))->Unit (benchmark::kMillisecond);
    withRepetitions (benchmark::RegisterBenchmark ("finite_check/2169", finiteCheck))->Unit (benchmark::kNanosecond);
    withRepetitions (benchmark::RegisterBenchmark ("engine_k50/2169", engineProcess))->Unit (benchmark::kMicrosecond);
    withRepetitions (benchmark::RegisterBenchmark ("bank_k50/2169", bankAloneK50))->Unit (benchmark::kMicrosecond);

    for (const auto mode : measuredChannelModes)
        withRepetitions (benchmark::RegisterBenchmark (channelBenchmarkName (mode).c_str(), engineChannelMode, mode))
            ->Unit (benchmark::kMicrosecond);

    benchmark::Initialize (&argc, argv);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    const double blockSeconds = blockSize / defaultRate;
    const auto best = getBestBandKernelIsa();
    const double mhz = measureClockHz() * 1e-6;

    std::printf ("\nSummary: 512-sample blocks, median of %d runs (min - max), real-time factor = audio time / processing time\n", repetitions);
    std::printf ("Measured clock of one busy core: %.0f MHz; widest kernel: %s\n", mhz, getBandKernelName (best));

    std::printf ("\nEvery variant, N = %d, 48 kHz\n", largestBank);
    std::printf ("  %-8s %-28s %-28s %-12s %-12s %s\n", "kernel", "stereo", "mono", "Gop/s st.", "peak Gop/s", "of peak");

    for (auto isa : isas)
    {
        const auto stereo = reporter.get (kernelName (isa, 2)), mono = reporter.get (kernelName (isa, 1));

        if (! stereo.valid())
            continue;

        const double ops = laneOperationsPerSample (2) * blockSize / stereo.median;
        const double peak = peakOperationsPerCycle (isa) * mhz * 1e6;
        std::printf ("  %-8s %-28s %-28s %-12.1f %-12.1f %.1f %%\n", getBandKernelName (isa),
                     realTimeFactor (stereo, blockSeconds).c_str(), realTimeFactor (mono, blockSeconds).c_str(),
                     ops * 1e-9, peak * 1e-9, 100.0 * ops / peak);
    }

    if (const auto reference = reporter.get (bankName ("reference", largestBank, 2)); reference.valid())
        std::printf ("  %-8s %s\n", "plain", realTimeFactor (reference, blockSeconds).c_str());

    std::printf ("  (operations counted in the band-pass form: %.0f per stereo and %.0f per mono band-sample in single\n"
                 "   precision, %.0f per band-sample in double precision counted twice, for the %d bands in double precision)\n",
                 operationsPerBandSample (2), operationsPerBandSample (1), preciseOperationsPerBandSample, preciseBands (defaultRate));

    std::printf ("\nEvery resolution, widest kernel, 48 kHz\n");
    std::printf ("  %-6s %-28s %-10s %-28s %s\n", "bands", "stereo", "ns/frame", "mono", "ns/frame");

    for (const auto& resolution : resolutions)
    {
        const int n = resolution.bankSize;
        const auto stereo = reporter.get (bankName ("bank", n, 2)), mono = reporter.get (bankName ("bank", n, 1));
        std::printf ("  %-6d %-28s %-10.2f %-28s %.2f\n", n, realTimeFactor (stereo, blockSeconds).c_str(), stereo.median * 1e9 / blockSize,
                     realTimeFactor (mono, blockSeconds).c_str(), mono.median * 1e9 / blockSize);
    }

    std::printf ("\nClass 1 bank against the standard one, stereo, 512-sample blocks: real-time factor and standard time / class 1 time\n");
    std::printf ("  %-8s %-6s %-28s %-28s %s\n", "rate", "bands", "standard", "class 1", "class 1 cheaper by");

    for (double rate : class1Rates)
    {
        for (const auto& resolution : resolutions)
        {
            const int n = resolution.bankSize;
            const auto standard = reporter.get (bankName ("bank", n, 2, rate)), class1 = reporter.get (bankName ("class1", n, 2, rate));

            if (! class1.valid())
                continue;

            std::printf ("  %3.0f kHz  %-6d %-28s %-28s %.2f x\n", rate / 1000.0, n, realTimeFactor (standard, blockSize / rate).c_str(),
                         realTimeFactor (class1, blockSize / rate).c_str(), standard.valid() ? standard.median / class1.median : 0.0);
        }
    }

    std::printf ("\nHigher sample rates, N = %d, stereo, widest kernel (the plan keeps its band count, the bank runs at the true rate)\n", largestBank);

    for (double rate : higherRates)
        std::printf ("  %3.0f kHz: %s\n", rate / 1000.0, realTimeFactor (reporter.get (bankName ("bank", largestBank, 2, rate)), blockSize / rate).c_str());

    std::printf ("\n%d-sample blocks, N = %d, widest kernel: bands in double precision (of %d) and real-time factor\n", shortBlockSize, largestBank, largestBank);

    for (double rate : shortBlockRates)
    {
        std::printf ("  %3.0f kHz: %4d   stereo %-28s mono %s\n", rate / 1000.0, preciseBands (rate),
                     realTimeFactor (reporter.get (bankName ("bank", largestBank, 2, rate, shortBlockSize)), shortBlockSize / rate).c_str(),
                     realTimeFactor (reporter.get (bankName ("bank", largestBank, 1, rate, shortBlockSize)), shortBlockSize / rate).c_str());
    }

    std::printf ("  768 kHz, stereo, each variant:");

    for (auto isa : isas)
        std::printf ("  %s %s", getBandKernelName (isa), realTimeFactor (reporter.get (shortBlockKernelName (isa)), shortBlockSize / shortBlockRates[2]).c_str());

    std::printf ("\n");

    if (const auto change = reporter.get ("resolution_change/2169"); change.valid())
        std::printf ("\nResolution change to %d bands (plan, bank, coefficients): %.2f ms (%.2f - %.2f)\n", largestBank, change.median * 1e3, change.min * 1e3, change.max * 1e3);

    const auto bank = reporter.get (bankName ("bank", largestBank, 2));

    if (const auto check = reporter.get ("finite_check/2169"); check.valid() && bank.valid())
        std::printf ("Non-finite input check per block: %.0f ns (%.2f %% of the bank's block)\n", check.median * 1e9, 100.0 * check.median / bank.median);

    if (const auto engine = reporter.get ("engine_k50/2169"), alone = reporter.get ("bank_k50/2169"); engine.valid() && alone.valid() && bank.valid())
    {
        std::printf ("Engine process (K = 50) / bank alone (K = 50): %.3f\n", engine.median / alone.median);
        std::printf ("Engine process (K = 50) / bank alone (K = 5):  %.3f\n", engine.median / bank.median);
    }

    if (const auto sum = reporter.get (channelBenchmarkName (ChannelMode::sum)); sum.valid())
    {
        std::printf ("\nEngine in each channel mode, N = %d, stereo input, time / L+R time:", largestBank);

        for (const auto mode : measuredChannelModes)
            if (const auto m = reporter.get (channelBenchmarkName (mode)); m.valid())
                std::printf ("  %s %.3f", channelModes[(int) mode].shortName, m.median / sum.median);

        std::printf ("\n");
    }

    benchmark::Shutdown();
    return 0;
}
