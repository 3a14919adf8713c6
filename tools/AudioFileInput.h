#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>

/**
    The audio that ostrel-render analyses: a file, or standard input ("-"). The format is found
    from the content, by offering it to each of the framework's readers (WAV, AIFF and AIFF-C,
    FLAC, Ogg Vorbis) and, for 64-bit float WAV or AIFF-C, to Float64SampleReader; the name's
    extension plays no part.

    What cannot be analysed is refused with one sentence that says why: no such file, a folder,
    a device or FIFO, an empty input, a format no reader takes, a header that declares no
    channels, no samples, or a sample rate too low for any analysis band.

    The reader's length is what the input holds, not what its header claims: for WAV and AIFF
    it is limited to the whole frames present, and lowered while reading if the file is cut short
    meanwhile (the analysis then ends there); for FLAC it is limited to the samples the frames
    decode to, counted once when the input is opened (one extra decoding pass). getDeclaredLength()
    keeps the header's claim so the difference can be reported. Standard input that is a pipe
    rather than a redirected file is a stream: a WAV or AIFF header's length there is a
    placeholder, and the input is read to its end without a claim to compare.

    WAV and AIFF frames larger than the framework's readers can take (5760 bytes) are refused, as
    are 64-bit float files at rates the other readers would refuse. One thread at a time.
*/
class AudioFileInput
{
public:
    /** Standard input is copied into an anonymous temporary file (removed by the system when
        the program ends, however it ends) because the readers seek; beyond this size it is
        refused. */
    static constexpr juce::int64 maxStandardInputBytes = (juce::int64) 4 << 30;

    /** The path that stands for standard input. */
    static constexpr const char* standardInputPath = "-";

    ~AudioFileInput();

    /** Opens a file; null with error set to a sentence that starts with the file's path. Only a
        regular file is opened (a link to one included), once: its size and everything read come
        from that descriptor, so the file is read as it was opened however its name changes.
        offerStandardInput adds to the refusal of a device or FIFO that '-' reads standard input. */
    static std::unique_ptr<AudioFileInput> open (const juce::File& file, juce::String& error, bool offerStandardInput = true);

    /** Reads standard input to its end and opens what it held; null with error set. */
    static std::unique_ptr<AudioFileInput> openStandardInput (juce::String& error);

    /** The reader, its length limited to what the input holds (lowered while it is read if the
        input is cut short meanwhile). */
    juce::AudioFormatReader& getReader() noexcept { return *reader; }
    const juce::AudioFormatReader& getReader() const noexcept { return *reader; }

    /** The reader's length in frames when the input was opened. */
    juce::int64 getLengthWhenOpened() const noexcept { return lengthWhenOpened; }

    /** The length in frames the header declares, or -1 if it declares none or the format gives
        the real length anyway (Ogg Vorbis is decoded to its end). */
    juce::int64 getDeclaredLength() const noexcept { return declaredLength; }

    /** Whether the input holds audio after the length its header declares, which the reader
        leaves out (a FLAC stream with more frames than its STREAMINFO counts). */
    bool holdsMoreThanDeclared() const noexcept { return holdsMore; }

    /** The file's name, or "standard input". */
    const juce::String& getName() const noexcept { return name; }

    /** The quoted path, or "standard input", to start a message with. */
    const juce::String& getDescription() const noexcept { return description; }

private:
    class OpenedData;
    using StreamFactory = std::function<std::unique_ptr<juce::InputStream>()>;

    AudioFileInput() = default;

    bool openContent (const StreamFactory& createStream, const std::function<juce::int64()>& currentSize,
                      juce::String& error);

    std::unique_ptr<OpenedData> data;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::int64 declaredLength = -1, lengthWhenOpened = 0;
    bool holdsMore = false;
    bool fromStream = false; ///< standard input that is not a regular file: its length is what arrives
    juce::String name, description;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFileInput)
};
