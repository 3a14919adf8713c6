// How long the audio thread waits for the engine lock while another thread switches the
// resolution between 1/3 and 1/192 octave back to back and a third copies the levels of 2169
// bands every 5 ms, as the display does. The audio thread runs stereo 64-sample blocks at the
// pace of the sample rate. Before each block it takes the engine lock through a call that does
// nothing else under it, so that call's duration is the time the lock kept it waiting; the
// duration of process() itself, which also includes the analysis, is reported beside it.
// Figures in µs; the wait is to stay under 10 % of a 64-sample block at 48 kHz (133 µs). The
// waits above that are counted, and so are those during which the audio thread itself was
// switched out by the scheduler (it runs at normal priority here, on a shared machine).
// The averaging-time cases run the same audio while another thread moves the averaging time,
// which resizes the bank's history: process() times with and without those changes side by side.

#include "engine/EQOptimizedProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

#include <sys/resource.h>

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int blockSize = 64;
constexpr int coarseResolution = 1; // 1/3 octave, 33 bands
constexpr int fineResolution = 7;   // 1/192 octave, 2169 bands
constexpr auto levelCopyInterval = std::chrono::milliseconds (5);

constexpr double waitLimitUs = 0.1 * blockSize / 48000.0 * 1.0e6;

/** How often the scheduler has switched the calling thread out so far. */
long contextSwitches()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

double microseconds (Clock::duration d)
{
    return std::chrono::duration<double, std::micro> (d).count();
}

/** Largest value and 99.9th percentile (nearest rank) of a set of durations, in µs. */
std::pair<double, double> longestAndP999 (std::vector<double> values)
{
    if (values.empty())
        return { 0.0, 0.0 };

    std::sort (values.begin(), values.end());
    const auto rank = (size_t) std::ceil (0.999 * (double) values.size());
    return { values.back(), values[std::max<size_t> (rank, 1) - 1] };
}

/** Stereo noise fed to an engine in 64-sample blocks at the pace of the sample rate. */
struct PacedAudio
{
    std::vector<float> left = noise (1), right = noise (2);
    const float* pointers[2] = { left.data(), right.data() };
    std::vector<double> waits, processTimes; // µs per block
    int waitsOverLimit = 0, overLimitSwitchedOut = 0;

    static std::vector<float> noise (unsigned seed)
    {
        std::vector<float> samples (blockSize);
        std::mt19937 rng (seed + 6);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (auto& s : samples) s = dist (rng);
        return samples;
    }

    /** Runs numBlocks blocks. Before each, the engine lock is taken through a call that does
        nothing else under it: that call's duration is the wait for the engine lock. */
    void run (EQOptimizedProcessor& engine, size_t numBlocks, double sampleRate)
    {
        const auto blockPeriod = std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (blockSize / sampleRate));
        waits.clear();
        processTimes.clear();
        waits.reserve (numBlocks);
        processTimes.reserve (numBlocks);
        auto next = Clock::now();

        for (size_t b = 0; b < numBlocks; ++b)
        {
            const auto switchesBefore = contextSwitches();
            const auto start = Clock::now();
            benchmark::DoNotOptimize (engine.getLevelOffset());
            const auto locked = Clock::now();
            const auto switchedOut = contextSwitches() != switchesBefore;
            engine.process (pointers, blockSize, 2);
            const auto done = Clock::now();

            if (microseconds (locked - start) > waitLimitUs)
            {
                ++waitsOverLimit;
                overLimitSwitchedOut += switchedOut ? 1 : 0;
            }

            waits.push_back (microseconds (locked - start));
            processTimes.push_back (microseconds (done - locked));

            next = std::max (next + blockPeriod, done);
            std::this_thread::sleep_until (next);
        }
    }

    void report (benchmark::State& state) const
    {
        const auto [longestWait, p999Wait] = longestAndP999 (waits);
        const auto [longestProcess, p999Process] = longestAndP999 (processTimes);
        state.counters["wait_max_us"] = longestWait;
        state.counters["wait_p999_us"] = p999Wait;
        state.counters["process_max_us"] = longestProcess;
        state.counters["process_p999_us"] = p999Process;
        state.counters["blocks"] = (double) waits.size();
        state.counters["over_limit"] = waitsOverLimit;
        state.counters["over_limit_switched_out"] = overLimitSwitchedOut;
    }
};

std::unique_ptr<EQOptimizedProcessor> makeEngine (double sampleRate, PacedAudio& audio)
{
    BandPlan initialPlan;
    initialPlan.resolution = fineResolution;
    auto engine = std::make_unique<EQOptimizedProcessor> ([] { return 50.0f; }, initialPlan, 2);
    engine->prepare (sampleRate, blockSize);
    engine->process (audio.pointers, blockSize, 2);
    return engine;
}

/** The paced audio against an engine at 1/192 octave, while another thread calls
    `change (engine, i)` for i = 0, 1, 2 ... (pausing `pauseMs` after each; no such thread when
    change is null) and a third copies the levels every 5 ms, as the display does. The number of
    calls is reported as `counterName`. */
void engineUnderChanges (benchmark::State& state, double sampleRate, void (*change) (EQOptimizedProcessor&, int),
                         int pauseMs, const char* counterName)
{
    PacedAudio audio;
    int calls = 0;

    for (auto _ : state)
    {
        const auto engine = makeEngine (sampleRate, audio);
        std::atomic<bool> stop { false };
        std::atomic<int> count { 0 };

        std::thread changer ([&] {
            for (int i = 0; change != nullptr && ! stop.load(); ++i)
            {
                change (*engine, i);
                count.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::milliseconds (pauseMs));
            }
        });

        std::thread display ([&] {
            std::vector<float> levels ((size_t) resolutions[fineResolution].bankSize), changes (levels.size());
            auto next = Clock::now();

            while (! stop.load())
            {
                engine->getLevels (levels, changes);
                benchmark::DoNotOptimize (levels.data());
                next += levelCopyInterval;
                std::this_thread::sleep_until (next);
            }
        });

        audio.run (*engine, (size_t) state.range (0), sampleRate);
        stop = true;
        changer.join();
        display.join();
        calls += count.load();
    }

    audio.report (state);
    state.counters[counterName] = calls;
}

/** Resolution switches between 1/3 and 1/192 octave back to back: each rebuilds the plan and bank. */
void switchResolution (EQOptimizedProcessor& engine, int i)
{
    engine.setResolution (i % 2 == 0 ? coarseResolution : fineResolution);
}

/** The averaging time moved between 10 and 500 ms, as a dragged slider does: each resizes the
    bank's history, which process() must not wait for. */
void moveAveragingTime (EQOptimizedProcessor& engine, int i)
{
    engine.setAveragingTime (i % 2 == 0 ? 10.0f : 500.0f);
}
} // namespace

// About 10 s of audio at 48 kHz and 5 s at 192 kHz.
BENCHMARK_CAPTURE (engineUnderChanges, resolution_48kHz, 48000.0, switchResolution, 0, "rebuilds")->Arg (7500)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (engineUnderChanges, resolution_192kHz, 192000.0, switchResolution, 0, "rebuilds")->Arg (15000)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (engineUnderChanges, averaging_time_none_48kHz, 48000.0, nullptr, 0, "changes")->Arg (7500)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);
BENCHMARK_CAPTURE (engineUnderChanges, averaging_time_every_5ms_48kHz, 48000.0, moveAveragingTime, 5, "changes")->Arg (7500)->Iterations (1)->UseRealTime()->Unit (benchmark::kSecond);

BENCHMARK_MAIN();
