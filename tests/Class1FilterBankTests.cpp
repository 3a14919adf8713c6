#include "engine/Class1Design.h"
#include "engine/Class1FilterBank.h"
#include "engine/Class1Mask.h"
#include "engine/EQOptimizedProcessor.h"
#include "engine/HalfBandDesign.h"
#include "tests/support/PeriodMeanSquares.h"
#include "tests/support/PeriodicNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

namespace
{
constexpr double pi = 3.14159265358979323846;

double octaveFraction (int resolution)
{
    return (double) (1.0f / (float) BandPlan::bandsPerOctave (resolution));
}

BandPlan planFor (int resolution, double rate)
{
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (rate);
    return plan;
}

/** An engine running the class 1 bank with a one-interval average, fed in blocks of one interval. */
struct Class1Engine
{
    EQOptimizedProcessor engine;
    double rate;
    int block;
    juce::int64 position = 0;

    Class1Engine (int resolution, double sampleRate)
        : engine ([] { return 10.0f; }, planWith (resolution), 1), rate (sampleRate), block ((int) std::ceil (sampleRate / 100.0))
    {
        engine.setFilterKind (FilterKind::class1);
        engine.prepare (rate, block);
    }

    static BandPlan planWith (int resolution)
    {
        BandPlan plan;
        plan.resolution = resolution;
        return plan;
    }

    /** Each band's mean square over `measure` seconds of a sine after `settle` seconds of it, from
        rest. */
    std::vector<double> toneMeanSquares (double frequency, double settle, double measure)
    {
        engine.getFilterBank()->reset();
        const auto numBands = (size_t) engine.getNumBands();
        std::vector<float> samples ((size_t) block), levels (numBands), changes (numBands);
        std::vector<double> sums (numBands, 0.0);
        const int settleBlocks = (int) std::ceil (settle * rate / block), measureBlocks = (int) std::ceil (measure * rate / block);

        for (int b = 0; b < settleBlocks + measureBlocks; ++b)
        {
            for (auto& s : samples)
                s = (float) std::sin (2.0 * pi * frequency * (double) (position++ % (juce::int64) (rate * 1000.0)) / rate);

            const float* pointers[] = { samples.data() };
            engine.process (pointers, block, 1);

            if (b >= settleBlocks)
            {
                engine.getLevels (levels, changes);

                for (size_t k = 0; k < numBands; ++k)
                    sums[k] += (double) levels[k] * levels[k];
            }
        }

        for (auto& s : sums)
            s /= measureBlocks;

        return sums;
    }
};

} // namespace

TEST (Class1Mask, ReadsTheTableAtItsPointsAndBetweenThem)
{
    // The octave table's own points, its mapping to 1/3 octave (Formula 9 with G = 2 gives
    // 1 + (2^(1/6) - 1) / (2^(1/2) - 1) (2^e - 1)), the mirror below the centre, and the
    // interpolation in lg Omega between two points.
    struct Case
    {
        int b;
        double omega, minimum, maximum;
    };
    const double third = (std::exp2 (1.0 / 6.0) - 1.0) / (std::sqrt (2.0) - 1.0);
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        { 1, 1.0, -0.4, 0.4 },
        { 1, std::exp2 (0.125), -0.4, 0.5 },
        { 1, std::exp2 (-0.25), -0.4, 0.7 },
        { 1, std::exp2 (0.375), -0.4, 1.4 },
        { 1, std::sqrt (2.0), -0.4, 5.3 },
        { 1, std::sqrt (2.0) * 1.000001, 1.2, inf },
        { 1, 0.5, 16.6, inf },
        { 1, 4.0, 40.5, inf },
        { 1, 1.0 / 8.0, 60.0, inf },
        { 1, 16.0, 70.0, inf },
        { 1, 1000.0, 70.0, inf },
        { 3, 1.0 + third * (std::exp2 (0.375) - 1.0), -0.4, 1.4 },
        { 3, 1.0 / (1.0 + third * 1.0), 16.6, inf },
        { 3, 1.0 + third * 7.0, 60.0, inf },
        { 1, std::sqrt (8.0), 16.6 + (40.5 - 16.6) * 0.5, inf }, // halfway between G^1 and G^2 in lg
    };

    for (const auto& c : cases)
    {
        const auto limits = Class1Mask::limits (c.b, c.omega);
        EXPECT_NEAR (limits.minimumDb, c.minimum, 1e-4) << "1/" << c.b << " at " << c.omega;
        EXPECT_EQ (limits.maximumDb == inf, c.maximum == inf) << "1/" << c.b << " at " << c.omega;

        if (c.maximum != inf)
            EXPECT_NEAR (limits.maximumDb, c.maximum, 1e-4) << "1/" << c.b << " at " << c.omega;
    }
}

