#include "engine/HistoryRing.h"
#include "engine/WideIIRFilterEigen.h"
#include "tests/support/PeriodMeanSquares.h"
#include "tests/support/PeriodicNoise.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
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

/** Independent reference: the exact band-pass design of each band (at the Q the plan gives it),
    written from K = tan(pi f / fs) rather than its inverse, as a double-precision direct-form biquad per
    channel; the channel average's RMS over the samples [firstSample, firstSample + numSamples). */
std::vector<double> referenceIntervalRms (const BandPlan& plan, const std::vector<std::vector<float>>& channels, int firstSample, int numSamples)
{
    const auto numBands = plan.bands.size();
    std::vector<double> b0 (numBands), a1 (numBands), a2 (numBands);

    for (size_t k = 0; k < numBands; ++k)
    {
        const double q = plan.bands[k].q;
        const double t = std::tan (twoPi / 2.0 * plan.bands[k].frequency / plan.sampleRate);
        const double norm = 1.0 / (1.0 + t / q + t * t);
        b0[k] = t / q * norm;
        a1[k] = 2.0 * (t * t - 1.0) * norm;
        a2[k] = (1.0 - t / q + t * t) * norm;
    }

    const auto numChannels = channels.size();
    std::vector<std::vector<double>> y1 (numChannels, std::vector<double> (numBands)), y2 = y1;
    std::vector<double> x1 (numChannels), x2 (numChannels), mixed (numBands), sums (numBands);

    // Bands in the inner loop, so that the compiler can vectorise it.
    for (int i = 0; i < firstSample + numSamples; ++i)
    {
        std::fill (mixed.begin(), mixed.end(), 0.0);

        for (size_t c = 0; c < numChannels; ++c)
        {
            const double x = channels[c][(size_t) i], dx = x - x2[c];
            double* const p1 = y1[c].data();
            double* const p2 = y2[c].data();

            for (size_t k = 0; k < numBands; ++k)
            {
                const double y = b0[k] * dx - a1[k] * p1[k] - a2[k] * p2[k];
                p2[k] = p1[k];
                p1[k] = y;
                mixed[k] += y / (double) numChannels;
            }

            x2[c] = x1[c];
            x1[c] = x;
        }

        if (i >= firstSample)
            for (size_t k = 0; k < numBands; ++k)
                sums[k] += mixed[k] * mixed[k];
    }

    std::vector<double> result;

    for (auto sum : sums)
        result.push_back (std::sqrt (sum / numSamples));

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

TEST (FilterBank, EveryBandFollowsTheExactFilterAtEveryRate)
{
    // Levels of the last 10 ms interval (10 ms blocks, 10 ms averaging) against the reference on
    // the same input. Bands in double precision run the exact design and agree with it to
    // rounding (their sums pass through single precision). Single-precision bands are those
    // whose rounding the plan found harmless: within the analyser's 0.1 dB, once the slowest of
    // them has settled (its error builds up over its time constant, as its response does).
    // Two inputs: stereo noise, and a mono pair of tones half a band step inside the lowest
    // and the highest single-precision band, where a shifted centre shows most.
    const double singleTolerance = std::pow (10.0, 0.1 / 20.0) - 1.0, doubleTolerance = 1e-5;
    int doubleBands = 0, singleBands = 0;

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 })
    {
        for (int res : { 1, 5, 7 })
        {
            const auto plan = planFor (res, rate);
            const int interval = (int) rate / 100;
            const auto x = (double) (1.0f / (float) BandPlan::bandsPerOctave (res));
            double slowest = 0.0; // time constant in samples, 1 / (1 - pole radius)
            int lowest = -1, highest = -1;

            for (int k = 0; k < (int) plan.bands.size(); ++k)
            {
                if (plan.bands[(size_t) k].doublePrecision)
                    continue;

                slowest = std::max (slowest, 1.0 / (1.0 - std::sqrt (plan.bands[(size_t) k].exact.a2)));
                lowest = lowest < 0 ? k : lowest;
                highest = k;
            }

            ASSERT_GE (lowest, 0) << "some band runs in single precision at " << rate << " Hz";
            const int intervals = std::max (10, (int) std::ceil (5.0 * slowest / interval) + 1);
            const auto length = (size_t) (interval * intervals);

            std::mt19937 rng (42);
            std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
            std::vector<std::vector<float>> noise (2, std::vector<float> (length));
            for (auto& ch : noise)
                for (auto& s : ch) s = dist (rng);

            const auto low = plan.bands[(size_t) lowest].frequency * std::exp2 (0.5 * x);
            const auto high = plan.bands[(size_t) highest].frequency * std::exp2 (-0.5 * x);
            std::vector<std::vector<float>> tones (1, std::vector<float> (length));
            for (size_t i = 0; i < length; ++i)
                tones[0][i] = (float) (0.25 * std::sin (twoPi * low * (double) i / rate) + 0.25 * std::sin (twoPi * high * (double) i / rate));

            for (const auto* input : { &noise, &tones })
            {
                auto bank = makeFilterBank (plan, 10.0f);

                for (size_t start = 0; start < length; start += (size_t) interval)
                {
                    const float* pointers[] = { (*input)[0].data() + start, input->back().data() + start };
                    bank->process (pointers, interval, (int) input->size());
                }

                std::vector<float> levels (plan.bands.size()), changes (plan.bands.size());
                bank->getLevels (levels, changes);
                const auto expected = referenceIntervalRms (plan, *input, (int) length - interval, interval);

                for (size_t i = 0; i < levels.size(); ++i)
                {
                    const bool inDouble = plan.bands[i].doublePrecision;
                    (inDouble ? doubleBands : singleBands)++;
                    ASSERT_NEAR (levels[i] / expected[i], 1.0, inDouble ? doubleTolerance : singleTolerance)
                        << rate << " Hz, resolution " << res << ", " << (input == &noise ? "noise" : "tones") << ", band " << i
                        << " (" << plan.bands[i].frequency << " Hz) in " << (inDouble ? "double" : "single") << " precision";
                }
            }
        }
    }

    EXPECT_GT (doubleBands, 0);
    EXPECT_GT (singleBands, 0);
}

