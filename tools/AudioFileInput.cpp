#include "tools/AudioFileInput.h"

#include "engine/BandPlan.h"
#include "engine/NumberText.h"
#include "tools/AudioFileHeader.h"
#include "tools/Float64SampleReader.h"

#include <FLAC/stream_decoder.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String hertz (double rate)
{
    return NumberText::plain (rate) + " Hz";
}

/** "a sample rate of 48000 Hz", or, for a rate that is no number of hertz, what it is. */
juce::String sampleRateText (double rate)
{
    if (std::isnan (rate))
        return "a sample rate that is not a number (NaN)";

    if (std::isinf (rate))
        return rate > 0.0 ? "an infinite sample rate" : "a sample rate of minus infinity";

    return "a sample rate of " + hertz (rate);
}

/** Passes reads to another reader with the length limited to the frames the input holds. They
    are asked for again before every read, so a file cut short while it is read ends where its
    data ends instead of going on as silence. */
class HeldLengthReader : public juce::AudioFormatReader
{
public:
    HeldLengthReader (std::unique_ptr<juce::AudioFormatReader> sourceReader, juce::int64 claimedLength,
                      std::function<juce::int64()> heldFramesNow)
        : juce::AudioFormatReader (nullptr, sourceReader->getFormatName()),
          source (std::move (sourceReader)),
          heldFrames (std::move (heldFramesNow))
    {
        sampleRate = source->sampleRate;
        bitsPerSample = source->bitsPerSample;
        numChannels = source->numChannels;
        usesFloatingPointData = source->usesFloatingPointData;
        lengthInSamples = claimedLength;
        limitToHeldFrames();
    }

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        limitToHeldFrames();
        return source->readSamples (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    }

private:
    void limitToHeldFrames()
    {
        lengthInSamples = std::min (lengthInSamples, heldFrames());
        source->lengthInSamples = lengthInSamples; // its reads then give silence past the end
    }

    std::unique_ptr<juce::AudioFormatReader> source;
    std::function<juce::int64()> heldFrames;
};

/** The length a FLAC stream's STREAMINFO declares (0: unknown) and the samples its frames
    really decode to. */
struct FlacLength
{
    juce::int64 declared = 0;
    juce::int64 decoded = 0;
    bool more = false; ///< a frame follows the declared length
};

/** Decodes a FLAC stream once, keeping nothing but the sum of its frames' block sizes. It stops
    at the end of the data (a frame cut short is not counted) or at an error libFLAC cannot
    recover from, and at the first frame past the declared length (noting that there is more),
    so the work is bounded by both the data and the claim. Frames lost in the middle count as the silence libFLAC writes in their
    place, as the framework's reader plays it; skipping frames without decoding them would be
    cheaper but leaves that silence out. Nothing is decoded when the length is unknown: the
    framework's reader then counts the frames itself. Empty if libFLAC cannot start a decoder. */
