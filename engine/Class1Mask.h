#pragma once

/**
    The class 1 acceptance limits of IEC 61260-1:2014 on a band-pass filter's relative
    attenuation: how many dB a band may read below (or, at most 0.4 dB, above) what it reads at its
    exact mid-band frequency, at a normalised frequency Omega = f / f_m.

    The standard tabulates the limits for octave bands at Omega = G^e (its Table 1) and maps them
    to bandwidth designator 1/b by its Formula (9),
        Omega_b = 1 + (G^(1/(2b)) - 1) / (G^(1/2) - 1) (Omega_1 - 1)     (Omega_1 >= 1),
    mirrors them below the mid-band frequency (Formula (10): the limits at Omega hold at 1/Omega)
    and interpolates linearly in lg Omega between the points (Formula (11)). With Ostrel's bands,
    G = 2: consecutive bands lie 2^(1/b) apart. The standard covers b = 1, 2, 3, 6, 12 and 24; the
    same formulas at 48, 96 and 192 bands per octave are this analyser's extension.

    Pure functions; any thread.
*/
struct Class1Mask
{
    /** Acceptance limits on the relative attenuation in dB at one normalised frequency. */
    struct Limits
    {
        double minimumDb; ///< the attenuation may not be lower (negative: a gain)
        double maximumDb; ///< the attenuation may not be higher; infinite outside the pass band
    };

    /** The limits for a band of 1/bandsPerOctave octave at Omega = f / f_m (> 0). At a band edge
        exactly, the pass band's limits hold. */
    static Limits limits (int bandsPerOctave, double normalisedFrequency) noexcept;

    /** Omega_b for the octave-band point G^exponent (exponent >= 0) at 1/bandsPerOctave octave:
        Formula (9). */
    static double breakpoint (int bandsPerOctave, double exponent) noexcept;

    /** The highest octave-band exponent the table lists: from G^4 on the minimum stays at its
        last value. */
    static constexpr double lastExponent = 4.0;
};
