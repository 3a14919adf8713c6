#pragma once

#include "engine/BandPassCoefficients.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** One analysis band: its centre frequency and the band-pass biquad that isolates it. */
struct Band
{
    double frequency = 0.0;             ///< centre frequency in Hz
    double q = 0.0;                     ///< the quality factor of its design: the resolution's,
                                        ///< or a lower one where the resolution's would read
                                        ///< narrower than nominal (near Nyquist)
    juce::IIRCoefficients coefficients; ///< b0, b1, b2, a1, a2 normalised so that a0 = 1, single precision
    BandPassCoefficients exact;         ///< the same design in double precision
    bool doublePrecision = false;       ///< the bank runs the exact design in double precision, since the
                                        ///< single-precision biquad would misread (BandPassCoefficients)
};
