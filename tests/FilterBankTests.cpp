#include "engine/HistoryRing.h"
#include "engine/WideIIRFilterEigen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
constexpr double twoPi = 6.283185307179586;

BandPlan planFor (int resolution, double rate)
{
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (rate);
    return plan;
}

std::vector<float> sine (double frequency, double rate, int samples, double amplitude = 1.0)
{
    std::vector<float> out ((size_t) samples);
    for (int i = 0; i < samples; ++i)
        out[(size_t) i] = (float) (amplitude * std::sin (twoPi * frequency * i / rate));
    return out;
}

/** Feeds a mono signal in blocks; returns the levels after every block. */
struct Feed
{
    WideIIRFilter& bank;
    int numBands;

    std::vector<std::pair<std::vector<float>, std::vector<float>>> run (const std::vector<float>& signal, int blockSize, int channels = 1)
    {
        std::vector<std::pair<std::vector<float>, std::vector<float>>> history;

        for (size_t start = 0; start + (size_t) blockSize <= signal.size(); start += (size_t) blockSize)
        {
            std::vector<const float*> pointers ((size_t) channels, signal.data() + start);
            bank.process (pointers.data(), blockSize, channels);
            std::vector<float> levels ((size_t) numBands), changes ((size_t) numBands);
            bank.getLevels (levels, changes);
            history.emplace_back (levels, changes);
        }

        return history;
    }
};

/** Independent reference: one double-precision biquad per band, channel average, interval RMS. */
std::vector<double> referenceIntervalRms (const BandPlan& plan, const std::vector<std::vector<float>>& channels, int firstSample, int numSamples)
{
    std::vector<double> result;

    for (const auto& band : plan.bands)
    {
        const auto* c = band.coefficients.coefficients;
        std::vector<double> mixed (channels[0].size(), 0.0);

        for (const auto& input : channels)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

            for (size_t i = 0; i < input.size(); ++i)
            {
                const double x = input[i];
                const double y = c[0] * x + c[1] * x1 + c[2] * x2 - c[3] * y1 - c[4] * y2;
                // clang-format off
                x2 = x1; x1 = x; y2 = y1; y1 = y;
                // clang-format on
                mixed[i] += y / (double) channels.size();
            }
        }

        double sum = 0;
        for (int i = firstSample; i < firstSample + numSamples; ++i)
            sum += mixed[(size_t) i] * mixed[(size_t) i];

        result.push_back (std::sqrt (sum / numSamples));
    }

    return result;
}
} // namespace

TEST (FilterBank, FactoryPicksTheBankByResolution)
{
    for (int res = 0; res < 8; ++res)
    {
        const auto plan = planFor (res, 48000.0);
        auto bank = makeFilterBank (plan, 50.0f);
        ASSERT_NE (bank, nullptr);
        EXPECT_EQ (bank->getCapacity(), resolutions[res].bankSize);
        EXPECT_EQ (bank->getCapacity(), (int) plan.bands.size()) << "the table's size is the plan's count";
    }

    for (int res : { -1, 8, 100 })
    {
        BandPlan plan;
        plan.resolution = res;
        EXPECT_EQ (makeFilterBank (plan, 50.0f), nullptr) << res;
    }
}

TEST (FilterBank, MatchesAnIndependentDoublePrecisionReference)
{
    // Stereo noise, 10 ms averaging so the levels are the last interval's RMS.
    for (int res : { 1, 3 })
    {
        const double rate = 48000.0;
        const auto plan = planFor (res, rate);
        auto bank = makeFilterBank (plan, 10.0f);

        std::mt19937 rng (42);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<std::vector<float>> channels (2, std::vector<float> (4800));
        for (auto& ch : channels)
            for (auto& s : ch) s = dist (rng);

        // Ten blocks of 480 samples: every block ends an interval.
        for (int start = 0; start < 4800; start += 480)
        {
            const float* pointers[] = { channels[0].data() + start, channels[1].data() + start };
            bank->process (pointers, 480, 2);
        }

        std::vector<float> levels (plan.bands.size()), changes (plan.bands.size());
        bank->getLevels (levels, changes);
        const auto expected = referenceIntervalRms (plan, channels, 4320, 480);

        for (size_t i = 0; i < levels.size(); ++i)
            // Single-precision state on high-Q bands near DC drifts by up to a few parts in 1000.
            EXPECT_NEAR (levels[i], expected[i], 3e-3 * expected[i] + 1e-7) << "resolution " << res << " band " << i;
    }
}