TEST (Class1Design, EveryBandDesignMeetsTheMaskAndReadsPinkNoiseAsTheIdealBand)
{
    // The designs as pure functions, at the positions a stage gives them (a band's upper edge
    // from under half to 0.9 of its stage's Nyquist frequency, and the lowest stage's bands far
    // below it), against the mask on a dense grid of normalised frequencies: relative attenuation
    // from the exact response of the sections in double precision. Each reads 0 dB at its centre
    // and pink noise as the ideal band x octaves wide.
    for (int res = 0; res < 8; ++res)
    {
        const int b = BandPlan::bandsPerOctave (res);
        const double x = octaveFraction (res);
        const int order = Class1Design::orderFor (b);

        for (double edgeShare : { 0.002, 0.02, 0.2, 0.45, 0.6, 0.75, 0.9 })
        {
            const double rate = 48000.0;
            const double f = edgeShare * rate * 0.5 / std::exp2 (0.5 * x);
            const auto sections = Class1Design::normalisedDesign (rate, rate, f, x, order);
            const double centre = Class1Design::gain (sections, 2.0 * pi * f / rate);

            // Pink noise: the sum of |H|^2 over a fine grid of ln w, against x ln 2.
            if (b <= 24 && edgeShare >= 0.02)
            {
                const double w0 = 2.0 * pi * f / rate, step = 2.0e-4;
                double pink = 0.0;

                for (double u = std::log (w0) - 6.0; u < std::log (pi); u += step)
                    pink += std::pow (Class1Design::gain (sections, std::exp (u + 0.5 * step)), 2.0) * step;

                ASSERT_NEAR (10.0 * std::log10 (pink / (x * std::log (2.0))), 0.0, 0.01) << "1/" << b << " at " << edgeShare;
            }
            ASSERT_NEAR (20.0 * std::log10 (centre), 0.0, 1e-9) << "1/" << b << " at " << edgeShare;
            for (const auto& section : sections)
                ASSERT_TRUE (section.isStable()) << "1/" << b << " at " << edgeShare;

            for (int i = -4500; i <= 4500; i += 3)
            {
                const double e = i / 1000.0;
                double omega = Class1Mask::breakpoint (b, std::abs (e));
                omega = e < 0.0 ? 1.0 / omega : omega;

                if (f * omega >= 0.999 * rate * 0.5)
                    continue;

                const double attenuation = -20.0 * std::log10 (Class1Design::gain (sections, 2.0 * pi * f * omega / rate) / centre);
                const auto limits = Class1Mask::limits (b, omega);
                ASSERT_GE (attenuation, limits.minimumDb - 1e-9) << "1/" << b << " at " << edgeShare << ", G^" << e;
                ASSERT_LE (attenuation, limits.maximumDb + 1e-9) << "1/" << b << " at " << edgeShare << ", G^" << e;
            }
        }
    }
}

