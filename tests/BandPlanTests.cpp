/*
 * Checks the band plan that build derives from a resolution and a sample rate: how many bands
 * there are, where the lowest and highest lie, that one band sits exactly at 440 Hz, and what Q,
 * coefficients and precision flag each band gets. Every test fills a plan through the helper below
 * and then reads its bands and sampleRate, with each band's frequency, q, single-precision
 * coefficients, exact double design and doublePrecision flag. Expected values come from
 * independent arithmetic: the framework's makeBandPass, the closed-form bilinear band-pass, and
 * brute-force sums of the complex response in long double.
 */
#include "engine/BandPlan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
// The resolution has to be set before build is called, because the band layout build produces
// changes with it; the returned plan holds the bands for the given rate.
BandPlan built (int resolution, double rate)
{
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (rate);
    return plan;
}
} // namespace

// Below 44.1 kHz the counts shrink as the rate drops; from 44.1 kHz up they are identical, because
// the top band stays under 22050 Hz whatever the rate.
TEST (BandPlan, BandCountsPerRateAndResolution)
{
    struct Row
    {
        double rate;
        int counts[8];
    };
    // clang-format off
    const Row rows[] = {
        { 8000.0,   { 7, 19, 39, 77, 153, 305, 611, 1223 } },
        { 22050.0,  { 9, 27, 55, 111, 223, 447, 893, 1785 } },
        { 32000.0,  { 11, 31, 63, 125, 249, 497, 995, 1991 } },
        { 44100.0,  { 11, 33, 67, 135, 271, 543, 1085, 2169 } },
        { 48000.0,  { 11, 33, 67, 135, 271, 543, 1085, 2169 } },
        { 88200.0,  { 11, 33, 67, 135, 271, 543, 1085, 2169 } },
        { 96000.0,  { 11, 33, 67, 135, 271, 543, 1085, 2169 } },
        { 192000.0, { 11, 33, 67, 135, 271, 543, 1085, 2169 } },
    };
    // clang-format on

    for (const auto& row : rows)
        for (int res = 0; res < 8; ++res)
            EXPECT_EQ ((int) built (res, row.rate).bands.size(), row.counts[res]) << row.rate << " Hz, resolution " << res;
}

TEST (BandPlan, LowestHighestAndQPerResolution)
{
    struct Row
    {
        int res;
        double q, lowest, highest;
    };
    // clang-format off
    const Row rows[] = {
        { 0, 1.414214, 13.750, 14080.0 }, { 1, 4.318473, 10.913, 17739.7 },
        { 2, 8.651358, 9.723, 19912.1 },  { 3, 17.309933, 9.177, 21096.2 },
        { 4, 34.623477, 8.916, 21714.3 }, { 5, 69.248758, 8.788, 22030.2 },
        { 6, 138.498419, 8.788, 22030.2 }, { 7, 276.997289, 8.788, 22030.2 },
    };
    // clang-format on

    for (const auto& row : rows)
    {
        const auto plan = built (row.res, 44100.0);
        // The fraction is rounded through float before the Q is derived, as the plan itself does;
        // at resolution 0 the fraction is exactly 1 and the Q is the square root of 2, 1.414214.
        const auto x = (double) (1.0f / (float) BandPlan::bandsPerOctave (row.res));
        EXPECT_NEAR (octaveFractionQ (x), row.q, 1e-6) << row.res;
        EXPECT_NEAR (plan.bands.front().frequency, row.lowest, 0.0005) << row.res;
        EXPECT_NEAR (plan.bands.back().frequency, row.highest, 0.05) << row.res;

        // The 440 Hz band sits in the middle of the list. Resolution 0 has 11 bands, so h = 5 and
        // bands[5] is 440, matching the whole-octave list below. It is compared exactly, not
        // within a tolerance.
        const auto h = plan.bands.size() / 2;
        EXPECT_EQ (plan.bands[h].frequency, 440.0) << row.res;
    }
}

