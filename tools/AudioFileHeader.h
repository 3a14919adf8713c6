#pragma once

#include <juce_core/juce_core.h>

/**
    The layout of a WAV (RIFF, RIFX or RF64) or AIFF/AIFF-C file as its header declares it: the
    sample format and where the sample data starts. Read from the starts of a stream's chunks,
    with no trust in the declared sizes; used to explain files no reader accepts, to read the sample
    formats the framework's readers refuse (64-bit float), and to compare what a header claims
    with what the file holds. Any thread.
*/
struct AudioFileHeader
{
    enum class Container
    {
        none,
        wav,
        aiff
    };

    Container container = Container::none;
    int numChannels = -1; ///< -1 when the format chunk is missing or cut short
    int bitsPerSample = 0;
    double sampleRate = 0.0;
    bool floatingPoint = false;         ///< IEEE float samples (WAV format 3, its extensible form, AIFF-C fl32/fl64)
    bool bigEndian = false;             ///< sample byte order
    bool knownEncoding = false;         ///< integer or float samples without compression
    juce::int64 dataStart = -1;         ///< offset of the first sample frame; -1 if no data chunk was found
    juce::int64 declaredDataBytes = -1; ///< the data chunk's declared size; -1 when a WAV says "unknown" (all ones)
    bool formatAfterData = false;       ///< a WAV's format chunk comes after its data chunk

    /** The highest sample rate the framework's reader of this container takes: a WAV's rate as
        a signed 32-bit number, an AIFF's below 2^30. */
    double getMaxSampleRate() const noexcept;

    /** Whether the sample rate is one the container's reader takes: 1 Hz up to the maximum. */
    bool hasReadableSampleRate() const noexcept { return sampleRate >= 1.0 && sampleRate <= getMaxSampleRate(); }

    /** Bytes in one frame of samples, or 0 if the header does not give a usable layout. */
    int getBytesPerFrame() const noexcept;

    /** Reads the header from the stream's current position (which it moves). */
    static AudioFileHeader read (juce::InputStream& stream);
};