TEST (FilterBank, SineAtABandCentreReadsItsRms)
{
    const double rate = 44100.0;
    const auto plan = planFor (0, rate);
    auto bank = makeFilterBank (plan, 50.0f);
    Feed feed { *bank, 11 };
    const auto history = feed.run (sine (880.0, rate, 44100), 441);
    const auto& levels = history.back().first;

    EXPECT_NEAR (levels[6], 0.70710678f, 0.005f);
    EXPECT_LT (levels[5], 0.5f * levels[6]);
    EXPECT_LT (levels[7], 0.5f * levels[6]);
    EXPECT_NEAR (history.back().second[6], 0.0f, 1e-3f);
}

TEST (FilterBank, TwoIdenticalChannelsEqualOne)
{
    const auto plan = planFor (2, 48000.0);
    auto mono = makeFilterBank (plan, 50.0f);
    auto stereo = makeFilterBank (plan, 50.0f);
    const auto signal = sine (1234.0, 48000.0, 9600, 0.3);

    const auto a = Feed { *mono, 67 }.run (signal, 256, 1);
    const auto b = Feed { *stereo, 67 }.run (signal, 256, 2);
    EXPECT_EQ (a.back().first, b.back().first);
    EXPECT_EQ (a.back().second, b.back().second);
}

TEST (FilterBank, FirstIntervalsAreAveragedWithZeros)
{
    // K = 5: the level climbs 1/5, 2/5, ... of its final value over the first five intervals.
    const auto plan = planFor (0, 44100.0);
    auto bank = makeFilterBank (plan, 50.0f);
    const auto history = Feed { *bank, 11 }.run (sine (880.0, 44100.0, 441 * 8), 441);
    const float final = history[7].first[6];

    for (int k = 0; k < 5; ++k)
        EXPECT_NEAR (history[(size_t) k].first[6] / final, (k + 1) / 5.0f, 0.02f) << "interval " << k + 1;

    EXPECT_NEAR (history[5].first[6], final, 0.003f * final);
}

TEST (FilterBank, IntervalsEndOnlyAtBlockBoundaries)
{
    // 64-sample blocks at 44.1 kHz: 448 samples, every seventh block, reach the 10 ms interval.
    const auto plan = planFor (0, 44100.0);
    auto bank = makeFilterBank (plan, 10.0f);
    const auto history = Feed { *bank, 11 }.run (sine (880.0, 44100.0, 64 * 21), 64);

    for (size_t block = 0; block < history.size(); ++block)
    {
        const bool intervalEnded = (block + 1) % 7 == 0;
        const bool previousEnded = block > 0 && history[block].first != history[block - 1].first;
        EXPECT_EQ (block == 0 ? history[0].first[6] != 0.0f : previousEnded, intervalEnded) << "block " << block;
    }
}

TEST (FilterBank, AveragingTimeChangesResizeTheHistory)
{
    const auto plan = planFor (0, 44100.0);
    auto bank = makeFilterBank (plan, 50.0f);
    Feed feed { *bank, 11 };
    const auto tone = sine (880.0, 44100.0, 441 * 20);
    const float steady = feed.run (tone, 441).back().first[6];

    // 50 -> 100 ms adds five zero positions: the next interval reads about half, then recovers.
    bank->setAveragingTime (100.0f);
    const auto after = feed.run (std::vector<float> (tone.begin(), tone.begin() + 441 * 12), 441);
    for (size_t k = 0; k < 5; ++k)
        EXPECT_NEAR (after[k].first[6], steady * 0.5f, 0.005f) << k;
    EXPECT_NEAR (after[6].first[6], steady * 0.7f, 0.005f);
    EXPECT_NEAR (after[9].first[6], steady, 0.005f);

    // Below 10 ms there is no smoothing: each interval's RMS and change come through as they are.
    bank->setAveragingTime (5.0f);
    const auto silence = feed.run (std::vector<float> (441 * 3, 0.0f), 441);
    EXPECT_LT (silence[0].first[6], steady * 0.5f);
    EXPECT_LT (silence[0].second[6], -0.3f);
    EXPECT_NEAR (silence[2].first[6], 0.0f, 1e-3f);
}

