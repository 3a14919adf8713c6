#include "tools/AudioFileHeader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Every field the header gives lies in the first bytes of its chunk; a scan that meets more
// chunks than this is reading something else.
constexpr int bodyBytesToRead = 64;
constexpr int maxChunks = 1000;

bool hasId (const juce::uint8* p, const char* id) noexcept
{
    return std::memcmp (p, id, 4) == 0;
}

juce::uint32 readUInt32 (const juce::uint8* p, bool bigEndian) noexcept
{
    return bigEndian ? juce::ByteOrder::bigEndianInt (p) : juce::ByteOrder::littleEndianInt (p);
}

juce::uint16 readUInt16 (const juce::uint8* p, bool bigEndian) noexcept
{
    return bigEndian ? juce::ByteOrder::bigEndianShort (p) : juce::ByteOrder::littleEndianShort (p);
}

/** An 80-bit IEEE extended number, as AIFF stores its sample rate. */
double readExtended (const juce::uint8* p) noexcept
{
    const auto exponent = (int) (readUInt16 (p, true) & 0x7fff);
    const auto mantissa = ((juce::uint64) juce::ByteOrder::bigEndianInt (p + 2) << 32) | juce::ByteOrder::bigEndianInt (p + 6);

    if (exponent == 0 && mantissa == 0)
        return 0.0;

    // The largest exponent marks infinity or NaN, with or without the explicit integer bit: only
    // the fraction below that bit tells them apart.
    if (exponent == 0x7fff)
    {
        if ((mantissa & 0x7fffffffffffffffULL) != 0)
            return std::numeric_limits<double>::quiet_NaN();

        return (p[0] & 0x80) != 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }

    const auto value = std::ldexp ((double) mantissa, exponent - 16383 - 63);
    return (p[0] & 0x80) != 0 ? -value : value;
}

void readWavFormat (AudioFileHeader& header, const juce::uint8* body, size_t size, bool bigEndian)
{
    if (size < 16)
        return;

    auto format = readUInt16 (body, bigEndian);
    header.numChannels = readUInt16 (body + 2, bigEndian);
    header.sampleRate = readUInt32 (body + 4, bigEndian);
    header.bitsPerSample = readUInt16 (body + 14, bigEndian);

    // WAVE_FORMAT_EXTENSIBLE: the real format is the first two bytes of the sub-format GUID,
    // whose remaining bytes are the same for PCM and IEEE float.
    if (format == 0xfffe && size >= 40)
        format = readUInt16 (body + 24, bigEndian);

    header.floatingPoint = format == 3;
    header.knownEncoding = format == 1 || format == 3;
}

void readAiffCommon (AudioFileHeader& header, const juce::uint8* body, size_t size, bool compressedForm)
{
    if (size < 18)
        return;

    header.numChannels = readUInt16 (body, true);
    header.bitsPerSample = readUInt16 (body + 6, true);
    header.sampleRate = readExtended (body + 8);
    header.knownEncoding = true;

    if (! compressedForm || size < 22)
        return;

    const auto* type = body + 18;
    header.bigEndian = ! hasId (type, "sowt");
    header.floatingPoint = hasId (type, "fl32") || hasId (type, "FL32") || hasId (type, "fl64") || hasId (type, "FL64");
    header.knownEncoding = header.floatingPoint || hasId (type, "NONE") || hasId (type, "twos") || hasId (type, "sowt");
}
} // namespace

double AudioFileHeader::getMaxSampleRate() const noexcept
{
    return container == Container::aiff ? (double) ((1 << 30) - 1) : (double) std::numeric_limits<juce::int32>::max();
}

int AudioFileHeader::getBytesPerFrame() const noexcept
{
    if (numChannels <= 0 || bitsPerSample <= 0 || bitsPerSample % 8 != 0)
        return 0;

    return numChannels * (bitsPerSample / 8);
}

AudioFileHeader AudioFileHeader::read (juce::InputStream& stream)
{
    const auto start = stream.getPosition();
    const auto end = stream.getTotalLength();
    juce::uint8 data[12] {};
    AudioFileHeader header;

    if (stream.read (data, sizeof (data)) < (int) sizeof (data))
        return header;

    const bool rf64 = hasId (data, "RF64");
    const bool wav = (hasId (data, "RIFF") || hasId (data, "RIFX") || rf64) && hasId (data + 8, "WAVE");
    const bool aiff = hasId (data, "FORM") && (hasId (data + 8, "AIFF") || hasId (data + 8, "AIFC"));

    if (! wav && ! aiff)
        return header;

    // Both are a 12-byte file header followed by chunks of a 4-byte id and a 4-byte size;
    // WAV chunk sizes are little-endian (big-endian in RIFX), AIFF's big-endian. Each chunk is
    // visited where it starts, so one after the data (a WAV's format, an AIFF's common chunk)
    // is found however long the data is; the first bytes of its body are all that is read.
    header.container = wav ? Container::wav : Container::aiff;
    const bool bigEndianSizes = aiff || hasId (data, "RIFX");
    const bool compressedForm = hasId (data + 8, "AIFC");
    header.bigEndian = bigEndianSizes;
    juce::int64 rf64DataBytes = -1;
    juce::int64 position = start + 12;

    for (int chunk = 0; chunk < maxChunks && position + 8 <= end && stream.setPosition (position); ++chunk)
    {
        juce::uint8 chunkHeader[8];
        juce::uint8 bodyData[bodyBytesToRead] {};

        if (stream.read (chunkHeader, sizeof (chunkHeader)) < (int) sizeof (chunkHeader))
            break;

        const auto* id = chunkHeader;
        const auto chunkSize = (juce::int64) readUInt32 (id + 4, bigEndianSizes);
        const auto body = position + 8;
        const auto available = (size_t) std::max ((juce::int64) 0, (juce::int64) stream.read (bodyData, sizeof (bodyData)));

        if (wav && hasId (id, "fmt ") && header.numChannels < 0)
        {
            readWavFormat (header, bodyData, available, bigEndianSizes);
            header.formatAfterData = header.dataStart >= 0;
        }
        else if (wav && hasId (id, "ds64") && available >= 16)
            rf64DataBytes = (juce::int64) (((juce::uint64) readUInt32 (bodyData + 12, false) << 32)
                                           | readUInt32 (bodyData + 8, false));
        else if (aiff && hasId (id, "COMM"))
            readAiffCommon (header, bodyData, available, compressedForm);
        else if (wav && hasId (id, "data") && header.dataStart < 0)
        {
            header.dataStart = body;
            header.declaredDataBytes = rf64 ? rf64DataBytes : chunkSize;

            if (chunkSize == 0xffffffff && ! rf64)
                header.declaredDataBytes = -1;
        }
        else if (aiff && hasId (id, "SSND") && available >= 8 && header.dataStart < 0)
        {
            // AIFF allows the sound data before the common chunk, so the scan goes on.
            header.dataStart = body + 8 + readUInt32 (bodyData, true);
            header.declaredDataBytes = chunkSize - 8;
        }

        position = body + chunkSize + (chunkSize & 1);
    }

    return header;
}
