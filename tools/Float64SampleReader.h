#pragma once

#include "tools/AudioFileHeader.h"

#include <juce_audio_formats/juce_audio_formats.h>

/**
    Reads 64-bit IEEE float samples from a WAV or AIFF-C file, which the framework's readers
    refuse, as 32-bit floats: the analysis engine works in single precision, so nothing it could
    measure is lost. The header gives the layout; the samples are read from the stream.
    One thread at a time.
*/
class Float64SampleReader : public juce::AudioFormatReader
{
public:
    /** True if the header describes samples this class reads: 64-bit float, a data chunk and a
        sample rate the framework's reader of the same container would take. */
    static bool canRead (const AudioFileHeader& header) noexcept;

    /** Takes ownership of the stream; the header must pass canRead(). */
    Float64SampleReader (juce::InputStream* stream, const AudioFileHeader& header);

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    juce::int64 dataStart;
    bool bigEndian;
    int framesPerRead = 1;
    juce::HeapBlock<char> frames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Float64SampleReader)
};
