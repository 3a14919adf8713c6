#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    What the display reads for three test signals at each resolution, measured by running them
    through OfflineAnalyser (the plug-in's processor, default averaging time and block size) at
    48 kHz, for the README and `ostrel-render --level-table`:

    - a sine at full scale (peak 1) and at -20 dBFS, at the centre of the band nearest 1 kHz:
      the highest bar at the end of 1.5 s;
    - pink noise whose spectrum holds -20 dBFS RMS between 20 Hz and 20 kHz (-30 dB in every
      octave): the bars of the octave around 1 kHz, their power averaged over 4 s after the
      first half second.

    Message thread (or any single thread).
*/
class LevelReadingTable
{
public:
    /** The readings of one resolution, in dB as displayed. */
    struct Row
    {
        int resolution = 0;
        float fullScaleSine = 0.0f;
        float quietSine = 0.0f;
        float pinkNoise = 0.0f;
    };

    static constexpr double sampleRate = 48000.0;

    /** Measures one resolution (index 0 .. 7); takes up to a few seconds at 1/192 octave. */
    static Row measure (int resolution);

    /** The eight resolutions measured in turn; takes a few seconds. */
    static std::vector<Row> measureAll();

    /** The rows as a Markdown table, one decimal, with its header. */
    static juce::String markdown (const std::vector<Row>& rows);
};
