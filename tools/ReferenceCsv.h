#pragma once

#include "display/SpectrumCurve.h"

#include <juce_core/juce_core.h>

/**
    Reads a reference curve from a one-moment CSV that ostrel-render wrote: its header
    ("band,frequency_hz,level_db,rms", maybe followed by more columns) and one row per band,
    bands numbered from 0. The frequencies and level_db become the curve; its resolution is the
    one whose bands per octave the frequencies are spaced at. Any thread.
*/
class ReferenceCsv
{
public:
    /** The largest file read, far more than the finest resolution's table takes. */
    static constexpr juce::int64 maxFileBytes = 1 << 20;

    /** Reads the file; on failure returns an empty curve and sets error to the reason. */
    static SpectrumCurve read (const juce::File& file, juce::String& error);

    /** Reads the CSV's text; on failure returns an empty curve and sets error to the reason. */
    static SpectrumCurve parse (const juce::String& text, juce::String& error);

    /** The resolution index whose bands per octave the ascending frequencies are spaced at
        (within 2 %), or -1. */
    static int resolutionOf (const std::vector<double>& frequencies);
};