TEST (Class1Design, EveryBandOfEveryPlanIsStableAtItsStage)
{
    // Also the bands at the very top, whose upper edge lies at or past the Nyquist frequency.
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 768000.0 })
    {
        for (int res : { 0, 1, 4, 7 })
        {
            const auto plan = planFor (res, rate);
            const double x = octaveFraction (res);
            const int order = Class1Design::orderFor (BandPlan::bandsPerOctave (res));

            for (const auto& band : plan.bands)
            {
                const int stage = Class1Design::stageOf (rate, band.frequency, x);
                const double stageRate = rate / std::exp2 (stage);
                ASSERT_TRUE (stageRate >= Class1Design::lowestStageRate || stage == 0) << rate << " Hz, " << band.frequency << " Hz";

                for (const auto& section : Class1Design::normalisedDesign (stageRate, rate, band.frequency, x, order))
                    ASSERT_TRUE (section.isStable() && std::isfinite (section.b0)) << rate << " Hz, 1/" << BandPlan::bandsPerOctave (res) << ", " << band.frequency << " Hz";
            }
        }
    }
}

TEST (HalfBandDesign, PassesWithinTheRippleAndStopsWhatWouldFoldOntoThePassBand)
{
    // The taps as a whole impulse response (zero even taps, 1/2 at the centre), its frequency
    // response summed as complex exponentials, independently of the design's own check.
    const double passEdge = Class1Design::passFraction * 0.25;
    const auto odd = HalfBandDesign::design (passEdge, Class1Design::maxDecimatorRippleDb, Class1Design::decimatorAttenuationDb);
    const int m = HalfBandDesign::delay (odd);
    ASSERT_EQ (m, 2 * (int) odd.size() - 1);
    std::vector<double> h ((size_t) (2 * m + 1), 0.0);
    h[(size_t) m] = 0.5;

    for (size_t i = 0; i < odd.size(); ++i)
        h[(size_t) m + 2 * i + 1] = h[(size_t) m - 2 * i - 1] = odd[i];

    const auto magnitude = [&] (double f) {
        std::complex<double> sum;

        for (size_t n = 0; n < h.size(); ++n)
            sum += h[n] * std::polar (1.0, -2.0 * pi * f * (double) n);

        return std::abs (sum);
    };

    double worstRipple = 0.0, worstStop = 0.0;

    for (int k = 0; k <= 2000; ++k)
    {
        worstRipple = std::max (worstRipple, std::abs (20.0 * std::log10 (magnitude (passEdge * k / 2000.0))));
        worstStop = std::max (worstStop, magnitude (0.5 - passEdge + passEdge * k / 2000.0));
    }

    EXPECT_LE (worstRipple, 0.05);
    EXPECT_LE (20.0 * std::log10 (worstStop), -80.0);
    EXPECT_LT (m, 80) << "a filter this long would delay the low octaves needlessly";
}

TEST (Class1FilterBank, EachSampledBandMeetsTheMaskThroughTheEngine)
{
    // Sines at the mask's points either side of a band's centre, through the engine running the
    // class 1 bank: each band's reading relative to its reading of a sine at its centre. Sampled
    // bands: the highest of each stage (nearest its Nyquist frequency, where the half-band
    // filter's edge and the transform's squeeze lie), while it settles within two seconds and its
    // upper edge lies below 0.9 of the input's Nyquist frequency.
    struct Case
    {
        double rate;
        int res;
    };
    const Case cases[] = { { 44100.0, 0 }, { 48000.0, 1 }, { 48000.0, 2 }, { 96000.0, 3 }, { 48000.0, 4 },
                           { 44100.0, 5 }, { 96000.0, 6 }, { 768000.0, 7 }, { 8000.0, 1 } };
    const double exponents[] = { 0.0, 0.125, 0.25, 0.375, 0.499, 0.501, 1.0, 2.0, 3.0, 4.0 };
    int checked = 0;

    for (const auto& c : cases)
    {
        Class1Engine run (c.res, c.rate);
        auto* bank = dynamic_cast<Class1FilterBank*> (run.engine.getFilterBank());
        ASSERT_NE (bank, nullptr);
        const auto plan = run.engine.getBandPlan();
        const int b = BandPlan::bandsPerOctave (c.res);
        const double x = octaveFraction (c.res);
        int lastStage = -1, sampled = 0;

        for (int k = (int) plan.bands.size() - 1; k >= 0 && sampled < 3; --k)
        {
            const double f = plan.bands[(size_t) k].frequency;
            const double settle = 6.0 / (f * x * std::log (2.0));

            if (bank->getStageOf (k) == lastStage || settle > 2.0 || f * std::exp2 (0.5 * x) > 0.9 * c.rate * 0.5)
                continue;

            lastStage = bank->getStageOf (k);
            ++sampled;
            const auto reference = run.toneMeanSquares (f, std::max (0.1, settle), 0.1)[(size_t) k];
            EXPECT_NEAR (10.0 * std::log10 (reference / 0.5), 0.0, 0.05) << c.rate << " Hz, 1/" << b << ", " << f << " Hz";

            for (const double e : exponents)
            {
                for (const double side : { -1.0, 1.0 })
                {
                    const double omega = side > 0.0 ? Class1Mask::breakpoint (b, e) : 1.0 / Class1Mask::breakpoint (b, e);

                    if (f * omega >= c.rate * 0.5)
                        continue;

                    const auto level = run.toneMeanSquares (f * omega, std::max (0.1, settle), 0.1)[(size_t) k];
                    const double attenuation = -10.0 * std::log10 (level / reference);
                    const auto limits = Class1Mask::limits (b, omega);
                    const auto where = std::to_string (c.rate) + " Hz, 1/" + std::to_string (b) + ", band " + std::to_string (f)
                                       + " Hz (stage " + std::to_string (lastStage) + "), G^" + std::to_string (side * e);
                    EXPECT_GE (attenuation, limits.minimumDb - 0.02) << where;
                    EXPECT_LE (attenuation, limits.maximumDb + 0.02) << where;
                    ++checked;
                }
            }
        }

        EXPECT_GT (sampled, 0) << c.rate << " Hz, resolution " << c.res;
    }

    EXPECT_GT (checked, 100);
}