std::optional<FlacLength> measureFlac (juce::InputStream& stream)
{
    struct Count
    {
        juce::InputStream& stream;
        FlacLength length;
    };

    const auto read = [] (const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data) {
        const auto got = static_cast<Count*> (data)->stream.read (buffer, (int) std::min (*bytes, (size_t) std::numeric_limits<int>::max()));
        *bytes = (size_t) std::max (0, got);
        return got > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    };

    const auto write = [] (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* data) {
        auto& length = static_cast<Count*> (data)->length;

        if (length.decoded >= length.declared)
        {
            length.more = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }

        length.decoded += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    };

    const auto metadata = [] (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
        if (block->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<Count*> (data)->length.declared = (juce::int64) block->data.stream_info.total_samples;
    };

    const auto error = [] (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};

    std::unique_ptr<FLAC__StreamDecoder, decltype (&FLAC__stream_decoder_delete)>
        decoder (FLAC__stream_decoder_new(), &FLAC__stream_decoder_delete);
    Count count { stream, {} };

    // clang-format off
    if (decoder == nullptr
        || FLAC__stream_decoder_init_stream (decoder.get(), read, nullptr, nullptr, nullptr, nullptr, write, metadata,
                                             error, &count) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return std::nullopt;
    // clang-format on

    if (FLAC__stream_decoder_process_until_end_of_metadata (decoder.get()) && count.length.declared > 0)
        FLAC__stream_decoder_process_until_end_of_stream (decoder.get());

    count.length.decoded = std::min (count.length.decoded, count.length.declared);
    return count.length;
}
} // namespace

//==============================================================================
/** The open input: a file opened once, or standard input copied into an anonymous temporary file;
    streams that read it, and its size, all from the one descriptor. A file deleted or replaced
    under its name meanwhile is still the file that was opened, and one cut short is seen as such. */
class AudioFileInput::OpenedData
{
public:
    ~OpenedData()
    {
        if (spool != nullptr)
            std::fclose (spool);
        else if (descriptor >= 0)
            ::close (descriptor);
    }

    /** Opens a file for reading: a regular file only (else error is notRegular). Without
        blocking, so that a FIFO put in its place since it was looked at cannot stop the program.
        False with error set. */
    bool open (const juce::File& file, const juce::String& notRegular, juce::String& error)
    {
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);

        if (descriptor < 0)
        {
            error = quoted (file) + " cannot be opened: " + juce::String (std::strerror (errno));
            return false;
        }

        struct stat status {};

        if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
        {
            error = notRegular;
            return false;
        }

        return true;
    }

    /** Copies standard input to its end; false with error set. */
    bool fill (juce::String& error)
    {
        // tmpfile() unlinks the file at once: nothing is left behind, whatever ends the program.
        spool = std::tmpfile();

        if (spool == nullptr)
        {
            error = "cannot create a temporary file to hold standard input";
            return false;
        }

        descriptor = fileno (spool);
        juce::HeapBlock<char> buffer (bufferBytes);
        juce::int64 size = 0;

        for (;;)
        {
            const auto got = ::read (STDIN_FILENO, buffer.get(), bufferBytes);

            if (got == 0)
                break;

            if (got < 0)
            {
                if (errno == EINTR)
                    continue;

                error = "reading standard input failed: " + juce::String (std::strerror (errno));
                return false;
            }

            if (size + got > maxStandardInputBytes)
            {
                error = "standard input holds more than " + juce::String (maxStandardInputBytes >> 30)
                        + " GiB; save it to a file and give the file's name instead";
                return false;
            }

            if (std::fwrite (buffer.get(), 1, (size_t) got, spool) != (size_t) got)
            {
                error = "cannot hold standard input in a temporary file: " + juce::String (std::strerror (errno));
                return false;
            }

            size += got;
        }

        if (std::fflush (spool) != 0)
        {
            error = "cannot hold standard input in a temporary file: " + juce::String (std::strerror (errno));
            return false;
        }

        return true;
    }

    /** The size of what was opened now, by its descriptor (0 if that fails). */
    juce::int64 getSize() const noexcept
    {
        struct stat status {};
        return ::fstat (descriptor, &status) == 0 ? (juce::int64) status.st_size : 0;
    }

    /** A stream over the data with its own position. */
    std::unique_ptr<juce::InputStream> createStream() const { return std::make_unique<Stream> (*this); }

private:
    class Stream : public juce::InputStream
    {
    public:
        explicit Stream (const OpenedData& d) : data (d) {}

        juce::int64 getTotalLength() override { return data.getSize(); }
        bool isExhausted() override { return position >= data.getSize(); }
        juce::int64 getPosition() override { return position; }

        bool setPosition (juce::int64 newPosition) override
        {
            position = juce::jlimit ((juce::int64) 0, data.getSize(), newPosition);
            return true;
        }

        int read (void* destBuffer, int maxBytesToRead) override
        {
            for (;;)
            {
                const auto got = ::pread (data.descriptor, destBuffer, (size_t) std::max (0, maxBytesToRead), (off_t) position);

                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                    return 0;

                position += got;
                return (int) got;
            }
        }

    private:
        const OpenedData& data;
        juce::int64 position = 0;
    };

    static constexpr size_t bufferBytes = 1 << 20;
    std::FILE* spool = nullptr;
    int descriptor = -1;
};

