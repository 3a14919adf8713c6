#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    One analysis band's band-pass biquad in double precision: the bilinear transform of
    H(s) = (s / Q) / (s^2 + s / Q + 1), prewarped to the centre frequency f (constant 0 dB peak
    gain), with n = 1 / tan(pi f / fs) and c = 1 / (1 + n / Q + n^2):

        H(z) = b0 (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2)
        b0 = c n / Q,   a1 = 2 c (1 - n^2),   a2 = c (1 - n / Q + n^2)

    Its poles approach z = 1 as the band gets narrow or low against the sample rate (and z = -1
    just below Nyquist). There a1 and a2 rounded to single precision no longer place them: at
    48 kHz the rounding moves the centre of the 1/192-octave band at 9 Hz by several bandwidths,
    and from 192 kHz up it puts a pole of the lowest bands on or outside the unit circle; the
    rounding inside a single-precision recursion acts like a further perturbation of similar
    size. Such bands run in double precision (needsDoublePrecision), where both effects are some
    2^29 times smaller.

    Plain data; every function is pure and may be called from any thread.
*/
struct BandPassCoefficients
{
    double b0 = 0.0, a1 = 0.0, a2 = 0.0;

    /** The design above for a centre frequency in Hz below Nyquist and a quality factor Q > 0,
        computed in the same order as the framework's IIRCoefficients::makeBandPass, so that
        toSinglePrecision gives its coefficients exactly. */
    static BandPassCoefficients design (double sampleRate, double frequency, double q) noexcept;

    /** The five coefficients of the framework's biquad, b0, 0, -b0, a1, a2, each rounded to
        single precision. */
    juce::IIRCoefficients toSinglePrecision() const noexcept;

    /** True if both poles lie strictly inside the unit circle. */
    bool isStable() const noexcept;

    /** The sum of the squared impulse response, 2 b0^2 / (1 - a2): the output power for white
        noise of unit power. Meaningful only for a stable filter. */
    double noisePower() const noexcept;

    /** |H|^2 at a frequency in radians per sample (0 < omega < pi). */
    double powerGain (double omega) const noexcept;

    /** The power the design for this centre frequency and Q passes of pink noise, noise whose
        power per hertz falls as 1/f: the integral of |H|^2 over frequency with the weight 1/f,
        from 0 to the Nyquist frequency (in units of the power pink noise holds per e-fold of
        frequency). This is the band's width on a logarithmic frequency axis as pink noise
        reads it; an ideal band x octaves wide has x ln 2.

        Computed through the bilinear transform's own map from the analogue prototype, where
        the response is a bell in log frequency, by Gauss-Legendre quadrature. */
    static double pinkNoisePower (double sampleRate, double frequency, double q) noexcept;

    /** The same for the analogue prototype over all frequencies, in closed form: what the
        design passes far below the Nyquist frequency, where the transform does not warp it. */
    static double analoguePinkNoisePower (double q) noexcept;

    /** The quality factor that keeps a band its nominal width up to the Nyquist frequency.

        The bilinear transform places the centre frequency exactly but squeezes the band
        towards the Nyquist frequency, so that near it the band reads broadband signals several
        dB low. The Q returned makes the band read pink noise as its analogue prototype does,
        in the same ratio to the ideal band's power as every band far below the Nyquist
        frequency (of a band reaching past the Nyquist frequency, only its share below it
        counts). The gain at the centre stays exactly 0 dB whatever the Q.

        Conservative: if the nominal design reads within 0.05 dB of that, q itself is
        returned, so that such a band keeps its coefficients bit for bit.
        @param octaveFraction  the band's width in octaves (its nominal edges lie half of it
                               either side of the centre) */
    static double bandwidthKeepingQ (double sampleRate, double frequency, double q, double octaveFraction) noexcept;

    /** True if running these coefficients as a single-precision biquad could move the band's
        reading by more than the analyser's accuracy allows: if moving a1 and a2 by up to one
        unit in the last place of single precision makes the filter unstable, or changes its
        noise power, or its response to a tone anywhere within two band steps of the centre, by
        more than 0.05 dB. Rounding the coefficients moves them by at most half a unit, and the
        recursion's own rounding was measured to act like less than half a unit more, so a band
        that passes reads within 0.1 dB of this exact design in single precision.
        @param centre          the band's centre in radians per sample
        @param octaveFraction  the spacing of the bands in octaves */
    bool needsDoublePrecision (double centre, double octaveFraction) const noexcept;
};