TEST (BandPlan, HigherRatesKeepTheFrequenciesButNotTheCoefficients)
{
    for (int res = 0; res < 8; ++res)
    {
        const auto reference = built (res, 44100.0);

        for (double rate : { 48000.0, 88200.0, 96000.0, 192000.0 })
        {
            const auto plan = built (res, rate);
            ASSERT_EQ (plan.bands.size(), reference.bands.size());
            EXPECT_EQ (plan.sampleRate, rate);
            // Even at 192 kHz the top band stays under 22050 Hz, which is why the frequency lists
            // match the 44.1 kHz reference element for element.
            EXPECT_LT (plan.bands.back().frequency, 22050.0);

            for (size_t i = 0; i < plan.bands.size(); ++i)
                ASSERT_EQ (plan.bands[i].frequency, reference.bands[i].frequency);

            // The lowest band's b0 still differs from the reference, because the bilinear design
            // depends on the rate as well as the frequency.
            EXPECT_NE (plan.bands[0].coefficients.coefficients[0], reference.bands[0].coefficients.coefficients[0]);
        }
    }
}

TEST (BandPlan, WholeOctavesAt44k)
{
    const double expected[] = { 13.75, 27.5, 55, 110, 220, 440, 880, 1760, 3520, 7040, 14080 };
    const auto plan = built (0, 44100.0);
    ASSERT_EQ (plan.bands.size(), 11u);

    for (size_t i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ (plan.bands[i].frequency, expected[i]);

    // A negative resolution gives the same 11 whole-octave bands as resolution 0.
    const auto negative = built (-3, 44100.0);
    ASSERT_EQ (negative.bands.size(), 11u);
    EXPECT_EQ (negative.bands.front().frequency, 13.75);
}

TEST (BandPlan, TopLimitMovesMissingBandsBelowTheAnchor)
{
    // At 28160 Hz the Nyquist frequency is 14080 Hz, so the 14080 Hz band drops out. The count
    // stays at 11 because one band is added an octave under 13.75 Hz, which moves 440 Hz from
    // index 5 to index 6: 6.875, 13.75, 27.5, 55, 110, 220, 440.
    const auto plan = built (0, 28160.0);
    ASSERT_EQ (plan.bands.size(), 11u);
    EXPECT_DOUBLE_EQ (plan.bands.front().frequency, 6.875);
    EXPECT_DOUBLE_EQ (plan.bands.back().frequency, 7040.0);
    EXPECT_EQ (plan.bands[6].frequency, 440.0);
}

TEST (BandPlan, RatioComesFromTheSinglePrecisionFraction)
{
    const auto plan = built (1, 48000.0);
    const auto h = plan.bands.size() / 2;
    // The anchor's neighbours are spaced by 2 raised to the float-rounded fraction. The last check
    // shows this ratio differs by more than 5e-9 from the one the unrounded fraction would give,
    // so a design using the unrounded fraction fails here.
    EXPECT_NEAR (plan.bands[h + 1].frequency / 440.0, 1.259921058570, 1e-12);
    EXPECT_NEAR (440.0 / plan.bands[h - 1].frequency, 1.259921058570, 1e-12);
    EXPECT_GT (std::abs (plan.bands[h + 1].frequency / 440.0 - 1.259921049895), 5e-9);
}

TEST (BandPlan, LowRatesAndUnknownResolutionsGiveNoBands)
{
    struct Case
    {
        int res;
        double rate;
    };
    // clang-format off
    const Case cases[] = { { 1, 0.0 }, { 1, 440.0 }, { 7, 441.0 }, { 0, 600.0 }, { 7, 879.0 },
                           { 8, 48000.0 }, { 1000, 48000.0 }, { 1, -48000.0 }, { 1, std::nan ("") } };
    // clang-format on

    for (const auto& c : cases)
    {
        // Each case leaves the band list empty: rates too low to hold a band, a zero, negative or
        // NaN rate, and resolutions 8 and 1000.
        const auto plan = built (c.res, c.rate);
        EXPECT_TRUE (plan.bands.empty()) << c.res << " at " << c.rate;
    }

    // sampleRate is stored even when no band fits. A rate of 880 Hz puts Nyquist exactly at 440 Hz
    // and yields one band, where 879 Hz yields none.
    EXPECT_EQ (built (1, 440.0).sampleRate, 440.0);
    EXPECT_EQ (built (7, 880.0).bands.size(), 1u);
}

TEST (BandPlan, CoefficientsMatchTheBilinearBandPass)
{
    for (int res : { 0, 3, 7 })
    {
        for (double rate : { 44100.0, 96000.0, 768000.0 })
        {
            const auto plan = built (res, rate);

            for (const auto& band : plan.bands)
            {
                const auto q = band.q;
                // n is the cotangent of pi f / rate. The five coefficients are laid out b0, b1,
                // b2, a1, a2, with b1 zero and b2 = -b0 for this band-pass.
                const double n = 1.0 / std::tan (3.14159265358979323846 * band.frequency / rate);
                const double c1 = 1.0 / (1.0 + n / q + n * n);
                const double expected[] = { c1 * n / q, 0.0, -c1 * n / q, 2.0 * c1 * (1.0 - n * n), c1 * (1.0 - n / q + n * n) };

                // The tolerance is relative, on the order of float resolution, with a floor of 1
                // so that small coefficients are not held to a vanishing bound.
                for (int k = 0; k < 5; ++k)
                    ASSERT_NEAR (band.coefficients.coefficients[k], (float) expected[k], 2e-7 * std::max (1.0, std::abs (expected[k])))
                        << "band " << band.frequency << " coefficient " << k;

                // The single-precision coefficients are the framework's for the band's Q, bit for
                // bit; the double design is the formula before rounding.
                const auto framework = juce::IIRCoefficients::makeBandPass (rate, band.frequency, q);
                // The exact design keeps only b0, a1 and a2; the zero b1 and b2 = -b0 are filled
                // in here to line up with the five-coefficient array.
                const double exact[] = { band.exact.b0, 0.0, -band.exact.b0, band.exact.a1, band.exact.a2 };

                for (int k = 0; k < 5; ++k)
                {
                    ASSERT_EQ (band.coefficients.coefficients[k], framework.coefficients[k]) << "band " << band.frequency << " coefficient " << k;
                    ASSERT_NEAR (exact[k], expected[k], 1e-12 * std::max (1.0, std::abs (expected[k]))) << "band " << band.frequency << " coefficient " << k;
                }
            }
        }
    }
}

TEST (BandPlan, BandsLeftInSinglePrecisionKeepTheirResponseWhenRounded)
{
    // Every band the plan leaves in single precision has stable rounded coefficients whose
    // response to tones at and around its centre stays within 0.05 dB of the exact design's
    // (half the analyser's tolerance: the recursion's own rounding takes the other half). The
    // responses are worked out here with complex arithmetic in long double.
    const auto response = [] (long double b0, long double a1, long double a2, long double omega) {
        // z1 is e^(-i omega), and the lambda returns |H|^2 of b0 (1 - z^-2) / (1 + a1 z^-1 + a2
        // z^-2).
        const auto z1 = std::polar (1.0L, -omega);
        return std::norm (b0 * (1.0L - z1 * z1) / (1.0L + a1 * z1 + a2 * z1 * z1));
    };

    int single = 0;

    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 })
    {
        for (int res = 0; res < 8; ++res)
        {
            const auto plan = built (res, rate);
            const auto x = (double) (1.0f / (float) BandPlan::bandsPerOctave (res));

            for (const auto& band : plan.bands)
            {
                const auto q = band.q;

                // Bands flagged for double precision are skipped; this check covers only those run
                // with the rounded coefficients.
                if (band.doublePrecision)
                    continue;

                ++single;
                const auto* c = band.coefficients.coefficients;
                // This is the stability triangle for the rounded denominator: |a2| < 1 and |a1| <
                // 1 + a2.
                ASSERT_TRUE (std::abs (c[4]) < 1.0f && std::abs (c[3]) < 1.0f + c[4]) << rate << " Hz, " << band.frequency << " Hz";

                const long double k = std::tan (3.14159265358979323846L * band.frequency / rate);
                const long double norm = 1.0L / (1.0L + k / q + k * k);

                for (double offset : { -1.0, -0.5, 0.0, 0.5, 1.0 })
                {
                    // Tones sit at the centre and at half and one band step either side, a step
                    // being x octaves; tones at or above Nyquist are skipped.
                    const long double omega = 2.0L * 3.14159265358979323846L * band.frequency * std::exp2 (offset * x) / rate;

                    if (omega >= 3.14159265358979323846L)
                        continue;

                    const auto exact = response (k / q * norm, 2.0L * (k * k - 1.0L) * norm, (1.0L - k / q + k * k) * norm, omega);
                    const auto rounded = response (c[0], c[3], c[4], omega);
                    // The ratio is of powers, hence 10 log10, so 0.05 dB is the drift allowed
                    // between the rounded response and the exact one.
                    ASSERT_NEAR ((double) (10.0L * std::log10 (rounded / exact)), 0.0, 0.05)
                        << "resolution " << res << " at " << rate << " Hz, band " << band.frequency << " Hz, tone " << offset << " steps off";
                }
            }
        }
    }

    // This keeps the test from passing vacuously if every band were flagged double precision.
    EXPECT_GT (single, 0);

    // The lowest bands, where the rounding misreads, do not; at 48 kHz every band from 1 kHz up
    // keeps its single-precision arithmetic at every resolution.
    for (int res = 0; res < 8; ++res)
    {
        // At 384 kHz the lowest band is flagged double precision at every resolution.
        EXPECT_TRUE (built (res, 384000.0).bands.front().doublePrecision) << res;

        for (const auto& band : built (res, 48000.0).bands)
            if (band.frequency >= 1000.0)
                ASSERT_FALSE (band.doublePrecision) << "resolution " << res << ", " << band.frequency << " Hz";
    }
}

