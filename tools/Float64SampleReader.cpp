/*
 * Decodes 64-bit float WAV and AIFF-C sample data into the float buffers the framework's readers
 * fill. The constructor takes layout and length from an already parsed header. readSamples then
 * seeks to the first wanted frame, reads blocks of whole frames into one scratch buffer and
 * converts each sample by the header's byte order.
 */
#include "tools/Float64SampleReader.h"

namespace
{
constexpr int bytesPerRead = 1 << 16; // at least one frame, however many channels a header declares
constexpr int bytesPerSample = 8;
} // namespace

bool Float64SampleReader::canRead (const AudioFileHeader& header) noexcept
{
    // Needs a known container and a non-negative data offset, since the constructor names the
    // reader by container and readSamples seeks from dataStart.
    return header.container != AudioFileHeader::Container::none && header.floatingPoint && header.bitsPerSample == 64
           && header.numChannels > 0 && header.hasReadableSampleRate() && header.dataStart >= 0;
}

Float64SampleReader::Float64SampleReader (juce::InputStream* stream, const AudioFileHeader& header)
    : juce::AudioFormatReader (stream, header.container == AudioFileHeader::Container::wav ? "WAV file" : "AIFF file"),
      dataStart (header.dataStart),
      bigEndian (header.bigEndian)
{
    jassert (canRead (header));
    sampleRate = header.sampleRate;
    numChannels = (unsigned int) header.numChannels;
    bitsPerSample = 64;
    usesFloatingPointData = true;

    const auto bytesPerFrame = (juce::int64) header.getBytesPerFrame();
    // Without a declared data size, the length is whatever the stream holds past the data start.
    const auto dataBytes = header.declaredDataBytes >= 0 ? header.declaredDataBytes
                                                         : std::max ((juce::int64) 0, stream->getTotalLength() - dataStart);
    // Integer division drops a partial last frame: with 2 channels (16 bytes per frame) and 100
    // data bytes, the length is 6 frames.
    lengthInSamples = dataBytes / bytesPerFrame;
    // Stereo gets 65536 / 16 = 4096 frames per block; a frame larger than 64 KiB still gets one
    // frame per block, and the scratch buffer is sized to match.
    framesPerRead = std::max (1, bytesPerRead / (int) bytesPerFrame);
    frames.malloc ((size_t) (framesPerRead * bytesPerFrame));
}

bool Float64SampleReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                                       juce::int64 startSampleInFile, int numSamples)
{
    // The framework helper zeroes what lies past lengthInSamples and shortens numSamples to what
    // remains, so the loop only reads frames that exist.
    clearSamplesBeyondAvailableLength (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);

    if (numSamples <= 0)
        return true;

    const auto channels = (int) numChannels;
    const auto bytesPerFrame = channels * bytesPerSample;

    if (! input->setPosition (dataStart + startSampleInFile * bytesPerFrame))
        return false;

    while (numSamples > 0)
    {
        const auto count = std::min (framesPerRead, numSamples);
        const auto wanted = count * bytesPerFrame;
        const auto got = std::max (0, input->read (frames.get(), wanted));

        // A short read leaves silence, as the framework's readers do.
        std::memset (frames.get() + got, 0, (size_t) (wanted - got));

        for (int c = 0; c < numDestChannels; ++c)
        {
            if (destSamples[c] == nullptr)
                continue;

            // With usesFloatingPointData set, the destination int buffers hold floats.
            auto* dest = reinterpret_cast<float*> (destSamples[c] + startOffsetInDestBuffer);

            // Destination channels beyond the file's channel count are filled with silence.
            if (c >= channels)
            {
                juce::FloatVectorOperations::clear (dest, count);
                continue;
            }

            for (int i = 0; i < count; ++i)
            {
                const auto* p = frames.get() + (size_t) (i * bytesPerFrame + c * bytesPerSample);
                const auto bits = bigEndian ? juce::ByteOrder::bigEndianInt64 (p) : juce::ByteOrder::littleEndianInt64 (p);
                double value;
                // memcpy moves the bit pattern into a double without breaking aliasing rules.
                std::memcpy (&value, &bits, sizeof (value));
                dest[i] = (float) value;
            }
        }

        startOffsetInDestBuffer += count;
        numSamples -= count;
    }

    return true;
}
