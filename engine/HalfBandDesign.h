#pragma once

#include <vector>

/**
    The design of the half-band low-pass filters that halve the sample rate between the octaves of
    the class 1 band bank: linear-phase FIR filters whose every second tap is zero, so that a
    decimator computes only every second output from the odd taps and the centre.

    A half-band filter is symmetric about a quarter of its input rate: it passes
    [0, passEdge] and stops [1/2 - passEdge, 1/2] (in cycles per input sample), and what it lets
    through from the stop band folds, after keeping every second sample, onto the pass band.
    The taps are the ideal half-band's, sin(pi n / 2) / (pi n), under a Kaiser window; the
    length is the shortest that meets the limits, found by evaluating the response.

    Pure functions; any thread.
*/
struct HalfBandDesign
{
    /** The taps h[1], h[3], ..., h[M] of a half-band filter (h[0] = 1/2, h[-n] = h[n], even taps
        zero): the shortest whose pass band [0, passEdge] stays within maxRippleDb of 0 dB and
        whose stop band [1/2 - passEdge, 1/2] lies at least stopAttenuationDb down.
        @param passEdge  in cycles per input sample, below 1/4 */
    static std::vector<double> design (double passEdge, double maxRippleDb, double stopAttenuationDb);

    /** The gain of those taps at a frequency in cycles per input sample (real: the filter has
        linear phase about its centre tap). */
    static double response (const std::vector<double>& oddTaps, double frequency) noexcept;

    /** The filter's delay in samples of its input rate: its centre tap's index, M. */
    static int delay (const std::vector<double>& oddTaps) noexcept { return 2 * (int) oddTaps.size() - 1; }
};
