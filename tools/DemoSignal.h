#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    The built-in demo input of ostrel-render: tones over pink noise, generated from a fixed seed
    so that every run produces the same samples.

    Stereo at 48 kHz, 8 seconds: a bed of pink noise at about -34 dBFS RMS with bursts of pink
    noise (-14 dBFS, decaying) every 375 ms, independent per channel; a 110 Hz tone at -16 dBFS;
    a 1 kHz tone at -12 dBFS with a slow tremolo; a 3.5 kHz tone at -24 dBFS in the left channel
    only; and a sine sweeping from 40 Hz to 12 kHz at -18 dBFS over the whole length. Peaks stay
    below full scale.
*/
class DemoSignal
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr double lengthSeconds = 8.0;
    static constexpr int numChannels = 2;
    static constexpr juce::int64 seed = 0x4f7374726c;

    /** Generates the whole signal (allocates about 3 MB). Any thread. */
    static juce::AudioBuffer<float> generate();
};
