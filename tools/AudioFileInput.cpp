#include "tools/AudioFileInput.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int headerBytesToScan = 1 << 16;

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String hertz (double rate)
{
    const bool whole = rate == std::floor (rate) && std::abs (rate) < 1.0e15;
    return (whole ? juce::String ((juce::int64) rate) : juce::String (rate)) + " Hz";
}

juce::uint32 readUInt32 (const juce::uint8* p, bool bigEndian) noexcept
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (p) : juce::ByteOrder::littleEndianInt (p);
}

bool hasId (const juce::uint8* p, const char* id) noexcept
{
    return std::memcmp (p, id, 4) == 0;
}
} // namespace

int AudioFileInput::declaredChannelCount (const juce::File& file)
{
    juce::MemoryBlock header;
    {
        juce::FileInputStream stream (file);

        if (stream.failedToOpen())
            return -1;

        stream.readIntoMemoryBlock (header, headerBytesToScan);
    }

    const auto* data = static_cast<const juce::uint8*> (header.getData());
    const auto size = header.getSize();

    if (size < 12)
        return -1;

    const bool wav = (hasId (data, "RIFF") || hasId (data, "RIFX") || hasId (data, "RF64")) && hasId (data + 8, "WAVE");
    const bool aiff = hasId (data, "FORM") && (hasId (data + 8, "AIFF") || hasId (data + 8, "AIFC"));

    if (! wav && ! aiff)
        return -1;

    // Both are a 12-byte file header followed by chunks of a 4-byte id and a 4-byte size;
    // WAV chunk sizes are little-endian (big-endian in RIFX), AIFF's big-endian.
    const bool bigEndian = aiff || hasId (data, "RIFX");
    const char* formatChunk = wav ? "fmt " : "COMM";
    const size_t channelsOffset = wav ? 2 : 0;
    size_t position = 12;

    while (position + 8 <= size)
    {
        const auto chunkSize = (size_t) readUInt32 (data + position + 4, bigEndian);
        const auto body = position + 8;

        if (hasId (data + position, formatChunk))
        {
            if (body + channelsOffset + 2 > size)
                return -1;

            const auto* p = data + body + channelsOffset;
            return bigEndian ? (int) juce::ByteOrder::bigEndianShort (p) : (int) juce::ByteOrder::littleEndianShort (p);
        }

        position = body + chunkSize + (chunkSize & 1);
    }

    return -1;
}

std::unique_ptr<juce::AudioFormatReader> AudioFileInput::open (const juce::File& file, juce::String& error)
{
    if (file.isDirectory())
    {
        error = quoted (file) + " is a folder, not an audio file";
        return nullptr;
    }

    if (! file.existsAsFile())
    {
        error = quoted (file) + ": no such file";
        return nullptr;
    }

    if (file.getSize() == 0)
    {
        error = quoted (file) + " is empty (0 bytes)";
        return nullptr;
    }

    {
        juce::FileInputStream probe (file);

        if (probe.failedToOpen())
        {
            error = quoted (file) + " cannot be opened: " + probe.getStatus().getErrorMessage();
            return nullptr;
        }
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
    {
        // The readers refuse a header without channels; say so rather than blame the format.
        if (declaredChannelCount (file) == 0)
            error = quoted (file) + " has no audio channels (its header declares 0)";
        else
            error = quoted (file)
                    + " is not a readable WAV, AIFF, FLAC or Ogg Vorbis file (unsupported format or damaged)";

        return nullptr;
    }

    if (reader->numChannels == 0)
    {
        error = quoted (file) + " has no audio channels";
        return nullptr;
    }

    if (reader->lengthInSamples <= 0)
    {
        error = quoted (file) + " contains no audio (0 samples)";
        return nullptr;
    }

    if (! (reader->sampleRate >= minSampleRate))
    {
        error = quoted (file) + " has a sample rate of " + hertz (reader->sampleRate) + "; the analyser needs at least "
                + hertz (minSampleRate);
        return nullptr;
    }

    return reader;
}