TEST (Class1FilterBank, PinkAndWhiteNoiseReadTheirIdealBandPowers)
{
    // Noise whose band powers are known from its own spectrum: pink noise reads each band's ideal
    // power (its nominal band, x octaves wide) within 0.5 dB from 31.5 Hz to 18 kHz, with no
    // offset; white noise, whose power within a band leans towards its upper edge, as well.
    for (double rate : { 44100.0, 48000.0 })
    {
        for (const auto colour : { PeriodicNoise::Colour::pink, PeriodicNoise::Colour::white })
        {
            const PeriodicNoise noise (colour, rate, 1 << 20, 0.1);

            for (int res : { 1, 4, 5 })
            {
                const auto plan = planFor (res, rate);
                auto bank = makeClass1FilterBank (plan, 10.0f);
                const auto x = octaveFraction (res);
                const auto meanSquares = periodMeanSquares (*bank, noise, bank->getCapacity(), 512);
                int checked = 0;

                for (size_t k = 0; k < plan.bands.size(); ++k)
                {
                    const auto f = plan.bands[k].frequency;

                    if (f < 31.5 * std::exp2 (-0.5 * x) || f > 18000.0)
                        continue;

                    const auto ideal = noise.bandPower (f * std::exp2 (-0.5 * x), f * std::exp2 (0.5 * x));
                    EXPECT_NEAR (10.0 * std::log10 (meanSquares[k] / ideal), 0.0, 0.5)
                        << rate << " Hz, " << (colour == PeriodicNoise::Colour::pink ? "pink" : "white") << ", 1/"
                        << BandPlan::bandsPerOctave (res) << ", " << f << " Hz";
                    ++checked;
                }

                EXPECT_GT (checked, 9 * BandPlan::bandsPerOctave (res));
            }
        }
    }
}