// The history is resized outside the bank's lock and swapped in while the audio thread keeps
// running: no race (run under ThreadSanitizer too) and no change lost. After the last change and
// two full turns of the history (a change is measured from the previous averaged level), the bank
// reads as one that had the final averaging time all along. (Those turns overwrite every position,
// so a stale copy swapped in would not show here.)
TEST (FilterBank, AveragingTimeChangesWhileProcessingLeaveAConsistentHistory)
{
    const auto plan = planFor (3, 48000.0);
    auto changed = makeFilterBank (plan, 50.0f), steady = makeFilterBank (plan, 100.0f);
    const int numBands = (int) plan.bands.size();
    std::mt19937 rng (3);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    std::vector<float> block (480);

    auto feedBoth = [&] {
        for (auto& s : block)
            s = dist (rng);

        const float* pointers[] = { block.data() };
        changed->process (pointers, (int) block.size(), 1);
        steady->process (pointers, (int) block.size(), 1);
    };

    std::atomic<bool> done { false };
    std::thread slider ([&] {
        for (int i = 0; i < 300; ++i)
            changed->setAveragingTime (i % 3 == 0 ? 10.0f : i % 3 == 1 ? 500.0f : 230.0f);

        changed->setAveragingTime (100.0f);
        done = true;
    });

    int blocks = 0;

    while (! done.load())
    {
        feedBoth();
        ++blocks;
    }

    slider.join();

    for (int i = 0; i < 22; ++i)
        feedBoth();

    std::vector<float> levels ((size_t) numBands), changes ((size_t) numBands), expectedLevels (levels), expectedChanges (changes);
    changed->getLevels (levels, changes);
    steady->getLevels (expectedLevels, expectedChanges);

    for (int k = 0; k < numBands; ++k)
    {
        ASSERT_GT (expectedLevels[(size_t) k], 0.0f);
        EXPECT_NEAR (levels[(size_t) k], expectedLevels[(size_t) k], 1e-6f * expectedLevels[(size_t) k]) << "band " << k << " after " << blocks << " blocks";
        EXPECT_NEAR (changes[(size_t) k], expectedChanges[(size_t) k], 1e-6f * expectedLevels[(size_t) k]) << "band " << k;
    }
}

TEST (FilterBank, AStoppingSignalGivesNegativeChangesThenZeros)
{
    const auto plan = planFor (0, 44100.0);
    auto bank = makeFilterBank (plan, 50.0f);
    Feed feed { *bank, 11 };
    feed.run (sine (880.0, 44100.0, 441 * 10), 441);
    const auto stopped = feed.run (std::vector<float> (441 * 12, 0.0f), 441);

    EXPECT_LT (stopped[0].second[6], 0.0f);
    EXPECT_GT (stopped[2].first[6], 0.1f) << "the level falls over K intervals";

    for (size_t k = 1; k < 5; ++k)
        EXPECT_LT (stopped[k].first[6], stopped[k - 1].first[6]);

    EXPECT_NEAR (stopped.back().first[6], 0.0f, 1e-6f);
    EXPECT_NEAR (stopped.back().second[6], 0.0f, 1e-6f);
}