TEST (FilterBank, SinglePrecisionBandsGiveTheSameBitsWhateverTheOtherBandsRun)
{
    // Against a bank that runs only the plan's single-precision bands, with the coefficients and
    // arithmetic every band had before some moved to double precision (the others stay silent,
    // since an unstable one would reset the whole bank): those bands read the same bits, in
    // stereo and mono, in short blocks.
    for (double rate : { 48000.0, 768000.0 })
    {
        for (int res : { 3, 7 })
        {
            const auto plan = planFor (res, rate);
            auto mixed = makeFilterBank (plan, 10.0f), single = makeFilterBank (plan, 10.0f);

            for (size_t i = 0; i < plan.bands.size(); ++i)
                single->setCoefficients ((int) i, plan.bands[i].doublePrecision ? juce::IIRCoefficients() : plan.bands[i].coefficients);

            std::mt19937 rng (5);
            std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
            std::vector<float> left (32), right (32);
            const int blocks = (int) rate / 100 / 32 * 30;

            for (int block = 0; block < blocks; ++block)
            {
                for (size_t i = 0; i < left.size(); ++i)
                {
                    left[i] = dist (rng);
                    right[i] = dist (rng);
                }

                const float* pointers[] = { left.data(), right.data() };
                const int channels = block < blocks / 2 ? 2 : 1;
                mixed->process (pointers, 32, channels);
                single->process (pointers, 32, channels);
            }

            std::vector<float> levels (plan.bands.size()), changes (levels), singleLevels (levels), singleChanges (levels);
            mixed->getLevels (levels, changes);
            single->getLevels (singleLevels, singleChanges);
            int compared = 0;

            for (size_t i = 0; i < plan.bands.size(); ++i)
            {
                if (plan.bands[i].doublePrecision)
                    continue;

                ASSERT_GT (levels[i], 0.0f);
                ASSERT_EQ (levels[i], singleLevels[i]) << rate << " Hz, resolution " << res << ", band " << i;
                ASSERT_EQ (changes[i], singleChanges[i]) << rate << " Hz, resolution " << res << ", band " << i;
                ++compared;
            }

            EXPECT_GT (compared, 0);
            EXPECT_LT (compared, (int) plan.bands.size()) << "some bands run in double precision";
        }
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
            changed->setAveragingTime (i % 3 == 0 ? 10.0f : i % 3 == 1 ? 500.0f
                                                                       : 230.0f);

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

TEST (FilterBank, PinkNoiseReadsTheShapeOfItsBandPowersUpToTheTopOctave)
{
    // Pink noise (about 22 s, its band powers known from its own spectrum) against each band's
    // ideal power, its nominal band x octaves wide: after the one constant offset of the
    // band-pass's noise bandwidth (its analogue prototype's reading of pink noise over the ideal
    // band's), every band from 31.5 Hz to 18 kHz reads within 1 dB of the ideal shape. The same
    // bank with every band at the nominal Q (as before bands kept their width) is printed
    // beside it for the top bands.
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const int period = rate > 50000.0 ? 1 << 21 : 1 << 20;
        const int blockSize = rate > 50000.0 ? 1024 : 512;
        const PeriodicNoise noise (PeriodicNoise::Colour::pink, rate, period, 0.1);

        for (int res : { 1, 4 })
        {
            const auto plan = planFor (res, rate);
            const auto numBands = (int) plan.bands.size();
            const auto x = (double) (1.0f / (float) BandPlan::bandsPerOctave (res));
            const auto nominalQ = octaveFractionQ (x);
            const auto offsetDb = 10.0 * std::log10 (BandPassCoefficients::analoguePinkNoisePower (nominalQ) / (x * std::log (2.0)));

            auto bank = makeFilterBank (plan, 10.0f), nominal = makeFilterBank (plan, 10.0f);

            for (int k = 0; k < numBands; ++k)
            {
                const auto f = plan.bands[(size_t) k].frequency;
                const auto design = BandPassCoefficients::design (rate, f, nominalQ);

                if (design.needsDoublePrecision (twoPi * f / rate, x))
                    nominal->setDoublePrecisionCoefficients (k, design);
                else
                    nominal->setCoefficients (k, design.toSinglePrecision());
            }

            const auto after = periodMeanSquares (*bank, noise, numBands, blockSize);
            const auto before = periodMeanSquares (*nominal, noise, numBands, blockSize);
            std::printf ("%.1f kHz, 1/%d octave: band, deviation from the ideal band power less %.2f dB, before -> after\n",
                         rate / 1000.0, BandPlan::bandsPerOctave (res), offsetDb);
            int checked = 0;

            for (int k = 0; k < numBands; ++k)
            {
                const auto f = plan.bands[(size_t) k].frequency;
                const auto ideal = noise.bandPower (f * std::exp2 (-0.5 * x), f * std::exp2 (0.5 * x));
                const auto deviation = [&] (double meanSquare) { return 10.0 * std::log10 (meanSquare / ideal) - offsetDb; };

                if (f > 8000.0 && f < 22050.0)
                    std::printf ("  %8.1f Hz  %+6.2f -> %+6.2f dB\n", f, deviation (before[(size_t) k]), deviation (after[(size_t) k]));

                if (f < 31.5 * std::exp2 (-0.5 * x) || f > 18000.0)
                    continue;

                ++checked;
                EXPECT_NEAR (deviation (after[(size_t) k]), 0.0, 1.0) << rate << " Hz, resolution " << res << ", band " << f << " Hz";
            }

            EXPECT_GT (checked, 9 * BandPlan::bandsPerOctave (res));
        }
    }
}