//==============================================================================
AudioFileInput::~AudioFileInput()
{
    reader.reset(); // before the data it reads
}

std::unique_ptr<AudioFileInput> AudioFileInput::open (const juce::File& file, juce::String& error, bool offerStandardInput)
{
    std::unique_ptr<AudioFileInput> input (new AudioFileInput());
    input->name = file.getFileName();
    input->description = quoted (file);

    // Looked at by name first, so that a device or FIFO is never opened.
    std::error_code ignored;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), ignored);

    if (std::filesystem::is_directory (status))
    {
        error = quoted (file) + " is a folder, not an audio file";
        return nullptr;
    }

    if (! std::filesystem::exists (status))
    {
        error = quoted (file) + ": no such file";
        return nullptr;
    }

    const auto notRegular = quoted (file) + " is not a regular file (a device, FIFO or socket)"
                            + (offerStandardInput ? "; give '" + juce::String (standardInputPath) + "' to read standard input"
                                                  : juce::String());

    if (! std::filesystem::is_regular_file (status))
    {
        error = notRegular;
        return nullptr;
    }

    input->data = std::make_unique<OpenedData>();

    if (! input->data->open (file, notRegular, error))
        return nullptr;

    if (input->data->getSize() == 0)
    {
        error = quoted (file) + " is empty (0 bytes)";
        return nullptr;
    }

    const auto* data = input->data.get();

    if (! input->openContent ([data] { return data->createStream(); }, [data] { return data->getSize(); }, error))
        return nullptr;

    return input;
}

std::unique_ptr<AudioFileInput> AudioFileInput::openStandardInput (juce::String& error)
{
    std::unique_ptr<AudioFileInput> input (new AudioFileInput());
    input->name = input->description = "standard input";

    if (isatty (STDIN_FILENO))
    {
        error = "standard input is a terminal; pipe or redirect an audio file into it";
        return nullptr;
    }

    // Redirected from a file, standard input is that file; anything else (a pipe, a socket) is
    // a stream, whose header cannot have known the length.
    struct stat status {};
    input->fromStream = ::fstat (STDIN_FILENO, &status) != 0 || ! S_ISREG (status.st_mode);
    input->data = std::make_unique<OpenedData>();

    if (! input->data->fill (error))
        return nullptr;

    if (input->data->getSize() == 0)
    {
        error = "standard input is empty (0 bytes)";
        return nullptr;
    }

    const auto* data = input->data.get();

    if (! input->openContent ([data] { return data->createStream(); }, [data] { return data->getSize(); }, error))
        return nullptr;

    return input;
}

