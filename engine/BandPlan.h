#pragma once

#include "engine/Band.h"
#include "engine/Resolution.h"

#include <vector>

/** Quality factor of a band-pass that is x octaves wide: Q = sqrt(2^x) / (2^x - 1). */
double octaveFractionQ (double octaveFraction);

/**
    The analysis bands of one resolution at one sample rate: centre frequencies spaced in equal
    fractions of an octave around 440 Hz, each with its band-pass coefficients and the precision
    its filter needs.

    Plain data: copied whole by the filter bank and by readers; its users lock around it.
*/
struct BandPlan
{
    static constexpr int maxResolution = numResolutions - 1;

    /** The lowest sample rate with bands, in Hz: the anchor band at 440 Hz must lie at or below
        the Nyquist frequency. */
    static constexpr double minSampleRate = 880.0;

    int resolution = 0;      ///< 0 = 1/1 octave ... 7 = 1/192 octave
    std::vector<Band> bands; ///< ascending frequency; empty until built
    double sampleRate = 0.0; ///< the true rate the plan was last built for

    /** Bands per octave for a resolution index (the resolution table's value; indices outside
        0 .. maxResolution are clamped to it). */
    static int bandsPerOctave (int resolution) noexcept;

    /** Rebuilds the bands for the current resolution at the given rate (message thread).
        Each band gets its quality factor (the resolution's, or a lower one that keeps its width
        near Nyquist: BandPassCoefficients::bandwidthKeepingQ), its design in double
        precision, its single-precision coefficients and whether the bank must run it in
        double precision.

        Rates below minSampleRate give an empty plan, since no band around 440 Hz fits below
        their Nyquist frequency; so do resolutions above 7, for which no filter bank exists.
    */
    void build (double newSampleRate);
};