TEST (BandPlan, BandsKeepTheirWidthUpToNyquist)
{
    // Each band's design reads pink noise as its analogue prototype does (of a band reaching past
    // Nyquist, its share below), within 0.05 dB; a band whose nominal design already does keeps
    // the nominal coefficients bit for bit, and only those whose reading moves by more get
    // another Q. The tone at the centre stays at 0 dB either way.
    int kept = 0, widened = 0;

    for (double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 768000.0 })
    {
        for (int res : { 0, 1, 4, 7 })
        {
            const auto plan = built (res, rate);
            const auto x = (double) (1.0f / (float) BandPlan::bandsPerOctave (res));
            const auto nominalQ = octaveFractionQ (x);

            for (const auto& band : plan.bands)
            {
                const auto f = band.frequency;
                const auto low = f * std::exp2 (-0.5 * x), high = f * std::exp2 (0.5 * x);
                // share is the fraction of the band's log width that lies below Nyquist, clamped
                // to 0..1. For 14080 Hz at resolution 0 and 44.1 kHz the edges are about 9956 and
                // 19912 Hz, so log(22050 / 9956) / log 2 is about 1.15, clamped to 1, and the
                // whole analogue power is the target.
                const auto share = std::clamp (std::log (rate / 2.0 / low) / std::log (high / low), 0.0, 1.0);
                const auto target = BandPassCoefficients::analoguePinkNoisePower (nominalQ) * share;
                const auto nominalDb = 10.0 * std::log10 (BandPassCoefficients::pinkNoisePower (rate, f, nominalQ) / target);
                const auto bandDb = 10.0 * std::log10 (BandPassCoefficients::pinkNoisePower (rate, f, band.q) / target);
                const auto what = std::to_string (rate) + " Hz, resolution " + std::to_string (res) + ", band " + std::to_string (f);

                ASSERT_NEAR (bandDb, 0.0, 0.05) << what;

                // A band whose nominal design already reads within 0.05 dB must keep its Q and the
                // framework's coefficients bit for bit; every other band must end up with a lower
                // Q.
                if (std::abs (nominalDb) < 0.05)
                {
                    ++kept;
                    ASSERT_EQ (band.q, nominalQ) << what;
                    const auto framework = juce::IIRCoefficients::makeBandPass (rate, f, nominalQ);

                    for (int k = 0; k < 5; ++k)
                        ASSERT_EQ (band.coefficients.coefficients[k], framework.coefficients[k]) << what;
                }
                else
                {
                    ++widened;
                    ASSERT_LT (band.q, nominalQ) << what << ": the transform only ever narrows a band";
                }

                // The exact design's power gain at the centre frequency, in radians per sample,
                // must stay at 0 dB whatever Q was chosen.
                ASSERT_NEAR (10.0 * std::log10 (band.exact.powerGain (juce::MathConstants<double>::twoPi * f / rate)), 0.0, 1e-6) << what;
            }
        }
    }

    // Both branches must be taken somewhere across these rates and resolutions.
    EXPECT_GT (kept, 0);
    EXPECT_GT (widened, 0);

    // At 768 kHz every band lies so far below Nyquist that none moves.
    for (int res = 0; res < 8; ++res)
        for (const auto& band : built (res, 768000.0).bands)
            ASSERT_EQ (band.q, octaveFractionQ ((double) (1.0f / (float) BandPlan::bandsPerOctave (res))));
}