TEST (Class1FilterBank, MultirateReadsAsTheSameBandsAtTheFullRateInDoublePrecision)
{
    // Independent of the stages: each band's own design for the input rate, run at that rate in
    // double precision on the same periodic pink noise, with no decimation. The multirate bank's
    // steady-state readings (over a whole period, after one to settle) agree within 0.1 dB.
    for (double rate : { 48000.0, 96000.0 })
    {
        const PeriodicNoise noise (PeriodicNoise::Colour::pink, rate, 1 << 19, 0.1);
        const auto& input = noise.getSamples();

        for (int res : { 1, 4 })
        {
            const auto plan = planFor (res, rate);
            const auto x = octaveFraction (res);
            const int order = Class1Design::orderFor (BandPlan::bandsPerOctave (res));
            auto bank = makeClass1FilterBank (plan, 10.0f);
            const int block = rate > 50000.0 ? 1024 : 512;
            const auto meanSquares = periodMeanSquares (*bank, noise, bank->getCapacity(), block);
            const int step = res == 1 ? 1 : 5;
            int compared = 0;

            for (size_t k = 0; k < plan.bands.size(); k += (size_t) step)
            {
                const auto f = plan.bands[k].frequency;

                if (f < 20.0)
                    continue;

                const auto sections = Class1Design::normalisedDesign (rate, rate, f, x, order);
                std::vector<double> x1 (4, 0.0), x2 (4, 0.0), y1 (4, 0.0), y2 (4, 0.0);
                double sum = 0.0;

                for (int pass = 0; pass < 2; ++pass)
                {
                    for (const float sample : input)
                    {
                        double y = sample;

                        // Direct form I per section: b0 (x - x[-2]) - a1 y[-1] - a2 y[-2].
                        for (int j = 0; j < sections.numSections; ++j)
                        {
                            const auto& s = sections[(size_t) j];
                            const double out = s.b0 * (y - x2[(size_t) j]) - s.a1 * y1[(size_t) j] - s.a2 * y2[(size_t) j];
                            x2[(size_t) j] = x1[(size_t) j];
                            x1[(size_t) j] = y;
                            y2[(size_t) j] = y1[(size_t) j];
                            y1[(size_t) j] = out;
                            y = out;
                        }

                        if (pass == 1)
                            sum += y * y;
                    }
                }

                const double reference = sum / (double) input.size();
                EXPECT_NEAR (10.0 * std::log10 (meanSquares[k] / reference), 0.0, 0.1)
                    << rate << " Hz, 1/" << BandPlan::bandsPerOctave (res) << ", " << f << " Hz";
                ++compared;
            }

            EXPECT_GT (compared, 20);
        }
    }
}

TEST (Class1FilterBank, KernelVariantsAgreeBitForBitAndStagesHalveTheRate)
{
    // Stereo noise in odd block lengths through every kernel variant gives the same bits; the
    // stages halve the rate down to the lowest, whose decimators delay it by the sum of theirs.
    const auto plan = planFor (5, 48000.0);
    std::vector<std::vector<float>> levels;

    for (auto isa : { BandKernelIsa::scalar, BandKernelIsa::sse2, BandKernelIsa::avx2, BandKernelIsa::avx512 })
    {
        if (! isBandKernelSupported (isa))
            continue;

        Class1FilterBank bank (plan);
        bank.setAveragingTime (50.0f);
        bank.setKernel (isa);
        std::mt19937 rng (11);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        std::vector<float> left (1500), right (1500);

        for (int n : { 1, 7, 333, 480, 1500, 64, 1000, 1500, 1500, 999 })
        {
            for (auto& s : left) s = dist (rng);
            for (auto& s : right) s = dist (rng);
            const float* pointers[] = { left.data(), right.data() };
            bank.process (pointers, n, 2);
        }

        std::vector<float> l ((size_t) bank.getCapacity()), c ((size_t) bank.getCapacity());
        bank.getLevels (l, c);
        levels.push_back (l);

        ASSERT_GE (bank.getNumStages(), 3);
        EXPECT_EQ (bank.getStageOf (0), bank.getNumStages() - 1);
        EXPECT_EQ (bank.getStageOf ((int) plan.bands.size() - 1), 0);
        EXPECT_EQ (bank.getStageDelay (0), 0.0);

        for (int s = 1; s < bank.getNumStages(); ++s)
            EXPECT_GT (bank.getStageDelay (s), bank.getStageDelay (s - 1));
    }

    ASSERT_GE (levels.size(), 2u);

    for (size_t i = 1; i < levels.size(); ++i)
        EXPECT_EQ (levels[i], levels[0]) << "variant " << i;

    EXPECT_GT (levels[0][100], 0.0f);
}