TEST (FilterBank, IdleCasesChangeNothing)
{
    const auto plan = planFor (0, 44100.0);
    const auto tone = sine (880.0, 44100.0, 4410);
    const float* pointers[] = { tone.data() };
    std::vector<float> levels (11, -1.0f), changes (11, -1.0f);

    // Never given coefficients (a plan with no bands): nothing is measured.
    BandPlan noBands;
    auto idle = makeFilterBank (noBands, 10.0f);
    idle->process (pointers, 4410, 1);
    idle->getLevels (levels, changes);
    EXPECT_EQ (levels, std::vector<float> (11, 0.0f));

    // Zero-sample blocks never end an interval; suspend stops measuring.
    auto bank = makeFilterBank (plan, 10.0f);
    bank->process (pointers, 400, 1);
    bank->process (pointers, 0, 1);
    bank->getLevels (levels, changes);
    EXPECT_EQ (levels, std::vector<float> (11, 0.0f));
    bank->suspend();
    bank->process (pointers, 441, 1);
    bank->getLevels (levels, changes);
    EXPECT_EQ (levels, std::vector<float> (11, 0.0f));
}

TEST (FilterBank, LevelVectorsOfTheBankOrPlanSizeOnly)
{
    // At 32 kHz resolution 1 has 31 bands in a 33-band bank: both sizes are served.
    const auto plan = planFor (1, 32000.0);
    ASSERT_EQ (plan.bands.size(), 31u);
    auto bank = makeFilterBank (plan, 10.0f);
    const auto tone = sine (440.0, 32000.0, 3200);
    const float* pointers[] = { tone.data() };
    bank->process (pointers, 3200, 1);

    for (size_t size : { 31u, 33u })
    {
        std::vector<float> levels (size), changes (size);
        bank->getLevels (levels, changes);
        EXPECT_NEAR (levels[15], 0.707f, 0.05f) << size;
    }

    for (auto sizes : { std::pair<size_t, size_t> { 29, 29 }, { 0, 0 }, { 33, 31 }, { 34, 34 } })
    {
        std::vector<float> levels (sizes.first, -1.0f), changes (sizes.second, -1.0f);
        bank->getLevels (levels, changes);
        EXPECT_EQ (levels, std::vector<float> (sizes.first, -1.0f));
        EXPECT_EQ (changes, std::vector<float> (sizes.second, -1.0f));
    }
}

TEST (FilterBank, RecoversFromNonFiniteInput)
{
    const double rate = 48000.0;
    const auto plan = planFor (1, rate);
    auto bank = makeFilterBank (plan, 50.0f);
    Feed feed { *bank, 33 };
    const auto tone = sine (440.0, rate, 48000, 0.5);
    const auto before = feed.run (tone, 480).back().first;

    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
    {
        auto poisoned = std::vector<float> (tone.begin(), tone.begin() + 480);
        poisoned[100] = bad;
        const auto during = feed.run (poisoned, 480).back().first;

        for (float v : during)
            EXPECT_TRUE (std::isfinite (v));

        // One averaging window plus settling later, the levels are what they were.
        const auto after = feed.run (std::vector<float> (tone.begin(), tone.begin() + 480 * 100), 480).back().first;

        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_NEAR (after[i], before[i], 0.01f * before[i] + 1e-4f) << "band " << i;
    }
}

TEST (HistoryRing, PushResizeAndAverage)
{
    HistoryRing ring (2);
    Eigen::ArrayXf v (2);

    // Empty ring: values pass unchanged.
    v << 3.0f, 4.0f;
    ring.pushAndAverage (v);
    EXPECT_EQ (v[0], 3.0f);

    ring.resize (5);
    for (int i = 1; i <= 7; ++i)
    {
        v << (float) i, 0.0f;
        ring.pushAndAverage (v);
    }
    // Positions hold 6, 7, 3, 4, 5; the write index is 2.
    EXPECT_FLOAT_EQ (v[0], 5.0f);
    EXPECT_EQ (ring.getWriteIndex(), 2);

    // Shrinking keeps positions 0..2 (6, 7, 3) whatever they held, and wraps the write index.
    ring.resize (3);
    EXPECT_EQ (ring.getWriteIndex(), 2);
    v << 9.0f, 0.0f;
    ring.pushAndAverage (v);
    EXPECT_FLOAT_EQ (v[0], (6.0f + 7.0f + 9.0f) / 3.0f);

    // Growing adds zero positions that count in the mean.
    ring.resize (6);
    v << 0.0f, 0.0f;
    ring.pushAndAverage (v);
    EXPECT_FLOAT_EQ (v[0], (7.0f + 9.0f) / 6.0f);
}
