#pragma once

#include "engine/BandPassCoefficients.h"

#include <array>

/**
    The design of the class 1 band bank: each band's filter, and which octave stage (sample rate)
    it runs at. Pure functions; any thread.

    Band filter: a Butterworth band-pass, the analogue low-pass prototype of order N (orderFor)
    moved to the band by s -> (s^2 + W0^2) / (B s), whose N pole pairs make N band-pass sections
    b0 (1 - z^-2) / (1 + a1 z^-1 + a2 z^-2) (the form of BandPassCoefficients) through the
    bilinear transform, with both edges prewarped. Its
    response meets the class 1 limits of IEC 61260-1 (Class1Mask) at every bandwidth; the gain
    at the band's centre is exactly 0 dB, and the bandwidth is scaled so that the band reads pink
    noise as the ideal band x octaves wide does (its effective bandwidth equals the nominal one).

    Stages: the stage rate halves from the input rate until a band's upper edge would no longer
    lie below passFraction of the Nyquist frequency, but not below lowestStageRate, so that a
    10 ms measurement interval still holds enough samples of every band. So the top octave runs
    at the input rate (above about 100 kHz at a halved rate), every octave below at half the rate
    of the one above, and the lowest octaves share the lowest rate.
*/
struct Class1Design
{
    /** The most sections a band has; Sections holds numSections of them. */
    static constexpr int maxSections = 4;

    struct Sections
    {
        std::array<BandPassCoefficients, maxSections> sections {};
        int numSections = 0;

        const BandPassCoefficients* begin() const noexcept { return sections.data(); }
        const BandPassCoefficients* end() const noexcept { return sections.data() + numSections; }
        const BandPassCoefficients& operator[] (size_t i) const noexcept { return sections[i]; }
    };

    /** The prototype's order, and so the number of sections, for a resolution: 4 up to 1/12
        octave, 3 from 1/24 octave on. The wide bands need the eighth order where their upper
        half nears the Nyquist frequency (the transform squeezes it there, widening the band's
        prototype); the narrow ones meet the limits with the sixth order up to 0.9 of it. */
    static int orderFor (int bandsPerOctave) noexcept { return bandsPerOctave <= 12 ? 4 : 3; }

    /** Share of a stage's Nyquist frequency up to which its bands' upper edges reach; the half-band
        filters between the stages pass up to there. */
    static constexpr double passFraction = 0.9;

    /** No stage runs below this rate in Hz: a 10 ms interval holds at least 24 of its samples. */
    static constexpr double lowestStageRate = 2400.0;

    /** The half-band filters' limits: ripple in the pass band, attenuation of what would fold
        onto it. */
    static constexpr double maxDecimatorRippleDb = 0.01;
    static constexpr double decimatorAttenuationDb = 85.0;

    /** The sections for a band at a stage rate, its edges at frequency * 2^(+-widthScale *
        octaveFraction / 2) (an edge beyond 0.98 of the stage's Nyquist frequency is held
        there), scaled to 0 dB at the centre frequency. */
    static Sections design (double stageRate, double frequency, double octaveFraction, double widthScale, int order) noexcept;

    /** What those sections pass of pink noise: the integral of |H|^2 with the weight 1/f from 0
        to the stage's Nyquist frequency, as BandPassCoefficients::pinkNoisePower counts it (an
        ideal band x octaves wide: x ln 2). */
    static double pinkNoisePower (double stageRate, double frequency, double octaveFraction, double widthScale, int order) noexcept;

    /** The band's design with the width scale that makes it read pink noise as the ideal band
        (of a band reaching past the input's Nyquist frequency, its share below it). */
    static Sections normalisedDesign (double stageRate, double inputRate, double frequency, double octaveFraction, int order) noexcept;

    /** How many times the input rate is halved for a band: the stage whose rate it runs at. */
    static int stageOf (double inputRate, double frequency, double octaveFraction) noexcept;

    /** The highest stage edge: a stage at `stageRate` holds bands whose upper edges lie at most
        here, so the half-band filter into it passes up to here. */
    static double stagePassEdge (double stageRate) noexcept { return passFraction * stageRate * 0.5; }

    /** True if a band's sections would misread as single-precision biquads at this stage rate
        (BandPassCoefficients::needsDoublePrecision of any section, for tones around the band's
        centre): bands far below their stage's Nyquist frequency, which the lowest stage holds. */
    static bool needsDoublePrecision (const Sections& sections, double stageRate, double frequency, double octaveFraction) noexcept;

    /** |H| of the sections at a frequency in radians per sample. */
    static double gain (const Sections& sections, double omega) noexcept;
};