bool AudioFileInput::openContent (const StreamFactory& createStream, const std::function<juce::int64()>& currentSize,
                                  juce::String& error)
{
    AudioFileHeader header;

    if (auto stream = createStream())
        header = AudioFileHeader::read (*stream);

    // Each registered reader is offered the content in turn; the first that accepts it reads it.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> found (formats.createReaderFor (createStream()));

    if (found == nullptr && Float64SampleReader::canRead (header))
        found = std::make_unique<Float64SampleReader> (createStream().release(), header);

    if (found == nullptr)
    {
        // The readers refuse a header without channels or with a rate they cannot take; say so
        // rather than blame the format.
        if (header.numChannels == 0)
            error = description + " has no audio channels (its header declares 0)";
        else if (header.bitsPerSample == 64 && header.floatingPoint && ! header.hasReadableSampleRate())
            error = description + " declares " + sampleRateText (header.sampleRate) + "; "
                    + (header.container == AudioFileHeader::Container::wav ? "WAV" : "AIFF") + " files are read at 1 to "
                    + hertz (header.getMaxSampleRate());
        else
            error = description + " is not a readable WAV, AIFF, FLAC or Ogg Vorbis file (unsupported format or damaged)";

        return false;
    }

    // Uncompressed samples at a known place: the length can be checked against the input's size.
    // FLAC is decoded once to count what it holds, as its reader would give silence up to the
    // declared length. Ogg Vorbis (also inside a WAV) ends where its data ends.
    const auto formatName = found->getFormatName();
    const bool uncompressed = formatName == juce::WavAudioFormat().getFormatName()
                              || formatName == juce::AiffAudioFormat().getFormatName();

    // The framework's readers work through a buffer of this many bytes, a whole number of frames
    // at a time; a larger frame would never fit, and a read would go round for ever.
    // The channel count is the header's: the framework's readers take it as a signed 16-bit
    // number, so 32768 channels and more become counts near 2^32.
    constexpr int largestFrameBytes = 5760;
    const auto numChannels = uncompressed && header.numChannels > 0 ? (juce::int64) header.numChannels : (juce::int64) found->numChannels;
    const auto frameBytes = numChannels * (juce::int64) found->bitsPerSample / 8;

    if (uncompressed && dynamic_cast<Float64SampleReader*> (found.get()) == nullptr && frameBytes > largestFrameBytes)
    {
        error = description + " has " + juce::String (numChannels) + " channels of "
                + juce::String (found->bitsPerSample) + " bits, " + juce::String (frameBytes)
                + " bytes a frame; frames of more than " + juce::String (largestFrameBytes)
                + " bytes (2880 channels of 16 bits, 1440 of 32) cannot be read";
        return false;
    }

    if (uncompressed && header.dataStart >= 0 && header.getBytesPerFrame() > 0)
    {
        const auto dataStart = header.dataStart;
        const juce::int64 bytesPerFrame = header.getBytesPerFrame();
        auto claimed = found->lengthInSamples;

        // A WAV whose format chunk follows its data: the framework's reader met the data before
        // it knew the frame size, so it counted no frames; the header's count is the real one.
        if (claimed == 0 && header.formatAfterData && header.declaredDataBytes > 0)
            claimed = header.declaredDataBytes / bytesPerFrame;

        declaredLength = header.declaredDataBytes >= 0 ? claimed : -1;

        // A stream's header was written before its length was known: whatever it says beyond
        // what arrived (sox and espeak-ng write nearly 2^31 bytes, ffmpeg 2^32 - 1, some 0) is a
        // placeholder, and the input is read to its end. A smaller, real claim (other chunks
        // after the data) is kept.
        if (fromStream)
        {
            const auto held = std::max ((juce::int64) 0, currentSize() - dataStart) / bytesPerFrame;
            claimed = claimed > 0 && claimed <= held ? claimed : held;
            declaredLength = -1;
        }

        found = std::make_unique<HeldLengthReader> (std::move (found), claimed, [currentSize, dataStart, bytesPerFrame] {
            return std::max ((juce::int64) 0, currentSize() - dataStart) / bytesPerFrame;
        });
    }
    else if (formatName == juce::FlacAudioFormat().getFormatName())
    {
        const auto stream = createStream();
        const auto flac = stream != nullptr ? measureFlac (*stream) : std::nullopt;

        if (! flac)
        {
            error = description + " cannot be decoded as FLAC";
            return false;
        }

        // The framework keeps only the low 32 bits of the declared length; the claim is reported whole.
        holdsMore = flac->more;

        if (flac->declared > 0)
        {
            declaredLength = flac->declared;
            found = std::make_unique<HeldLengthReader> (std::move (found), flac->declared,
                                                        [held = flac->decoded] { return held; });
        }
    }

    reader = std::move (found);

    if (reader->numChannels == 0)
    {
        error = description + " has no audio channels";
        return false;
    }

    if (reader->lengthInSamples <= 0)
    {
        const auto claim = declaredLength > 0 ? "; its header claims " + juce::String (declaredLength) : juce::String();
        error = description + " contains no audio (0 samples" + claim + ")";
        return false;
    }

    if (! (reader->sampleRate >= BandPlan::minSampleRate))
    {
        error = description + " has " + sampleRateText (reader->sampleRate) + "; the analyser needs at least "
                + hertz (BandPlan::minSampleRate);
        return false;
    }

    lengthWhenOpened = reader->lengthInSamples;
    return true;
}