TEST (BandPlan, PinkNoisePowerAgreesWithABruteForceSum)
{
    // The quadrature against a plain sum of |H|^2 / w over a fine logarithmic grid of w, from the
    // biquad's own complex response: a wide band near Nyquist, a narrow one in the middle and a
    // very narrow one, with the nominal and with lower Qs.
    struct Case
    {
        double rate, frequency, q;
    };
    const Case cases[] = { { 44100.0, 14080.0, 1.414 }, { 44100.0, 17739.7, 4.3 }, { 44100.0, 17739.7, 2.0 },
                           { 48000.0, 1000.0, 34.6 }, { 48000.0, 21714.3, 20.0 }, { 96000.0, 440.0, 277.0 } };

    for (const auto& c : cases)
    {
        // The brute-force sum uses the double b0, a1 and a2 of the design for this Q, not the
        // rounded single-precision coefficients.
        const auto d = BandPassCoefficients::design (c.rate, c.frequency, c.q);
        const long double pi = 3.14159265358979323846L;
        const long double step = 1.0e-5L;
        long double sum = 0.0L;

        // This is a midpoint sum in u = ln w, running from 1e-7 to pi, so each term is |H|^2 dw /
        // w, the weighting pink noise gives.
        for (long double u = std::log (1.0e-7L); u < std::log (pi); u += step)
        {
            const long double w = std::exp (u + 0.5L * step);

            // The last midpoint can fall past pi; the loop stops there so that no term beyond
            // Nyquist is added.
            if (w >= pi)
                break;

            const auto z1 = std::polar (1.0L, -w);
            sum += std::norm ((long double) d.b0 * (1.0L - z1 * z1) / (1.0L + (long double) d.a1 * z1 + (long double) d.a2 * z1 * z1)) * step;
        }

        // The quadrature and the brute-force sum must agree to within a relative 1e-5.
        EXPECT_NEAR (BandPassCoefficients::pinkNoisePower (c.rate, c.frequency, c.q) / (double) sum, 1.0, 1e-5)
            << c.rate << " Hz, " << c.frequency << " Hz, Q " << c.q;
    }

    // Far below Nyquist the digital band reads what its analogue prototype reads.
    EXPECT_NEAR (BandPassCoefficients::pinkNoisePower (768000.0, 100.0, 4.3) / BandPassCoefficients::analoguePinkNoisePower (4.3), 1.0, 1e-5);
}
