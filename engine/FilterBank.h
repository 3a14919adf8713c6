#pragma once

#include "engine/BandPlan.h"

#include <juce_core/juce_core.h>

#include <vector>

/**
    What the engine runs: a bank of band-pass filters over the bands of one plan, fed multichannel
    audio, with the level measurement of each band: the band-filtered mono average of the
    channels, its RMS in 10 ms intervals averaged over the last K intervals.

    Two kinds: the plan's own biquads at the input rate (WideIIRFilter), and the class 1 bank,
    sharper bands at rates halved octave by octave (Class1FilterBank).
*/
class FilterBank
{
public:
    virtual ~FilterBank() = default;

    /** Copies the smoothed levels and changes into the two vectors if both have the bank's
        band count or the plan's band count; otherwise leaves them untouched. Never resizes.
        Any thread; takes the bank lock. */
    virtual void getLevels (std::vector<float>& levels, std::vector<float>& changes) = 0;

    /** How many measurement intervals (10 ms each) have ended since the bank was made; wraps
        at 2^32. Any thread; takes the bank lock. */
    virtual juce::uint32 getIntervalCount() = 0;

    /** Sets the averaging time in ms: K = ms / 10 intervals (takes the bank lock; allocates). */
    virtual void setAveragingTime (float ms) = 0;

    /** Zeroes every filter state; levels and history stay (takes the bank lock). */
    virtual void reset() = 0;

    /** Analyses one block (audio thread; takes the bank lock; allocates only when the channel
        count changes). The input is read, never written. */
    virtual void process (const float* const* channels, int numSamples, int numChannels) noexcept = 0;

    /** The plan the bank was created for (no lock). */
    virtual const BandPlan& getBandPlan() const = 0;

    /** Number of bands the bank holds (the resolution table's bank size). */
    virtual int getCapacity() const noexcept = 0;
};
