#include "display/ColourMap.h"
#include "display/ComparePalette.h"
#include "display/FrequencyAxis.h"
#include "display/FrequencyWeighting.h"
#include "display/GraphColours.h"
#include "display/GraphGeometry.h"
#include "display/LevelAxis.h"
#include "engine/EQOptimizedProcessor.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"
#include "style/Palette.h"
#include "tools/AudioFileInput.h"
#include "tools/GraphImageRenderer.h"
#include "tools/LevelReadingTable.h"
#include "tools/LevelTableWriter.h"
#include "tools/OfflineAnalyser.h"
#include "tools/ReferenceCsv.h"
#include "tools/RenderOptions.h"
#include "tools/SpectrogramBuilder.h"
#include "tools/SpectrogramRenderer.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <complex>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
const juce::File renderTool { OSTREL_RENDER_EXECUTABLE };

/** A folder of its own under the system's temporary folder, removed with everything in it.
    mkdtemp picks and creates the name in one step, so test programs running side by side never
    share a folder. */
struct TempFolder
{
    juce::File root = makeUniqueFolder();

    static juce::File makeUniqueFolder()
    {
        auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                        .getChildFile ("ostrel-render-test-XXXXXX")
                        .getFullPathName()
                        .toStdString();

        if (mkdtemp (path.data()) == nullptr)
            throw std::runtime_error ("cannot create a temporary folder");

        return juce::File (path);
    }

    ~TempFolder() { root.deleteRecursively(); }

    juce::File operator/ (const char* name) const { return root.getChildFile (name); }
};

struct ToolRun
{
    int exitCode = -1;
    juce::String out;
    juce::StringArray errorLines;
};

/** Runs the built program as a child process with DISPLAY unset (no display may be needed).
    Standard error goes to a file beside, not inside, the folders a test inspects. */
ToolRun runTool (const juce::StringArray& arguments, const juce::String& prefix = {})
{
    TempFolder errFolder;
    const auto errFile = errFolder / "stderr.txt";

    juce::StringArray command { "/bin/sh", "-c",
                                prefix + "exec env -u DISPLAY \"$0\" \"$@\" 2>" + errFile.getFullPathName().quoted ('\''),
                                renderTool.getFullPathName() };
    command.addArray (arguments);

    ToolRun run;
    juce::ChildProcess child;

    if (! child.start (command, juce::ChildProcess::wantStdOut))
        return run;

    run.out = child.readAllProcessOutput();
    child.waitForProcessToFinish (120000);
    run.exitCode = (int) child.getExitCode();
    run.errorLines = juce::StringArray::fromLines (errFile.loadFileAsString().trimEnd());
    run.errorLines.removeEmptyStrings();
    return run;
}

/** Writes a buffer with one of the framework's writers. */
bool writeAudio (const juce::File& file, juce::AudioFormat& format, const juce::AudioBuffer<float>& buffer, double sampleRate,
                 int bitsPerSample, int quality = 0)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), sampleRate,
                                                                             (unsigned int) buffer.getNumChannels(),
                                                                             bitsPerSample, {}, quality));
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

juce::AudioBuffer<float> sine (int channels, double sampleRate, double seconds, double frequency, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, (int) (sampleRate * seconds));

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));

    return buffer;
}

/** Tones and seeded noise, different in every channel. */
juce::AudioBuffer<float> mixture (int channels, double sampleRate, double seconds)
{
    juce::AudioBuffer<float> buffer (channels, (int) (sampleRate * seconds));
    juce::Random random (1234);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            const auto tone = 0.3 * std::sin (juce::MathConstants<double>::twoPi * (220.0 * (c + 1)) * t);
            buffer.setSample (c, i, (float) tone + 0.05f * (random.nextFloat() * 2.0f - 1.0f));
        }

    return buffer;
}

struct Csv
{
    juce::StringArray header;
    std::vector<juce::StringArray> rows;
};

Csv readCsv (const juce::File& file)
{
    Csv csv;
    auto lines = juce::StringArray::fromLines (file.loadFileAsString().trimEnd());

    if (lines.isEmpty())
        return csv;

    csv.header = juce::StringArray::fromTokens (lines[0], ",", "");

    for (int i = 1; i < lines.size(); ++i)
        csv.rows.push_back (juce::StringArray::fromTokens (lines[i], ",", ""));

    return csv;
}

float toFloat (const juce::String& text)
{
    return std::strtof (text.toRawUTF8(), nullptr);
}

/** Feeds channels 0 .. channels - 1 of the buffer to a fresh engine (built for two channels,
    as the processor builds it) in blocks, the last one shortened to end at endSample; afterBlock
    sees the end of every block and the levels then. */
std::shared_ptr<EQOptimizedProcessor> runEngine (const juce::AudioBuffer<float>& buffer, int channels, double sampleRate,
                                                 int resolution, float averagingMs, int blockSize, int endSample,
                                                 const std::function<void (int, const std::vector<float>&)>& afterBlock = {})
{
    BandPlan plan;
    plan.resolution = resolution;
    auto engine = std::make_shared<EQOptimizedProcessor> ([averagingMs] { return averagingMs; }, plan, 2);
    engine->prepare (sampleRate, blockSize);

    std::vector<float> levels ((size_t) engine->getNumBands()), changes (levels.size());
    std::vector<const float*> pointers;

    for (int position = 0; position < endSample; position += blockSize)
    {
        const auto length = std::min (blockSize, endSample - position);
        pointers.clear();

        for (int c = 0; c < channels; ++c)
            pointers.push_back (buffer.getReadPointer (c, position));

        engine->process (pointers.data(), length, channels);

        if (afterBlock)
        {
            engine->getLevels (levels, changes);
            afterBlock (position + length, levels);
        }
    }

    return engine;
}

std::vector<float> levelsOf (EQOptimizedProcessor& engine)
{
    std::vector<float> levels ((size_t) engine.getNumBands()), changes (levels.size());
    engine.getLevels (levels, changes);
    return levels;
}

/** Every file and folder under root (hidden ones too) with its size, for before/after checks.
    Links are listed, not followed. */
juce::StringArray listTree (const juce::File& root)
{
    juce::StringArray entries;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        entries.add (entry.getFile().getRelativePathFrom (root) + " " + juce::String (entry.getFileSize()));

    entries.sort (false);
    return entries;
}

/** Makes a symbolic link named name in folder, pointing at target as written. */
void symlinkIn (const juce::File& folder, const char* target, const char* name)
{
    ASSERT_EQ (::symlink (target, folder.getChildFile (name).getFullPathName().toRawUTF8()), 0) << name;
}

/** Magnitude of a band's biquad at a frequency. */
double bandGain (const Band& band, double frequency, double sampleRate)
{
    const auto* c = band.coefficients.coefficients;
    const auto z1 = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return std::abs (((double) c[0] + (double) c[1] * z1 + (double) c[2] * z2) / (1.0 + (double) c[3] * z1 + (double) c[4] * z2));
}

BandPlan planAt (int resolution, double sampleRate)
{
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (sampleRate);
    return plan;
}

int nearestBand (const BandPlan& plan, double frequency)
{
    int best = 0;

    for (int i = 1; i < (int) plan.bands.size(); ++i)
        if (std::abs (std::log (plan.bands[(size_t) i].frequency / frequency))
            < std::abs (std::log (plan.bands[(size_t) best].frequency / frequency)))
            best = i;

    return best;
}
/** How a byte-built fixture stores its samples. */
enum class Encoding
{
    int16LittleEndian,
    int16BigEndian,
    float32BigEndian,
    float64LittleEndian,
    float64BigEndian
};

int bytesPerSample (Encoding e)
{
    // clang-format off
    return e == Encoding::int16LittleEndian || e == Encoding::int16BigEndian ? 2 : e == Encoding::float32BigEndian ? 4 : 8;
    // clang-format on
}

/** The buffer's samples interleaved in the encoding; 16-bit samples are scaled as the
    framework's writers scale them. */
juce::MemoryBlock encodeSamples (const juce::AudioBuffer<float>& buffer, Encoding e)
{
    juce::MemoryOutputStream out;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto value = buffer.getSample (c, i);
            const auto asInt16 = (short) juce::jlimit (-32768, 32767, juce::roundToInt (value * 32768.0f));
            const auto asFloat = (float) value;
            const auto asDouble = (double) value;

            switch (e)
            {
                case Encoding::int16LittleEndian: out.writeShort (asInt16); break;
                case Encoding::int16BigEndian: out.writeShortBigEndian (asInt16); break;
                case Encoding::float32BigEndian: out.writeFloatBigEndian (asFloat); break;
                case Encoding::float64LittleEndian: out.writeDouble (asDouble); break;
                case Encoding::float64BigEndian: out.writeDoubleBigEndian (asDouble); break;
            }
        }

    return out.getMemoryBlock();
}

/** A WAV file built byte by byte: format 1 (PCM) or 3 (float), optionally in its extensible
    form; declaredDataBytes < 0 declares the real size. */
juce::MemoryBlock wavBytes (const juce::AudioBuffer<float>& buffer, double rate, Encoding e, bool extensible,
                            juce::int64 declaredDataBytes = -1)
{
    const auto samples = encodeSamples (buffer, e);
    const auto channels = buffer.getNumChannels();
    const auto bits = 8 * bytesPerSample (e);
    const auto formatTag = e == Encoding::int16LittleEndian ? 1 : 3;

    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt ((int) (4 + 8 + (extensible ? 40 : 16) + 8 + samples.getSize()));
    out.write ("WAVEfmt ", 8);
    out.writeInt (extensible ? 40 : 16);
    out.writeShort ((short) (extensible ? 0xfffe : formatTag));
    out.writeShort ((short) channels);
    out.writeInt ((int) rate);
    out.writeInt ((int) rate * channels * bits / 8);
    out.writeShort ((short) (channels * bits / 8));
    out.writeShort ((short) bits);

    if (extensible)
    {
        static const juce::uint8 guidTail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        out.writeShort (22);
        out.writeShort ((short) bits);
        out.writeInt (0); // no speaker positions
        out.writeShort ((short) formatTag);
        out.write (guidTail, sizeof (guidTail));
    }

    out.write ("data", 4);
    out.writeInt ((int) (declaredDataBytes >= 0 ? declaredDataBytes : (juce::int64) samples.getSize()));
    out << samples;
    return out.getMemoryBlock();
}

/** The same WAV with its format chunk moved after its data chunk. */
juce::MemoryBlock formatAfterData (const juce::MemoryBlock& wav)
{
    constexpr size_t formatStart = 12, formatBytes = 8 + 16;
    juce::MemoryOutputStream out;
    out.write (wav.getData(), formatStart);
    out.write (static_cast<const char*> (wav.getData()) + formatStart + formatBytes, wav.getSize() - formatStart - formatBytes);
    out.write (static_cast<const char*> (wav.getData()) + formatStart, formatBytes);
    return out.getMemoryBlock();
}

/** An AIFF-C file built byte by byte with the given compression type. */
juce::MemoryBlock aifcBytes (const juce::AudioBuffer<float>& buffer, double rate, Encoding e, const char* compression)
{
    const auto samples = encodeSamples (buffer, e);
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    out.writeIntBigEndian ((int) (4 + 12 + 8 + 24 + 8 + 8 + samples.getSize()));
    out.write ("AIFCFVER", 8);
    out.writeIntBigEndian (4);
    out.writeIntBigEndian ((int) 0xa2805140);
    out.write ("COMM", 4);
    out.writeIntBigEndian (24);
    out.writeShortBigEndian ((short) buffer.getNumChannels());
    out.writeIntBigEndian (buffer.getNumSamples());
    out.writeShortBigEndian ((short) (8 * bytesPerSample (e)));

    // The rate as an 80-bit extended number: a whole rate below 2^31 is its bits shifted to the top.
    const auto whole = (juce::uint64) rate;
    int exponent = 63;

    while ((whole >> exponent) == 0)
        --exponent;

    out.writeShortBigEndian ((short) (16383 + exponent));
    out.writeInt64BigEndian ((juce::int64) (whole << (63 - exponent)));
    out.write (compression, 4);
    out.writeShort (0); // empty name, padded
    out.write ("SSND", 4);
    out.writeIntBigEndian ((int) (8 + samples.getSize()));
    out.writeIntBigEndian (0);
    out.writeIntBigEndian (0);
    out << samples;
    return out.getMemoryBlock();
}

/** An 80-bit IEEE extended number, as AIFF stores its sample rate. */
std::array<juce::uint8, 10> extended (double value)
{
    std::array<juce::uint8, 10> bytes {};
    int exponent = 0;
    const auto fraction = std::frexp (value, &exponent);
    auto biased = (juce::uint64) (std::isinf (value) ? 0x7fff : exponent - 1 + 16383);
    auto mantissa = std::isinf (value) ? (juce::uint64) 1 << 63 : (juce::uint64) std::ldexp (fraction, 64);
    bytes[0] = (juce::uint8) (biased >> 8);
    bytes[1] = (juce::uint8) biased;

    for (int i = 0; i < 8; ++i)
        bytes[(size_t) (2 + i)] = (juce::uint8) (mantissa >> (56 - 8 * i));

    return bytes;
}

/** The bytes with some of them replaced from an offset on. */
template <typename Bytes>
juce::MemoryBlock patched (juce::MemoryBlock data, size_t offset, const Bytes& bytes)
{
    data.copyFrom (bytes.data(), (int) offset, bytes.size());
    return data;
}

/** A WAV's 32-bit little-endian field as bytes. */
std::array<juce::uint8, 4> littleEndian32 (juce::uint32 value)
{
    return { (juce::uint8) value, (juce::uint8) (value >> 8), (juce::uint8) (value >> 16), (juce::uint8) (value >> 24) };
}

constexpr size_t wavRateOffset = 24;  ///< in wavBytes' files
constexpr size_t aifcRateOffset = 40; ///< in aifcBytes' files

/** Memory that notes where each write ends. */
struct WriteEndsStream : juce::MemoryOutputStream
{
    WriteEndsStream (juce::MemoryBlock& data, std::vector<size_t>& writeEnds)
        : juce::MemoryOutputStream (data, false), ends (writeEnds) {}

    bool write (const void* source, size_t numBytes) override
    {
        const auto ok = juce::MemoryOutputStream::write (source, numBytes);
        ends.push_back ((size_t) getPosition());
        return ok;
    }

    std::vector<size_t>& ends;
};

/** A 16-bit FLAC file written into memory by the framework's writer at its default setting
    (libFLAC's, 4096-sample frames); a declaredSamples >= 0 then replaces the 36-bit total in STREAMINFO
    (the 34 bytes after "fLaC" and a 4-byte block header). frameEnds, if given, receives the
    offset after each frame: the encoder hands over one whole frame per write. */
juce::MemoryBlock flacBytes (const juce::AudioBuffer<float>& buffer, double rate, juce::int64 declaredSamples = -1,
                             std::vector<size_t>* frameEnds = nullptr)
{
    juce::MemoryBlock data;
    std::vector<size_t> writeEnds;
    {
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (new WriteEndsStream (data, writeEnds),
                                                                               rate, (unsigned int) buffer.getNumChannels(),
                                                                               16, {}, 0));
        if (writer == nullptr)
            return {};

        writeEnds.clear(); // the metadata blocks

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()))
            return {};
    }

    // The writer ends by writing STREAMINFO again, at the start.
    if (frameEnds != nullptr)
        for (size_t i = 0; i < writeEnds.size() && (i == 0 || writeEnds[i] > writeEnds[i - 1]); ++i)
            frameEnds->push_back (writeEnds[i]);

    if (declaredSamples >= 0)
    {
        auto* bytes = static_cast<juce::uint8*> (data.getData());
        bytes[21] = (juce::uint8) ((bytes[21] & 0xf0) | ((declaredSamples >> 32) & 0x0f));

        for (int i = 0; i < 4; ++i)
            bytes[22 + i] = (juce::uint8) (declaredSamples >> (24 - 8 * i));
    }

    return data;
}

/** The buffer rounded to 16-bit steps, so every encoding holds the same values. */
juce::AudioBuffer<float> quantised (juce::AudioBuffer<float> buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (float) juce::roundToInt (buffer.getSample (c, i) * 32768.0f) / 32768.0f);

    return buffer;
}

/** Checks the CSV's rms column against the levels, to a relative tolerance. */
void expectLevels (const juce::File& csvFile, const std::vector<float>& expected, double relative)
{
    const auto csv = readCsv (csvFile);
    ASSERT_EQ (csv.rows.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (toFloat (csv.rows[i][3]), expected[i], relative * expected[i] + 1.0e-9) << "band " << i;
}

} // namespace

//==============================================================================
TEST (RenderOptions, ReadsResolutionsTimesAndValues)
{
    struct Case
    {
        const char* text;
        int resolution;
    };

    for (const auto& c : { Case { "1/1", 0 }, Case { "1/3", 1 }, Case { "1/6 octave", 2 }, Case { "1/12oct", 3 },
                           Case { "1/192", 7 }, Case { "0", 0 }, Case { "7", 7 }, Case { "3", 3 }, Case { "1/5", -1 },
                           Case { "8", -1 }, Case { "-1", -1 }, Case { "1.5", -1 }, Case { "1/", -1 }, Case { "", -1 },
                           Case { "third", -1 } })
        EXPECT_EQ (RenderOptions::parseResolution (c.text), c.resolution) << c.text;

    struct TimeCase
    {
        const char* text;
        double seconds;
    };

    for (const auto& c : { TimeCase { "12.5", 12.5 }, TimeCase { "0", 0.0 }, TimeCase { "1:30", 90.0 },
                           TimeCase { "1:02:03.5", 3723.5 }, TimeCase { "-1", -1.0 }, TimeCase { "1:60", -1.0 },
                           TimeCase { "1.5:00", -1.0 }, TimeCase { "abc", -1.0 }, TimeCase { "", -1.0 },
                           TimeCase { "1::2", -1.0 }, TimeCase { "inf", -1.0 } })
        EXPECT_DOUBLE_EQ (RenderOptions::parseTime (c.text), c.seconds) << c.text;

    const auto parsed = RenderOptions::parse ({ "--res=1/24", "-t", "120", "--level", "-12.5", "song.flac", "--block",
                                                "64", "--at", "1:15", "--series", "--step", "20", "--series-values",
                                                "rms", "--width", "1280", "--height=480", "--no-png" });
    ASSERT_TRUE (parsed.ok()) << parsed.error;
    const auto& o = parsed.options;
    EXPECT_EQ (o.inputPath, "song.flac");
    EXPECT_EQ (o.resolution, 4);
    EXPECT_FLOAT_EQ (o.averagingMs, 120.0f);
    EXPECT_FLOAT_EQ (o.levelOffsetDb, -12.5f);
    EXPECT_EQ (o.blockSize, 64);
    EXPECT_EQ (o.atSeconds, 75.0);
    EXPECT_TRUE (o.series);
    EXPECT_DOUBLE_EQ (o.stepMs, 20.0);
    EXPECT_EQ (o.seriesValues, RenderOptions::SeriesValues::rms);
    EXPECT_EQ (o.width, 1280);
    EXPECT_EQ (o.height, 480);
    EXPECT_FALSE (o.writePng);
    EXPECT_TRUE (o.writeCsv);

    const auto defaults = RenderOptions::parse ({});
    ASSERT_TRUE (defaults.ok());
    EXPECT_TRUE (defaults.options.inputPath.isEmpty());
    EXPECT_EQ (defaults.options.resolution, 1);
    EXPECT_FLOAT_EQ (defaults.options.averagingMs, 50.0f);
    EXPECT_EQ (defaults.options.blockSize, 512);
    EXPECT_EQ (defaults.options.width, 960);
    EXPECT_EQ (defaults.options.height, 360);
    EXPECT_FALSE (defaults.options.atSeconds.has_value());
    EXPECT_EQ (defaults.options.fromSeconds, 0.0);

    const auto atEnd = RenderOptions::parse ({ "--at", "end", "in.wav" });
    ASSERT_TRUE (atEnd.ok()) << atEnd.error;
    EXPECT_EQ (atEnd.options.atSeconds, RenderOptions::endOfInput);

    const auto from = RenderOptions::parse ({ "--from", "1:02.5", "in.wav", "--help=man" });
    ASSERT_TRUE (from.ok()) << from.error;
    EXPECT_EQ (from.options.fromSeconds, 62.5);
    EXPECT_TRUE (from.options.showHelp && from.options.helpAsManualPage);
}

// The library's own reading of the command line (flag values, a value missing at the end,
// spellings, "--") comes out in the tool's words, naming the option as it was given.
TEST (RenderOptions, RefusesInTheToolsOwnWords)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* error; ///< empty: accepted
        const char* inputPath = "";
    };

    const Case cases[] = {
        { { "--quiet=1" }, "option --quiet takes no value" },
        { { "--series=yes", "in.wav" }, "option --series takes no value" },
        { { "in.wav", "-t" }, "option -t needs a value" },
        { { "--png=" }, "option --png needs a value" },
        { { "--png", "" }, "option --png needs a non-empty path" },
        { { "-l", "x" }, "invalid value 'x' for -l: the level offset must be a number from -30 to 10 dB" },
        { { "--colour=red", "in.wav" }, "unknown option '--colour'" },
        { { "in.wav", "-x" }, "unknown option '-x'" },
        { { "a.wav", "--", "b.wav" }, "more than one input file given ('a.wav' and 'b.wav')" },
        { { "a.wav", "--", "-b.wav" }, "more than one input file given ('a.wav' and '-b.wav')" },
        { { "--png", "p.png", "--no-png" }, "--png and --no-png contradict each other" },
        { { "--", "-odd.wav" }, "", "-odd.wav" },
        { { "-", "--png", "-", "--level", "-12" }, "", "-" },
        { { "--help", "--no-png", "--no-csv" }, "" },
        { { "--no-png", "--no-csv", "--spectrogram", "s.png" }, "" },
        { { "--spectrogram-range", "-90:-10" }, "" },
        { { "--spectrogram-size", "320x120" }, "" },
        { { "--spectrogram-size", "319x120" },
          "invalid value '319x120' for --spectrogram-size: give the size as WIDTHxHEIGHT, from 320x120 to 8192x8192" },
        { { "--spectrogram-size", "1920" },
          "invalid value '1920' for --spectrogram-size: give the size as WIDTHxHEIGHT, from 320x120 to 8192x8192" },
        { { "--spectrogram-range", "-10:-90" }, "invalid value '-10:-90' for --spectrogram-range: give the range as "
                                                "LOW:HIGH in dB with LOW below HIGH, from -200 to 100" },
        { { "--spectrogram-range", "-70" }, "invalid value '-70' for --spectrogram-range: give the range as LOW:HIGH "
                                            "in dB with LOW below HIGH, from -200 to 100" },
        { { "--title=yes" }, "option --title takes no value" },
        { { "--from", "half" }, "invalid value 'half' for --from: give a time in seconds (12.5) or as minutes:seconds (1:30)" },
        { { "--help=pdf" }, "invalid value 'pdf' for --help: use --help, or --help=man for a manual page" },
        { { "-h", "in.wav" }, "", "in.wav" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = RenderOptions::parse (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        EXPECT_EQ (parsed.error, c.error);

        if (parsed.ok())
        {
            EXPECT_EQ (parsed.options.inputPath, c.inputPath);
        }
    }
}

TEST (RenderOptions, CsvNumbersReadBackExactlyInAnyLocale)
{
    for (const auto value : { 5.07003e-05f, 0.70710677f, 1.0f, 0.0f, 123456.78f })
        EXPECT_EQ (toFloat (NumberText::shortest (value)), value);

    EXPECT_EQ (NumberText::fixed (-12.34567, 3), "-12.346");
    EXPECT_EQ (NumberText::fixed (1108.7316, 3), "1108.732");
    EXPECT_EQ (LevelTableWriter::displayedDb (0.0f, 1), -100.0f);
}

//==============================================================================
// A 1 kHz sine written in every format the tool reads peaks in the band nearest 1 kHz at the
// level its band-pass passes, as the display weights it.
TEST (RenderTool, SinePeaksInItsBandInEveryFormat)
{
    constexpr double rate = 48000.0;
    constexpr float amplitude = 0.5f;

    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    struct Case
    {
        const char* name;
        juce::AudioFormat* format;
        int bits;
        int quality;
        double toleranceDb;
    };

    const Case cases[] = { { "tone.wav", &wav, 32, 0, 0.2 },
                           { "tone.aiff", &aiff, 24, 0, 0.2 },
                           { "tone.flac", &flac, 24, 0, 0.2 },
                           { "tone.ogg", &ogg, 16, ogg.getQualityOptions().size() - 1, 0.5 } };

    const auto plan = planAt (1, rate);
    const auto band = nearestBand (plan, 1000.0);
    // clang-format off
    const auto expectedDb = 20.0 * std::log10 (amplitude / std::sqrt (2.0) * bandGain (plan.bands[(size_t) band], 1000.0, rate)
                                               * std::sqrt (3.0));
    // clang-format on
    ASSERT_NEAR (plan.bands[(size_t) band].frequency, 1108.73, 0.01);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto input = folder / c.name;
        ASSERT_TRUE (writeAudio (input, *c.format, sine (1, rate, 2.0, 1000.0, amplitude), rate, c.bits, c.quality));

        const auto run = runTool ({ input.getFullPathName(), "--out-dir", folder.root.getFullPathName(), "--no-png" });
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.errorLines.isEmpty()) << run.errorLines.joinIntoString ("\n");

        const auto csv = readCsv (folder.root.getChildFile (input.getFileNameWithoutExtension() + ".csv"));
        ASSERT_EQ (csv.header.joinIntoString (","), "band,frequency_hz,level_db,rms");
        ASSERT_EQ (csv.rows.size(), plan.bands.size());

        int loudest = 0;

        for (int i = 0; i < (int) csv.rows.size(); ++i)
            if (toFloat (csv.rows[(size_t) i][2]) > toFloat (csv.rows[(size_t) loudest][2]))
                loudest = i;

        EXPECT_EQ (loudest, band);
        EXPECT_NEAR (toFloat (csv.rows[(size_t) band][1]), plan.bands[(size_t) band].frequency, 0.001);
        EXPECT_NEAR (toFloat (csv.rows[(size_t) band][2]), expectedDb, c.toleranceDb);
    }
}

// The CSV holds exactly the levels the engine produces for the same samples and blocks: an odd
// block size, a rate below 48 kHz, a stopping time inside a block, non-default settings.
TEST (RenderTool, CsvEqualsTheEngineRunDirectly)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 300;
    constexpr int resolution = 2;
    constexpr float averagingMs = 120.0f;
    constexpr double atSeconds = 1.7;

    TempFolder folder;
    const auto input = folder / "mix.wav";
    const auto signal = mixture (2, rate, 2.0);
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, signal, rate, 32));

    const auto endSample = (int) std::llround (atSeconds * rate);
    const auto engine = runEngine (signal, 2, rate, resolution, averagingMs, blockSize, endSample);
    const auto expected = levelsOf (*engine);
    const auto plan = engine->getBandPlan();

    const auto run = runTool ({ input.getFullPathName(), "--out-dir", folder.root.getFullPathName(), "--no-png", "--res",
                                "1/6", "--time", "120", "--block", "300", "--at", "1.7" });
    ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");

    const auto csv = readCsv (folder / "mix.csv");
    ASSERT_EQ (csv.rows.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        ASSERT_EQ (csv.rows[i].size(), 4);
        EXPECT_EQ (csv.rows[i][0].getIntValue(), (int) i);
        EXPECT_NEAR (csv.rows[i][1].getDoubleValue(), plan.bands[i].frequency, 0.0005);
        EXPECT_EQ (toFloat (csv.rows[i][3]), expected[i]);
        EXPECT_NEAR (toFloat (csv.rows[i][2]),
                     LevelScaling::levelToDb (expected[i], LevelScaling::bandWeight (resolution)), 0.0005);
    }

    EXPECT_GT (toFloat (csv.rows[(size_t) nearestBand (plan, 220.0)][3]), 0.05f);
}

// The time series: one row per step, taken after the first block that ends at or past each
// multiple of the step, each row equal to the engine's levels after that block.
TEST (RenderTool, SeriesRowsEqualTheEngineAfterEachStep)
{
    constexpr double rate = 44100.0;
    constexpr int blockSize = 300;
    constexpr double stepMs = 25.0;
    constexpr double atSeconds = 1.0;

    TempFolder folder;
    const auto input = folder / "mix.wav";
    const auto signal = mixture (1, rate, 1.5);
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, signal, rate, 32));

    const auto endSample = (int) std::llround (atSeconds * rate);
    std::map<int, std::vector<float>> levelsAfterBlock;
    const auto engine = runEngine (signal, 1, rate, 1, 50.0f, blockSize, endSample,
                                   [&] (int end, const std::vector<float>& levels) { levelsAfterBlock[end] = levels; });
    const auto plan = engine->getBandPlan();

    // For every multiple of the step, the end of the block it falls in.
    std::vector<int> expectedEnds;
    const auto stepSamples = stepMs * rate / 1000.0;

    for (int m = 1; m * stepSamples <= endSample; ++m)
    {
        const auto end = std::min (endSample, (int) std::ceil (m * stepSamples / blockSize) * blockSize);

        if (expectedEnds.empty() || expectedEnds.back() != end)
            expectedEnds.push_back (end);
    }

    for (const auto* values : { "db", "rms" })
    {
        SCOPED_TRACE (values);
        const auto output = folder.root.getChildFile (juce::String ("series-") + values + ".csv");
        const auto run = runTool ({ input.getFullPathName(), "--csv", output.getFullPathName(), "--no-png", "--series",
                                    "--step", "25", "--block", "300", "--at", "1", "--series-values", values });
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");

        const auto csv = readCsv (output);
        ASSERT_EQ (csv.header.size(), (int) plan.bands.size() + 1);
        EXPECT_EQ (csv.header[0], "time_s");

        for (size_t b = 0; b < plan.bands.size(); ++b)
            EXPECT_NEAR (csv.header[(int) b + 1].getDoubleValue(), plan.bands[b].frequency, 0.0005);

        ASSERT_EQ (csv.rows.size(), expectedEnds.size());

        for (size_t r = 0; r < csv.rows.size(); ++r)
        {
            SCOPED_TRACE (r);
            const auto end = (int) std::llround (csv.rows[r][0].getDoubleValue() * rate);
            ASSERT_EQ (end, expectedEnds[r]);
            const auto& expected = levelsAfterBlock.at (end);

            for (size_t b = 0; b < plan.bands.size(); ++b)
            {
                const auto cell = toFloat (csv.rows[r][(int) b + 1]);

                if (juce::String (values) == "rms")
                    ASSERT_EQ (cell, expected[b]);
                else
                    ASSERT_NEAR (cell, LevelTableWriter::displayedDb (expected[b], 1), 0.0005);
            }
        }
    }
}

// The PNG is the window at the requested size: the dark ring, and the tallest bar over the
// sine's band, as high as the level, the level offset and the range put it. The spectrogram's
// colours span the same range, as the window's do.
TEST (RenderTool, PngShowsTheTallestBarOverTheToneAtItsLevel)
{
    constexpr double rate = 48000.0;
    constexpr int width = 800;
    constexpr int height = 300;
    constexpr int levelOffset = -10;

    TempFolder folder;
    const auto input = folder / "tone.flac";
    juce::FlacAudioFormat flac;
    ASSERT_TRUE (writeAudio (input, flac, sine (2, rate, 2.0, 1000.0, 0.5f), rate, 24));
    juce::MemoryBlock firstSpectrogram;

    for (const auto range : { LevelAxis::defaultRangeDb, 30, 120 })
    {
        SCOPED_TRACE (range);
        juce::StringArray arguments { input.getFullPathName(), "--out-dir", folder.root.getFullPathName(), "--width", "800",
                                      "--height", "300", "--level", "-10", "--spectrogram",
                                      (folder / "tone-spectrogram.png").getFullPathName(), "--spectrogram-size",
                                      "320x120", "--force" };

        if (range != LevelAxis::defaultRangeDb)
            arguments.addArray ({ "--range", juce::String (range) });

        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");

        const auto image = juce::ImageFileFormat::loadFrom (folder / "tone.png");
        ASSERT_TRUE (image.isValid());
        ASSERT_EQ (image.getWidth(), width);
        ASSERT_EQ (image.getHeight(), height);

        for (const auto& corner : { juce::Point<int> (0, 0), juce::Point<int> (width - 1, height - 1), juce::Point<int> (2, height / 2),
                                    juce::Point<int> (width / 2, height - 2) })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getARGB(), 0xff080808u) << corner.toString();

        const auto csv = readCsv (folder / "tone.csv");
        const auto plan = planAt (1, rate);
        const auto band = nearestBand (plan, 1000.0);
        ASSERT_EQ (csv.rows.size(), plan.bands.size());

        // Bars are coloured; the background, ticks and texts are grey. Labels sit in the bottom
        // 20 pixels of the graph.
        const auto graph = GraphImageRenderer::graphBounds (width, height);
        const auto scanBottom = graph.getBottom() - 22;
        int tallestX = -1, tallestTop = scanBottom;

        for (int x = graph.getX(); x < graph.getRight(); ++x)
            for (int y = graph.getY(); y < tallestTop; ++y)
            {
                const auto p = image.getPixelAt (x, y);
                const auto spread = std::max ({ p.getRed(), p.getGreen(), p.getBlue() }) - std::min ({ p.getRed(), p.getGreen(), p.getBlue() });

                if (spread >= 3)
                {
                    tallestX = x;
                    tallestTop = y;
                    break;
                }
            }

        ASSERT_GE (tallestX, 0);
        const FrequencyAxis axis ((int) plan.bands.size(), graph.getWidth());
        const auto barLeft = (float) graph.getX() + axis.barLeft (band);
        EXPECT_GE ((float) tallestX, barLeft - 1.0f);
        EXPECT_LE ((float) tallestX, barLeft + axis.getBarWidth() + 1.0f);

        const LevelAxis scale (levelOffset, graph.getHeight(), range);
        const auto bar = GraphGeometry::barExtent (toFloat (csv.rows[(size_t) band][3]),
                                                            LevelScaling::bandWeight (1), scale);
        EXPECT_NEAR ((float) tallestTop, (float) graph.getY() + bar.top, 1.5f);

        juce::MemoryBlock spectrogram;
        ASSERT_TRUE ((folder / "tone-spectrogram.png").loadFileAsData (spectrogram));

        if (firstSpectrogram.isEmpty())
            firstSpectrogram = spectrogram;
        else
            EXPECT_FALSE (spectrogram == firstSpectrogram) << "the spectrogram's colours did not follow the range";
    }
}

// Without an input the tool writes the demo signal and its analysis into a folder it names,
// the same every time.
TEST (RenderTool, DemoWritesTheSameFilesEveryTime)
{
    TempFolder folder;
    juce::MemoryBlock firstPng, firstCsv;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto out = folder.root.getChildFile ("demo-" + juce::String (attempt));
        const auto run = runTool ({ "--out-dir", out.getFullPathName() });
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.out.contains (out.getFullPathName())) << run.out;

        for (const auto* name : { "demo.wav", "demo.png", "demo.csv" })
            EXPECT_TRUE (out.getChildFile (name).existsAsFile()) << name;

        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);

        const auto image = juce::ImageFileFormat::loadFrom (out.getChildFile ("demo.png"));
        EXPECT_EQ (image.getWidth(), 960);
        EXPECT_EQ (image.getHeight(), 360);

        const auto csv = readCsv (out.getChildFile ("demo.csv"));
        ASSERT_EQ (csv.rows.size(), 33u);
        EXPECT_GT (toFloat (csv.rows[(size_t) nearestBand (planAt (1, 48000.0), 1000.0)][2]), -25.0f);

        juce::MemoryBlock png, csvData;
        out.getChildFile ("demo.png").loadFileAsData (png);
        out.getChildFile ("demo.csv").loadFileAsData (csvData);

        if (attempt == 0)
        {
            firstPng = png;
            firstCsv = csvData;
        }
        else
        {
            EXPECT_TRUE (png == firstPng);
            EXPECT_TRUE (csvData == firstCsv);
        }
    }
}

// A file with more channels is analysed as its first two; a note says so.
TEST (RenderTool, ExtraChannelsAreIgnoredWithANote)
{
    constexpr double rate = 48000.0;
    TempFolder folder;
    const auto input = folder / "quad.wav";

    auto signal = mixture (4, rate, 1.0);
    signal.applyGain (2, 0, signal.getNumSamples(), 3.0f);
    signal.applyGain (3, 0, signal.getNumSamples(), 3.0f);
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, signal, rate, 32));

    const auto run = runTool ({ input.getFullPathName(), "--out-dir", folder.root.getFullPathName(), "--no-png", "--at", "end" });
    ASSERT_EQ (run.exitCode, 0);
    ASSERT_EQ (run.errorLines.size(), 1);
    EXPECT_TRUE (run.errorLines[0].contains ("has 4 channels")) << run.errorLines[0];
    EXPECT_TRUE (run.errorLines[0].contains ("channels 1 and 2")) << run.errorLines[0];

    const auto engine = runEngine (signal, 2, rate, 1, 50.0f, 512, signal.getNumSamples());
    const auto expected = levelsOf (*engine);
    const auto csv = readCsv (folder / "quad.csv");
    ASSERT_EQ (csv.rows.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (toFloat (csv.rows[i][3]), expected[i]) << i;
}

// Progress is a rewritten line on a terminal and absent when standard error is not one.
TEST (RenderTool, ShowsProgressOnlyOnATerminal)
{
    TempFolder folder;
    const auto input = folder / "long.wav";
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, sine (1, 8000.0, 30.0, 440.0, 0.5f), 8000.0, 16));

    const auto plain = runTool ({ input.getFullPathName(), "--out-dir", folder.root.getFullPathName() });
    ASSERT_EQ (plain.exitCode, 0);
    EXPECT_TRUE (plain.errorLines.isEmpty()) << plain.errorLines.joinIntoString ("\n");

    // script gives the program a pseudo-terminal and copies what it prints.
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "script", "-qec",
                                                  "env -u DISPLAY " + renderTool.getFullPathName().quoted ('\'') + " "
                                                      + input.getFullPathName().quoted ('\'') + " --out-dir "
                                                      + folder.root.getFullPathName().quoted ('\''),
                                                  "/dev/null" }));
    const auto terminal = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    EXPECT_EQ (child.getExitCode(), 0u);
    EXPECT_TRUE (terminal.contains ("\rostrel-render: analysing long.wav  100%  (0:30 of 0:30, 0:00 left)")) << terminal;
}

//==============================================================================
// Every kind of bad input: one error line, the documented exit status, and the folders exactly
// as they were (an output that existed before keeps its content).
TEST (RenderTool, BadInputGivesOneErrorLineAndLeavesNothingBehind)
{
    juce::WavAudioFormat wav;

    // A WAV header that declares no channels, otherwise well formed.
    auto writeZeroChannelWav = [] (const juce::File& in) {
        juce::MemoryOutputStream data;
        data.write ("RIFF", 4);
        data.writeInt (36 + 8);
        data.write ("WAVEfmt ", 8);
        data.writeInt (16);
        data.writeShort (1);   // PCM
        data.writeShort (0);   // channels
        data.writeInt (48000); // sample rate
        data.writeInt (0);     // bytes per second
        data.writeShort (0);   // block align
        data.writeShort (16);  // bits
        data.write ("data", 4);
        data.writeInt (8);
        data.writeInt64 (0);
        in.getChildFile ("nochannels.wav").replaceWithData (data.getData(), data.getDataSize());
    };

    // 2881 channels of 16 bits (one byte more than the readers' buffer holds) in WAV and AIFF-C.
    auto writeWideFiles = [] (const juce::File& in) {
        const auto wide = sine (2881, 48000.0, 0.001, 1000.0, 0.5f);
        const auto asWav = wavBytes (wide, 48000.0, Encoding::int16LittleEndian, false);
        const auto asAiff = aifcBytes (wide, 48000.0, Encoding::int16BigEndian, "NONE");
        in.getChildFile ("wide.wav").replaceWithData (asWav.getData(), asWav.getSize());
        in.getChildFile ("wide.aiff").replaceWithData (asAiff.getData(), asAiff.getSize());
    };

    // 64-bit float WAV or AIFF-C (after the name's ending) declaring the given rate.
    auto writeFloatFilesAt = [] (const char* name, double rate) {
        return [name, rate] (const juce::File& in) {
            const auto tone = sine (1, 48000.0, 0.1, 1000.0, 0.5f);
            const auto data = juce::String (name).endsWith (".wav")
                                  ? patched (wavBytes (tone, 48000.0, Encoding::float64LittleEndian, false), wavRateOffset,
                                             littleEndian32 ((juce::uint32) rate))
                                  : patched (aifcBytes (tone, 48000.0, Encoding::float64BigEndian, "fl64"), aifcRateOffset,
                                             extended (rate));
            in.getChildFile (name).replaceWithData (data.getData(), data.getSize());
        };
    };

    // 64-bit float AIFF-C whose rate is an 80-bit number written as given.
    auto writeAifcAtRateBytes = [] (const char* name, std::array<juce::uint8, 10> rate) {
        return [name, rate] (const juce::File& in) {
            const auto data = patched (aifcBytes (sine (1, 48000.0, 0.1, 1000.0, 0.5f), 48000.0, Encoding::float64BigEndian, "fl64"),
                                       aifcRateOffset, rate);
            in.getChildFile (name).replaceWithData (data.getData(), data.getSize());
        };
    };

    // A 16-bit WAV whose header declares 65535 channels.
    auto writeWavOf65535Channels = [] (const juce::File& in) {
        const auto data = patched (wavBytes (sine (1, 48000.0, 0.1, 1000.0, 0.5f), 48000.0, Encoding::int16LittleEndian, false),
                                   wavRateOffset - 2, std::array<juce::uint8, 2> { 0xff, 0xff });
        in.getChildFile ("65535.wav").replaceWithData (data.getData(), data.getSize());
    };

    // 100 s at 48 kHz: at 1/192 octave, a row per millisecond makes well over 1 GB.
    auto writeLongInput = [&wav] (const juce::File& in) {
        writeAudio (in.getChildFile ("long.wav"), wav, sine (1, 48000.0, 100.0, 1000.0, 0.5f), 48000.0, 16);
    };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File& in)> makeInput; ///< extra files in the input folder
        juce::StringArray arguments;                          ///< "{in}" and "{out}" stand for the folders
        int exitCode;
        const char* message;
        const char* shellPrefix = ""; ///< "{in}" stands for the input folder
    };

    // clang-format off
    const Case cases[] = {
        { "missing file", {}, { "{in}/nope.wav", "-o", "{out}" }, 1, "nope.wav': no such file" },
        { "folder as input", {}, { "{in}", "-o", "{out}" }, 1, "is a folder, not an audio file" },
        { "empty file", [] (auto& in) { in.getChildFile ("empty.wav").create(); },
          { "{in}/empty.wav", "-o", "{out}" }, 1, "is empty (0 bytes)" },
        { "text file", [] (auto& in) { in.getChildFile ("notes.wav").replaceWithText ("these are not samples\n"); },
          { "{in}/notes.wav", "-o", "{out}" }, 1, "is not a readable WAV, AIFF, FLAC or Ogg Vorbis file" },
        { "cut-off FLAC", [] (auto& in) { in.getChildFile ("cut.flac").replaceWithText ("fLaC\x01"); },
          { "{in}/cut.flac", "-o", "{out}" }, 1, "is not a readable WAV, AIFF, FLAC or Ogg Vorbis file" },
        { "no samples",
          [&wav] (auto& in) { writeAudio (in.getChildFile ("silent.wav"), wav, juce::AudioBuffer<float> (2, 0), 48000.0, 16); },
          { "{in}/silent.wav", "-o", "{out}" }, 1, "contains no audio (0 samples)" },
        { "zero channels", writeZeroChannelWav, { "{in}/nochannels.wav", "-o", "{out}" }, 1, "has no audio channels" },
        { "rate too low",
          [&wav] (auto& in) { writeAudio (in.getChildFile ("low.wav"), wav, sine (1, 800.0, 1.0, 100.0, 0.5f), 800.0, 16); },
          { "{in}/low.wav", "-o", "{out}" }, 1, "has a sample rate of 800 Hz; the analyser needs at least 880 Hz" },

        { "device", {}, { "/dev/zero", "-o", "{out}" }, 1, "'/dev/zero' is not a regular file (a device, FIFO or socket)" },

        // Frames too wide for the framework's readers, which would go round for ever (a limit on
        // the processor time stops them), and 64-bit float at rates no reader takes.
        { "2881 channels", writeWideFiles, { "{in}/wide.wav", "-o", "{out}" }, 1,
          "wide.wav' has 2881 channels of 16 bits, 5762 bytes a frame; frames of more than 5760 bytes (2880 channels "
          "of 16 bits, 1440 of 32) cannot be read", "ulimit -t 20; " },
        { "2881 channels through a pipe", writeWideFiles, { "-", "-o", "{out}" }, 1,
          "standard input has 2881 channels of 16 bits", "ulimit -t 20; cat '{in}/wide.wav' | " },
        { "2881 channels of AIFF", writeWideFiles, { "{in}/wide.aiff", "-o", "{out}" }, 1,
          "wide.aiff' has 2881 channels of 16 bits", "ulimit -t 20; " },
        { "64-bit float at 4 GHz", writeFloatFilesAt ("4ghz.wav", 4.0e9), { "{in}/4ghz.wav", "-o", "{out}" }, 1,
          "4ghz.wav' declares a sample rate of 4000000000 Hz; WAV files are read at 1 to 2147483647 Hz" },
        { "64-bit float at all ones", writeFloatFilesAt ("ones.wav", 4294967295.0), { "{in}/ones.wav", "-o", "{out}" }, 1,
          "declares a sample rate of 4294967295 Hz" },
        { "AIFF-C fl64 at an infinite rate", writeFloatFilesAt ("inf.aifc", std::numeric_limits<double>::infinity()),
          { "{in}/inf.aifc", "-o", "{out}" }, 1, "inf.aifc' declares an infinite sample rate; AIFF files are read at 1 to 1073741823 Hz" },
        { "AIFF-C fl64 at an infinite rate without the integer bit",
          writeAifcAtRateBytes ("pinf.aifc", { 0x7f, 0xff, 0, 0, 0, 0, 0, 0, 0, 0 }), { "{in}/pinf.aifc", "-o", "{out}" }, 1,
          "pinf.aifc' declares an infinite sample rate; AIFF files are read at 1 to 1073741823 Hz" },
        { "AIFF-C fl64 at a rate that is not a number",
          writeAifcAtRateBytes ("nan.aifc", { 0x7f, 0xff, 0xc0, 0, 0, 0, 0, 0, 0, 0 }), { "{in}/nan.aifc", "-o", "{out}" }, 1,
          "nan.aifc' declares a sample rate that is not a number (NaN); AIFF files are read at 1 to 1073741823 Hz" },
        { "65535 channels", writeWavOf65535Channels, { "{in}/65535.wav", "-o", "{out}" }, 1,
          "65535.wav' has 65535 channels of 16 bits, 131070 bytes a frame" },
        { "AIFF-C fl64 at 1e300 Hz", writeFloatFilesAt ("huge.aifc", 1.0e300), { "{in}/huge.aifc", "-o", "{out}" }, 1,
          "declares a sample rate of 1e+300 Hz" },
        { "FIFO", [] (auto& in) { ::mkfifo (in.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600); },
          { "{in}/pipe.wav", "-o", "{out}" }, 1, "pipe.wav' is not a regular file" },
        { "header without samples",
          [] (auto& in) {
              const auto bytes = wavBytes (sine (1, 48000.0, 1.0, 1000.0, 0.5f), 48000.0, Encoding::int16LittleEndian, false);
              in.getChildFile ("hollow.wav").replaceWithData (bytes.getData(), 44);
          },
          { "{in}/hollow.wav", "-o", "{out}" }, 1, "contains no audio (0 samples; its header claims 48000)" },
        { "empty standard input", {}, { "-", "-o", "{out}" }, 1, "error: standard input is empty (0 bytes)", "exec </dev/null; " },
        { "text on standard input", {}, { "-", "-o", "{out}" }, 1, "error: standard input is not a readable WAV, AIFF",
          "echo hello | " },

        { "PNG in a missing folder", {}, { "{in}/tone.wav", "-o", "{out}", "--png", "{out}/missing/x.png" }, 1,
          "missing' does not exist" },
        { "CSV under a file", {}, { "{in}/tone.wav", "-o", "{out}", "--csv", "{out}/tone.png/x.csv" }, 1, "is not a folder" },
        { "PNG is a folder", {}, { "{in}/tone.wav", "--png", "{in}", "--no-csv" }, 1, "it is a folder" },
        { "output folder is a file", {}, { "{in}/tone.wav", "-o", "{in}/tone.wav" }, 1, "it is a file" },
        { "output over the input", {}, { "{in}/tone.wav", "--csv", "{in}/tone.wav", "--no-png" }, 2, "would overwrite the input" },
        // A file-size limit of 4 KiB makes the CSV fail halfway through, and the PNG (about 8 KiB,
        // held in the stream's buffer until the end) fail when it is flushed. The signal that
        // would stop the program is ignored, so the writes themselves report the error.
        { "CSV cut short", {}, { "{in}/tone.wav", "-o", "{out}", "--series", "--step", "1" }, 1, "tone.csv' failed: ",
          "trap '' XFSZ; ulimit -f 8; " },
        { "PNG cut short", {}, { "{in}/tone.wav", "-o", "{out}", "--no-csv" }, 1, "tone.png' failed: ",
          "trap '' XFSZ; ulimit -f 8; " },

        { "unknown resolution", {}, { "{in}/tone.wav", "-o", "{out}", "--res", "1/5" }, 2, "the resolution must be 1/1, 1/3" },
        { "resolution index too high", {}, { "{in}/tone.wav", "-o", "{out}", "--res=8" }, 2, "the resolution must be" },
        { "averaging time too short", {}, { "{in}/tone.wav", "-o", "{out}", "--time", "5" }, 2,
          "the averaging time must be a number from 10 to 500 ms" },
        { "averaging time not a number", {}, { "{in}/tone.wav", "-o", "{out}", "-t", "fast" }, 2, "the averaging time must be" },
        { "level offset too high", {}, { "{in}/tone.wav", "-o", "{out}", "--level", "11" }, 2,
          "the level offset must be a number from -30 to 10 dB" },
        { "block size zero", {}, { "{in}/tone.wav", "-o", "{out}", "--block", "0" }, 2,
          "the block size must be a whole number from 1 to 65536" },
        { "block size fraction", {}, { "{in}/tone.wav", "-o", "{out}", "--block", "12.5" }, 2, "the block size must be a whole number" },
        { "width too small", {}, { "{in}/tone.wav", "-o", "{out}", "--width", "10" }, 2,
          "the width must be a whole number from 64 to 8192" },
        { "negative time", {}, { "{in}/tone.wav", "-o", "{out}", "--at", "-1" }, 2, "invalid value '-1' for --at" },
        { "time far past the end", {}, { "{in}/tone.wav", "-o", "{out}", "--at", "1e20" }, 2,
          "invalid value for --at: 100000000000000000000.000 s is past the end of" },
        { "start past the end", {}, { "{in}/tone.wav", "-o", "{out}", "--from", "1:00" }, 2,
          "invalid value for --from: 60.000 s is past the end of" },
        { "start far past the end", {}, { "{in}/tone.wav", "-o", "{out}", "--from", "1e300" }, 2,
          "is past the end of" },
        { "a start and a moment", {}, { "{in}/tone.wav", "-o", "{out}", "--from", "0.5", "--at", "end" }, 2,
          "--from and --at contradict each other" },
        { "time past the end", {}, { "{in}/tone.wav", "-o", "{out}", "--at", "5" }, 2, "is past the end of" },
        { "step zero", {}, { "{in}/tone.wav", "-o", "{out}", "--series", "--step", "0" }, 2, "the step must be" },
        { "series values", {}, { "{in}/tone.wav", "-o", "{out}", "--series-values", "volts" }, 2, "use 'db' or 'rms'" },
        { "unknown option", {}, { "{in}/tone.wav", "-o", "{out}", "--colour" }, 2, "unknown option '--colour'" },
        { "missing value", {}, { "{in}/tone.wav", "-o", "{out}", "--time" }, 2, "option --time needs a value" },
        { "two inputs", {}, { "{in}/tone.wav", "-o", "{out}", "other.wav" }, 2, "more than one input file" },
        { "no outputs", {}, { "{in}/tone.wav", "-o", "{out}", "--no-png", "--no-csv" }, 2, "nothing to write" },

        // The input and the outputs are told apart by the file, not by how it is spelled.
        { "PNG through a link onto the input", [] (auto& in) { symlinkIn (in, ".", "here"); },
          { "{in}/tone.wav", "--png", "{in}/here/tone.wav", "--no-csv" }, 2, "would overwrite the input file" },
        { "CSV onto a hard link of the input",
          [] (auto& in) { ::link (in.getChildFile ("tone.wav").getFullPathName().toRawUTF8(), in.getChildFile ("copy.wav").getFullPathName().toRawUTF8()); },
          { "{in}/tone.wav", "--csv", "{in}/copy.wav", "--no-png" }, 2, "would overwrite the input file" },
        { "CSV onto the file standard input reads", {}, { "-", "--csv", "{in}/tone.wav", "--no-png" }, 2,
          "would overwrite the input (standard input)", "exec < '{in}/tone.wav'; " },
        { "PNG and CSV one file under two names", [] (auto& in) { symlinkIn (in, "../out", "outlink"); },
          { "{in}/tone.wav", "--png", "{out}/both", "--csv", "{in}/outlink/both" }, 2, "would both be written to" },
        { "PNG and CSV both to standard output", {}, { "{in}/tone.wav", "--png", "-", "--csv", "-" }, 2,
          "would both be written to standard output" },
        { "CSV through a link to nothing", [] (auto& in) { symlinkIn (in, "nowhere.csv", "dangling"); },
          { "{in}/tone.wav", "--csv", "{in}/dangling", "--no-png" }, 1, "a link to a file that does not exist" },
        { "CSV into a full device", {}, { "{in}/tone.wav", "--csv", "/dev/full", "--no-png" }, 1,
          "writing '/dev/full' failed: No space left on device" },

        // A file-size limit stops the writes (its signal is not ignored here), in folders the
        // run made, which go again.
        { "CSV at the file-size limit", {}, { "{in}/tone.wav", "-o", "{out}", "--series", "--step", "1" }, 1,
          "tone.csv' failed: File too large", "ulimit -f 8; " },
        { "PNG at the file-size limit in new folders", {}, { "{in}/tone.wav", "-o", "{out}/new1/new2/new3", "--no-csv" }, 1,
          "tone.png' failed: File too large", "ulimit -f 8; " },
        { "demo at the file-size limit in a new folder", {}, { "-o", "{out}/demo" }, 1, "demo.wav' failed: File too large",
          "ulimit -f 8; " },

        // A time series over 1 GB is refused before anything is written, unless forced.
        { "series over 1 GB", writeLongInput,
          { "{in}/long.wav", "-o", "{out}", "--series", "--res", "1/192", "--block", "32", "--step", "1" }, 2,
          "the time series would be about 1." },
        { "series over 1 GB forced", writeLongInput,
          { "{in}/long.wav", "-o", "{out}", "--series", "--res", "1/192", "--block", "32", "--step", "1", "--force" }, 1,
          "long.csv' failed: File too large", "ulimit -f 8; " },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto in = folder / "in";
        const auto out = folder / "out";
        in.createDirectory();
        out.createDirectory();
        ASSERT_TRUE (writeAudio (in.getChildFile ("tone.wav"), wav, sine (1, 48000.0, 1.0, 1000.0, 0.5f), 48000.0, 16));
        out.getChildFile ("tone.png").replaceWithText ("an older picture");

        if (c.makeInput)
            c.makeInput (in);

        juce::StringArray arguments;

        for (const auto& a : c.arguments)
            arguments.add (a.replace ("{in}", in.getFullPathName()).replace ("{out}", out.getFullPathName()));

        const auto before = listTree (folder.root);
        const auto run = runTool (arguments, juce::String (c.shellPrefix).replace ("{in}", in.getFullPathName()));

        EXPECT_EQ (run.exitCode, c.exitCode);
        ASSERT_EQ (run.errorLines.size(), 1) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.errorLines[0].startsWith ("ostrel-render: error: ")) << run.errorLines[0];
        EXPECT_TRUE (run.errorLines[0].contains (c.message)) << run.errorLines[0];
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_EQ (listTree (folder.root).joinIntoString ("\n"), before.joinIntoString ("\n"));
        EXPECT_EQ (out.getChildFile ("tone.png").loadFileAsString(), "an older picture");
    }
}

// Targets that cannot be replaced are written directly (standard output, a FIFO, a device); a
// link is followed and the file it leads to replaced. Every entry of the folders stays, links
// stay links, and no temporary file is left.
TEST (RenderTool, WritesThroughLinksDevicesPipesAndStandardOutput)
{
    juce::WavAudioFormat wav;

    struct Case
    {
        const char* name;
        juce::StringArray arguments; ///< "{root}": the test folder
        std::function<void (const juce::File& root, const ToolRun& run, int pipe)> check;
        const char* stdoutRedirect = nullptr; ///< ">": into stdoutFile; ">>": onto logFile
    };

    TempFolder elsewhere;
    const auto stdoutFile = elsewhere / "stdout.png";
    const auto logFile = elsewhere / "log.txt";

    // clang-format off
    const Case cases[] = {
        { "CSV to standard output", { "{root}/in/tone.wav", "--csv", "-", "--no-png" },
          [] (auto&, auto& run, int) {
              const auto lines = juce::StringArray::fromLines (run.out.trimEnd());
              EXPECT_EQ (lines[0], "band,frequency_hz,level_db,rms");
              EXPECT_EQ (lines.size(), 34);
              EXPECT_TRUE (run.errorLines.contains (juce::String::fromUTF8 ("CSV: standard output (33 bands, average over 0.000\xe2\x80\x93" "1.000 s)")))
                  << run.errorLines.joinIntoString ("\n");
          } },
        { "PNG to standard output", { "{root}/in/tone.wav", "--png", "-", "--no-csv" },
          [stdoutFile] (auto&, auto& run, int) {
              EXPECT_TRUE (run.out.isEmpty());
              EXPECT_EQ (juce::ImageFileFormat::loadFrom (stdoutFile).getWidth(), 960);
          },
          ">" },
        { "CSV to /dev/stdout after the lines a log held", { "{root}/in/tone.wav", "--csv", "/dev/stdout", "--no-png" },
          [logFile] (auto&, auto&, int) {
              const auto lines = juce::StringArray::fromLines (logFile.loadFileAsString().trimEnd());
              EXPECT_EQ (lines[0], "an earlier line");
              EXPECT_EQ (lines[1], "band,frequency_hz,level_db,rms");
              EXPECT_EQ (lines.size(), 35);
          },
          ">>" },
        { "CSV into a FIFO", { "{root}/in/tone.wav", "--csv", "{root}/out/pipe", "--no-png" },
          [] (auto&, auto&, int pipe) {
              char text[64] {};
              ASSERT_GT (::read (pipe, text, sizeof (text) - 1), 0);
              EXPECT_TRUE (juce::String (text).startsWith ("band,frequency_hz,level_db,rms\n")) << text;
          } },
        { "PNG and CSV to devices", { "{root}/in/tone.wav", "--png", "/dev/null", "--csv", "/dev/stdout" },
          [] (auto&, auto& run, int) {
              struct stat info {};
              ASSERT_EQ (::stat ("/dev/null", &info), 0);
              EXPECT_TRUE (S_ISCHR (info.st_mode));
              EXPECT_TRUE (run.out.startsWith ("band,frequency_hz,level_db,rms\n")) << run.out;
              EXPECT_FALSE (run.out.contains ("Analysed")) << run.out;
          } },
        { "CSV through a link into another folder", { "{root}/in/tone.wav", "--csv", "{root}/out/link.csv", "--no-png" },
          [] (auto& root, auto&, int) {
              EXPECT_TRUE (root.getChildFile ("out/link.csv").isSymbolicLink());
              EXPECT_TRUE (root.getChildFile ("elsewhere/real.csv").loadFileAsString().startsWith ("band,frequency_hz"));
          } },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto root = folder.root;
        ASSERT_TRUE (root.getChildFile ("in").createDirectory().wasOk());
        ASSERT_TRUE (root.getChildFile ("out").createDirectory().wasOk());
        ASSERT_TRUE (writeAudio (folder / "in/tone.wav", wav, sine (1, 48000.0, 1.0, 1000.0, 0.5f), 48000.0, 16));
        ASSERT_TRUE (root.getChildFile ("elsewhere").createDirectory().wasOk());
        ASSERT_TRUE (root.getChildFile ("elsewhere/real.csv").replaceWithText ("an older table"));
        symlinkIn (root.getChildFile ("out"), "../elsewhere/real.csv", "link.csv");
        ASSERT_EQ (::mkfifo (root.getChildFile ("out/pipe").getFullPathName().toRawUTF8(), 0644), 0);

        // Held open for reading, so the program's open does not wait for a reader; the pipe's
        // buffer holds the small table.
        const auto pipe = ::open (root.getChildFile ("out/pipe").getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK);
        ASSERT_GE (pipe, 0);

        juce::StringArray arguments;

        for (const auto& a : c.arguments)
            arguments.add (a.replace ("{root}", root.getFullPathName()));

        auto names = [&root] {
            auto entries = listTree (root);

            for (auto& entry : entries)
                entry = entry.upToLastOccurrenceOf (" ", false, false);

            return entries.joinIntoString ("\n");
        };

        ASSERT_TRUE (logFile.replaceWithText ("an earlier line\n"));
        juce::String redirect;

        if (c.stdoutRedirect != nullptr)
            redirect << "exec " << c.stdoutRedirect
                     << (juce::String (c.stdoutRedirect) == ">>" ? logFile : stdoutFile).getFullPathName().quoted ('\'')
                     << "; ";

        const auto before = names();
        const auto run = runTool (arguments, redirect);

        EXPECT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
        EXPECT_EQ (names(), before);
        c.check (root, run, pipe);
        ::close (pipe);
    }
}

// Binary data is not written to a terminal; the refusal is a usage error.
TEST (RenderTool, RefusesToWriteThePngToATerminal)
{
    TempFolder folder;
    const auto input = folder / "tone.wav";
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, sine (1, 8000.0, 1.0, 440.0, 0.5f), 8000.0, 16));
    const auto before = listTree (folder.root);

    for (const auto& [options, name] : { std::pair { " --png - --no-csv", "PNG" }, std::pair { " --no-png --no-csv --spectrogram -", "spectrogram" } })
    {
        SCOPED_TRACE (name);

        // script gives the program a pseudo-terminal as standard output.
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { "script", "-qec",
                                                      "env -u DISPLAY " + renderTool.getFullPathName().quoted ('\'') + " "
                                                          + input.getFullPathName().quoted ('\'') + options,
                                                      "/dev/null" }));
        const auto terminal = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);
        EXPECT_EQ (child.getExitCode(), 2u);
        EXPECT_TRUE (terminal.contains ("ostrel-render: error: not writing the " + juce::String (name) + " to standard output: it is a terminal"))
            << terminal;
        EXPECT_TRUE (terminal.trim().startsWith ("ostrel-render: error: ")) << terminal;
        EXPECT_EQ (listTree (folder.root).joinIntoString ("\n"), before.joinIntoString ("\n"));
    }
}

/** Starts the built program without DISPLAY, its standard output to /dev/null and its standard
    error to errorFile, with the default signal handling; returns its process id. */
pid_t startTool (const juce::StringArray& arguments, const juce::File& errorFile)
{
    std::vector<std::string> strings { renderTool.getFullPathName().toStdString() };

    for (const auto& a : arguments)
        strings.push_back (a.toStdString());

    std::vector<std::string> environment;

    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (std::strncmp (*variable, "DISPLAY=", 8) != 0)
            environment.emplace_back (*variable);

    auto pointers = [] (std::vector<std::string>& texts) {
        std::vector<char*> result;

        for (auto& text : texts)
            result.push_back (text.data());

        result.push_back (nullptr);
        return result;
    };

    auto argv = pointers (strings);
    auto envp = pointers (environment);
    const auto errorPath = errorFile.getFullPathName().toStdString();
    const auto pid = ::fork();

    if (pid == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        const auto errorOut = ::open (errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto nowhere = ::open ("/dev/null", O_WRONLY);
        ::dup2 (nowhere, STDOUT_FILENO);
        ::dup2 (errorOut, STDERR_FILENO);
        sigset_t none;
        sigemptyset (&none);
        ::sigprocmask (SIG_SETMASK, &none, nullptr);
        ::signal (SIGINT, SIG_DFL);
        ::signal (SIGTERM, SIG_DFL);
        ::execve (argv[0], argv.data(), envp.data());
        ::_exit (127);
    }

    return pid;
}

// SIGINT or SIGTERM in the middle of a run removes the unfinished outputs and the folders the
// run created, says so in one line, and ends the program by that signal.
TEST (RenderTool, InterruptedRunLeavesNothingBehind)
{
    TempFolder folder;
    const auto input = folder / "long.wav";
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, sine (1, 48000.0, 30.0, 1000.0, 0.5f), 48000.0, 16));
    const auto newest = folder.root.getChildFile ("new1/new2/new3");

    for (const auto signalNumber : { SIGINT, SIGTERM })
    {
        SCOPED_TRACE (signalNumber);
        TempFolder errFolder;
        const auto errFile = errFolder / "stderr.txt";
        const auto before = listTree (folder.root);
        ASSERT_FALSE (folder.root.getChildFile ("new1").exists());
        const auto pid = startTool ({ input.getFullPathName(), "-o", newest.getFullPathName(), "--series", "--res", "1/192",
                                      "--block", "480", "--step", "10" },
                                    errFile);
        ASSERT_GT (pid, 0);

        // Waits until the outputs are being written, then a little into the analysis.
        bool writing = false;
        int status = 0;

        for (int i = 0; i < 1200 && ! writing && ::waitpid (pid, &status, WNOHANG) == 0; ++i)
        {
            juce::Thread::sleep (25);
            writing = newest.getNumberOfChildFiles (juce::File::findFiles) > 0;
        }

        juce::Thread::sleep (200);
        ::kill (pid, signalNumber);
        ASSERT_EQ (::waitpid (pid, &status, 0), pid);
        ASSERT_TRUE (writing);

        EXPECT_TRUE (WIFSIGNALED (status));
        EXPECT_EQ (WTERMSIG (status), signalNumber);
        EXPECT_EQ (listTree (folder.root).joinIntoString ("\n"), before.joinIntoString ("\n"));

        auto lines = juce::StringArray::fromLines (errFile.loadFileAsString().trimEnd());
        lines.removeEmptyStrings();
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines[0].startsWith ("ostrel-render: error: ")) << lines[0];
        EXPECT_TRUE (lines[0].contains ("unfinished outputs removed")) << lines[0];
    }
}

// --help documents every option the parser accepts and fits an 80-column terminal; its manual
// page has the usual sections and fits one too, as man shows it.
TEST (RenderTool, HelpDocumentsEveryOptionIn80Columns)
{
    const auto run = runTool ({ "--help" });
    ASSERT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.errorLines.isEmpty());

    // Words as a reader sees them, whatever the wrapping.
    auto wordList = juce::StringArray::fromTokens (run.out, " \n", "");
    wordList.removeEmptyStrings();
    const auto words = wordList.joinIntoString (" ");

    for (const auto* option : { "--res", "--time", "--level", "--block", "--from", "--at", "--out-dir", "--png", "--csv",
                                "--no-png", "--no-csv", "--width", "--height", "--series", "--step", "--series-values",
                                "--force", "--quiet", "--help", "--version", "--title", "--spectrogram", "--spectrogram-size",
                                "--spectrogram-range", "--level-table", "--peak-hold", "--tilt", "--weighting", "--range", "--channel",
                                "--notes", "--reference", "--compare", "level_db_<n>", "Reading the levels", "Exit status", "WAV, AIFF, FLAC or Ogg Vorbis",
                                "first two channels", "average over", "moment at" })
        EXPECT_TRUE (words.contains (option)) << option;

    const auto expectWithin80Columns = [] (const juce::String& text, const char* what) {
        for (const auto& line : juce::StringArray::fromLines (text))
            EXPECT_LE (line.length(), 80) << what << ": " << line;
    };
    expectWithin80Columns (run.out, "--help");

    // The page the build installs is the one the program writes.
    const juce::File installed (OSTREL_RENDER_MANUAL_PAGE);
    const auto page = runTool ({ "--help=man" });
    ASSERT_EQ (page.exitCode, 0);
    EXPECT_EQ (installed.loadFileAsString(), page.out);

    const auto sections = juce::StringArray::fromLines (page.out);

    for (const auto* section : { ".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH EXIT STATUS", ".SH EXAMPLES" })
        EXPECT_TRUE (sections.contains (section)) << section;

    // man formats pages with groff at the terminal's width; -ww reports every problem it meets.
    const auto format = [&installed] (const char* redirection) {
        juce::ChildProcess groff;
        EXPECT_TRUE (groff.start (juce::StringArray { "/bin/sh", "-c",
                                                      "groff -man -Tutf8 -ww -rLL=80n -P-cbu \"$0\" " + juce::String (redirection),
                                                      installed.getFullPathName() }));
        const auto output = groff.readAllProcessOutput();
        EXPECT_EQ (groff.getExitCode(), 0u) << output;
        return output;
    };
    EXPECT_EQ (format ("2>&1 >/dev/null"), "");
    const auto shown = format ("2>/dev/null");
    EXPECT_TRUE (shown.contains ("EXIT STATUS")) << shown;
    expectWithin80Columns (shown, "manual page");
}

//==============================================================================
// The format is found from the content, whatever the name or extension says, including the
// encodings the framework's readers refuse (64-bit float), AIFF-C's forms, and standard input.
// The same samples give the engine's levels in every container.
TEST (RenderTool, ReadsTheFormatFromTheContent)
{
    constexpr double rate = 48000.0;
    const auto signal = quantised (mixture (2, rate, 1.0));
    const auto expected = levelsOf (*runEngine (signal, 2, rate, 1, 50.0f, 512, signal.getNumSamples()));

    juce::WavAudioFormat wav;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;

    auto framework = [&signal] (juce::AudioFormat& format, int bits, int quality = 0) {
        return [&signal, &format, bits, quality] (const juce::File& f) { return writeAudio (f, format, signal, rate, bits, quality); };
    };
    auto bytes = [] (juce::MemoryBlock data) {
        return [data] (const juce::File& f) { return f.replaceWithData (data.getData(), data.getSize()); };
    };

    struct Case
    {
        const char* name; ///< the fixture's file name
        std::function<bool (const juce::File&)> write;
        bool lossy = false;           ///< only the loudest band is compared, to 0.5 dB
        const char* shellPrefix = ""; ///< "{file}" stands for the fixture; the input is then "-"
    };

    const Case cases[] = {
        { "x", framework (wav, 16) },
        { "x.wave", framework (wav, 24) },
        { "flac.wav", framework (flac, 16) },
        { "vorbis.oga", framework (ogg, 16, ogg.getQualityOptions().size() - 1), true },
        { "none.aifc", bytes (aifcBytes (signal, rate, Encoding::int16BigEndian, "NONE")) },
        { "sowt.aifc", bytes (aifcBytes (signal, rate, Encoding::int16LittleEndian, "sowt")) },
        { "fl32.aifc", bytes (aifcBytes (signal, rate, Encoding::float32BigEndian, "fl32")) },
        { "fl64.aifc", bytes (aifcBytes (signal, rate, Encoding::float64BigEndian, "fl64")) },
        { "double.wav", bytes (wavBytes (signal, rate, Encoding::float64LittleEndian, false)) },
        { "double-extensible.wav", bytes (wavBytes (signal, rate, Encoding::float64LittleEndian, true)) },
        { "format-after-data.wav", bytes (formatAfterData (wavBytes (signal, rate, Encoding::int16LittleEndian, false))) },
        { "piped.wav", framework (wav, 16), false, "cat '{file}' | " },
        { "redirected.flac", framework (flac, 16), false, "exec <'{file}'; " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto input = folder / c.name;
        const auto out = folder / "out";
        ASSERT_TRUE (c.write (input));
        ASSERT_TRUE (out.createDirectory());

        const bool piped = juce::String (c.shellPrefix).isNotEmpty();
        const auto before = listTree (folder.root);
        const auto run = runTool ({ piped ? "-" : input.getFullPathName(), "-o", out.getFullPathName(), "--no-png", "--at", "end" },
                                  juce::String (c.shellPrefix).replace ("{file}", input.getFullPathName()));
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.errorLines.isEmpty()) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.out.contains ("(48000 Hz, stereo, 1.000 s) up to 1.000 s")) << run.out;

        const auto csvFile = out.getChildFile ((piped ? juce::String ("stdin") : input.getFileNameWithoutExtension()) + ".csv");
        auto after = listTree (folder.root);
        after.removeString ("out/" + csvFile.getFileName() + " " + juce::String (csvFile.getSize()));
        EXPECT_EQ (after.joinIntoString ("\n"), before.joinIntoString ("\n"));

        if (! c.lossy)
        {
            expectLevels (csvFile, expected, 1.0e-4);
            continue;
        }

        const auto csv = readCsv (csvFile);
        ASSERT_EQ (csv.rows.size(), expected.size());
        const auto loudest = (size_t) std::distance (expected.begin(), std::max_element (expected.begin(), expected.end()));
        EXPECT_NEAR (toFloat (csv.rows[loudest][2]), LevelTableWriter::displayedDb (expected[loudest], 1), 0.5);
    }
}

// An input shorter than its header claims is analysed for what it holds: the levels are those
// of the samples present, the summary gives the real length, and one warning line gives both
// lengths. A header claiming gigabytes in a few kilobytes is no exception, and the length a
// WAV marks as unknown (a stream's header) is no cause for a warning. Through a pipe, the
// length a header gives is a placeholder (sox's and espeak-ng's nearly 2^31 bytes, ffmpeg's all
// ones, or 0): the input is read to its end without a warning, unless the header's claim is
// smaller and real (other chunks follow the data).
TEST (RenderTool, AnalysesWhatAShortInputHoldsWithAWarning)
{
    constexpr double rate = 48000.0;
    const auto tenSeconds = quantised (sine (1, rate, 10.0, 1000.0, 0.5f));
    juce::AudioBuffer<float> fewFrames (1, 2026); // with a 44-byte header, 4096 bytes
    fewFrames.copyFrom (0, 0, tenSeconds, 0, 0, fewFrames.getNumSamples());
    const auto stereo = quantised (mixture (2, rate, 1.0));

    // A FLAC cut 100 bytes into its 6th frame holds the 5 frames before it.
    constexpr int flacFrameSize = 4096;
    constexpr int flacHeldFrames = 5 * flacFrameSize;
    std::vector<size_t> flacFrameEnds;
    const auto flacWhole = flacBytes (stereo, rate, -1, &flacFrameEnds);
    ASSERT_EQ (flacFrameEnds.size(), (size_t) (48000 + flacFrameSize - 1) / flacFrameSize);
    ASSERT_GT (flacFrameEnds[5], flacFrameEnds[4] + 100);

    juce::AudioBuffer<float> flacHeld (2, flacHeldFrames);

    for (int c = 0; c < 2; ++c)
        flacHeld.copyFrom (c, 0, stereo, c, 0, flacHeldFrames);

    struct Case
    {
        const char* name;
        const juce::AudioBuffer<float>& signal;
        juce::MemoryBlock data;
        size_t cutTo; ///< bytes kept; 0 keeps them all
        int heldFrames;
        const char* summary; ///< in the standard output
        const char* warning; ///< the whole line on standard error; empty: none
        const char* feed = ""; ///< "<": standard input redirected from the file; "|": piped into it
    };

    auto withChunkAfterData = [] (juce::MemoryBlock wav) {
        wav.append ("LIST\x04\0\0\0INFO", 12);
        return wav;
    };
    constexpr juce::int64 soxPlaceholder = 0x7ffff000;

    const Case cases[] = {
        { "claims 10 s, holds 1000 bytes", tenSeconds, wavBytes (tenSeconds, rate, Encoding::int16LittleEndian, false), 1000,
          (1000 - 44) / 2, "(48000 Hz, mono, 0.010 s) up to 0.010 s",
          "is shorter than its header claims (10.000 s); only the 0.010 s it holds are analysed" },
        { "claims 4 GB in 4 KB", fewFrames,
          wavBytes (fewFrames, rate, Encoding::int16LittleEndian, false, (juce::int64) 0xffffff00), 0, 2026,
          "(48000 Hz, mono, 0.042 s) up to 0.042 s",
          "is shorter than its header claims (44739.240 s); only the 0.042 s it holds are analysed" },
        { "64-bit float cut inside a frame", stereo, wavBytes (stereo, rate, Encoding::float64LittleEndian, false),
          44 + 16 * 30000 + 5, 30000, "(48000 Hz, stereo, 0.625 s) up to 0.625 s",
          "is shorter than its header claims (1.000 s); only the 0.625 s it holds are analysed" },
        { "AIFF-C cut short", stereo, aifcBytes (stereo, rate, Encoding::int16BigEndian, "NONE"), 72 + 4 * 24000, 24000,
          "(48000 Hz, stereo, 0.500 s) up to 0.500 s",
          "is shorter than its header claims (1.000 s); only the 0.500 s it holds are analysed" },
        { "unknown length on standard input", stereo,
          wavBytes (stereo, rate, Encoding::int16LittleEndian, false, (juce::int64) 0xffffffff), 0, 48000,
          "(48000 Hz, stereo, 1.000 s) up to 1.000 s", "", "<" },
        { "sox's placeholder through a pipe", stereo,
          wavBytes (stereo, rate, Encoding::int16LittleEndian, false, soxPlaceholder), 0, 48000,
          "(48000 Hz, stereo, 1.000 s) up to 1.000 s", "", "|" },
        { "ffmpeg's placeholder through a pipe", stereo,
          wavBytes (stereo, rate, Encoding::int16LittleEndian, false, (juce::int64) 0xffffffff), 0, 48000,
          "(48000 Hz, stereo, 1.000 s) up to 1.000 s", "", "|" },
        { "a length of 0 through a pipe", stereo, wavBytes (stereo, rate, Encoding::int16LittleEndian, false, 0), 0,
          48000, "(48000 Hz, stereo, 1.000 s) up to 1.000 s", "", "|" },
        { "a real length and a chunk after the data through a pipe", fewFrames,
          withChunkAfterData (wavBytes (fewFrames, rate, Encoding::int16LittleEndian, false)), 0, 2026,
          "(48000 Hz, mono, 0.042 s) up to 0.042 s", "", "|" },
        { "sox's placeholder in a file", stereo,
          wavBytes (stereo, rate, Encoding::int16LittleEndian, false, soxPlaceholder), 0, 48000,
          "(48000 Hz, stereo, 1.000 s) up to 1.000 s",
          "is shorter than its header claims (11184.789 s); only the 1.000 s it holds are analysed" },
        { "FLAC cut inside a frame", stereo, flacWhole, flacFrameEnds[4] + 100, flacHeldFrames,
          "(48000 Hz, stereo, 0.427 s) up to 0.427 s",
          "is shorter than its header claims (1.000 s); only the 0.427 s it holds are analysed" },
        { "FLAC claims the most STREAMINFO can hold", fewFrames, flacBytes (fewFrames, rate, ((juce::int64) 1 << 36) - 1), 0,
          2026, "(48000 Hz, mono, 0.042 s) up to 0.042 s",
          "is shorter than its header claims (1431655.765 s); only the 0.042 s it holds are analysed" },
        { "FLAC on standard input claims more", stereo, flacBytes (flacHeld, rate, 48000), 0, flacHeldFrames,
          "(48000 Hz, stereo, 0.427 s) up to 0.427 s",
          "is shorter than its header claims (1.000 s); only the 0.427 s it holds are analysed", "<" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto input = folder / "in.wav";
        const auto out = folder / "out";
        ASSERT_TRUE (input.replaceWithData (c.data.getData(), c.cutTo > 0 ? c.cutTo : c.data.getSize()));
        ASSERT_TRUE (out.createDirectory());

        const auto before = listTree (folder.root);
        const juce::String feed (c.feed);
        const bool piped = feed.isNotEmpty();
        const auto quotedInput = input.getFullPathName().quoted ('\'');
        const auto run = runTool ({ piped ? "-" : input.getFullPathName(), "-o", out.getFullPathName(), "--no-png", "--at", "end" },
                                  feed == "<" ? "exec <" + quotedInput + "; " : feed == "|" ? "cat " + quotedInput + " | " : juce::String());
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.out.contains (c.summary)) << run.out;

        if (juce::String (c.warning).isEmpty())
            EXPECT_TRUE (run.errorLines.isEmpty()) << run.errorLines.joinIntoString ("\n");
        else
            EXPECT_EQ (run.errorLines.joinIntoString ("\n"),
                       "ostrel-render: warning: " + (piped ? "standard input" : quotedInput)
                           + " " + c.warning);

        const auto csvFile = out.getChildFile (piped ? "stdin.csv" : "in.csv");
        auto after = listTree (folder.root);
        after.removeString ("out/" + csvFile.getFileName() + " " + juce::String (csvFile.getSize()));
        EXPECT_EQ (after.joinIntoString ("\n"), before.joinIntoString ("\n"));

        const auto expected = levelsOf (*runEngine (c.signal, c.signal.getNumChannels(), rate, 1, 50.0f, 512, c.heldFrames));
        expectLevels (csvFile, expected, 1.0e-4);
    }
}

// A file cut short while it is being read ends the analysis where its data now ends, instead
// of going on with silence; the header's claim is kept for the warning.
TEST (RenderTool, FileCutShortWhileReadEndsTheAnalysisThere)
{
    constexpr double rate = 48000.0;
    constexpr int keptFrames = 100000;
    const auto signal = quantised (sine (1, rate, 5.0, 1000.0, 0.5f));

    TempFolder folder;
    const auto file = folder / "growing.wav";
    const auto data = wavBytes (signal, rate, Encoding::int16LittleEndian, false);
    ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));

    juce::String error;
    auto input = AudioFileInput::open (file, error);
    ASSERT_NE (input, nullptr) << error;
    auto& reader = input->getReader();
    ASSERT_EQ (reader.lengthInSamples, signal.getNumSamples());

    OfflineAnalyser analyser ({});
    bool cut = false;
    auto cutAfterFirstChunk = [&] (juce::int64 done, juce::int64) {
        if (cut)
            return;

        ASSERT_LT (done, keptFrames);
        cut = true;
        ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 44 + 2 * keptFrames), 0);
    };

    ASSERT_TRUE (analyser.analyse (reader, reader.lengthInSamples, 0.0, {}, cutAfterFirstChunk, error)) << error;
    EXPECT_TRUE (cut);
    EXPECT_EQ (analyser.getNumAnalysedSamples(), keptFrames);
    EXPECT_EQ (reader.lengthInSamples, keptFrames);
    EXPECT_EQ (input->getDeclaredLength(), signal.getNumSamples());

    const auto expected = levelsOf (*runEngine (signal, 1, rate, 1, 50.0f, 512, keptFrames));
    const auto levels = analyser.getLevels();
    ASSERT_EQ (levels.size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (levels[i], expected[i], 1.0e-4 * expected[i] + 1.0e-9) << "band " << i;
}

namespace
{
/** Runs the program in the background and, once it holds the file open, runs a shell command on
    the file ("rm", "truncate -s 480044"), then waits for the program to end. */
ToolRun runToolChangingAnInput (const juce::StringArray& arguments, const juce::File& file, const juce::String& change)
{
    TempFolder outputs;
    const auto outFile = outputs / "stdout.txt", errFile = outputs / "stderr.txt";
    const auto path = file.getFullPathName().quoted ('\'');
    const auto script = "env -u DISPLAY \"$0\" \"$@\" >" + outFile.getFullPathName().quoted ('\'') + " 2>"
                        + errFile.getFullPathName().quoted ('\'') + " & pid=$!\n"
                        "until ls -l /proc/$pid/fd 2>/dev/null | grep -qF -- " + path + "; do\n"
                        "    kill -0 $pid 2>/dev/null || exit 99\n"
                        "    sleep 0.005\n"
                        "done\n"
                        + change + " " + path + "\nwait $pid";

    juce::StringArray command { "/bin/sh", "-c", script, renderTool.getFullPathName() };
    command.addArray (arguments);

    ToolRun run;
    juce::ChildProcess child;

    if (! child.start (command, 0))
        return run;

    child.waitForProcessToFinish (120000);
    run.exitCode = (int) child.getExitCode();
    run.out = outFile.loadFileAsString();
    run.errorLines = juce::StringArray::fromLines (errFile.loadFileAsString().trimEnd());
    run.errorLines.removeEmptyStrings();
    return run;
}
} // namespace

// An input that changes while it is read, the one analysed or a compared one: deleted, it is still
// read whole as it was opened; cut short, the analysis ends where its data ends, with a warning
// that says so and what was analysed, and the summary gives the length it had when opened.
TEST (RenderTool, InputsThatChangeWhileReadAreReadAsOpenedOrSaidToEndEarly)
{
    constexpr double rate = 48000.0;
    constexpr double lengthSeconds = 60.0;
    const auto signal = quantised (sine (1, rate, lengthSeconds, 1000.0, 0.5f));
    const auto data = wavBytes (signal, rate, Encoding::int16LittleEndian, false);
    const auto tenSecondsBytes = juce::String (44 + 2 * 480000);

    struct Case
    {
        const char* what;
        bool changeCompared; ///< else the main input
        juce::String change;
        const char* warning; ///< the start of the one line on standard error; empty: none
    };
    const Case cases[] = {
        { "main input deleted", false, "rm", "" },
        { "compared file deleted", true, "rm", "" },
        { "main input cut short", false, "truncate -s " + tenSecondsBytes, "warning: '{file}' was cut short while it was read: it ended at " },
        { "compared file cut short", true, "truncate -s " + tenSecondsBytes, "warning: '{file}' was cut short while it was read: it ended at " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TempFolder folder;
        const auto main = folder / "main.wav", other = folder / "other.wav", changed = c.changeCompared ? other : main;
        ASSERT_TRUE (main.replaceWithData (data.getData(), data.getSize()));
        ASSERT_TRUE (other.replaceWithData (data.getData(), data.getSize()));

        // At the finest resolution the analysis takes long enough (half a second) for the change to
        // come while the first file is still being read.
        const auto run = runToolChangingAnInput ({ main.getFullPathName(), "--compare", other.getFullPathName(), "--res", "1/192",
                                                   "-o", (folder / "out").getFullPathName() },
                                                 changed, c.change);
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");

        const auto summary = juce::StringArray::fromLines (run.out);
        juce::String analysedLine, comparedLine;

        for (const auto& line : summary)
        {
            if (line.startsWith ("Analysed main.wav"))
                analysedLine = line;
            else if (line.startsWith ("Compared other.wav"))
                comparedLine = line;
        }

        // The lengths are those the files had when they were opened.
        EXPECT_TRUE (analysedLine.startsWith ("Analysed main.wav (48000 Hz, mono, 60.000 s) up to ")) << analysedLine;
        EXPECT_TRUE (comparedLine.startsWith ("Compared other.wav (48000 Hz, mono, 60.000 s) up to ")) << comparedLine;
        const auto changedLine = c.changeCompared ? comparedLine : analysedLine;
        const auto unchangedLine = c.changeCompared ? analysedLine : comparedLine;
        EXPECT_TRUE (unchangedLine.endsWith (" up to 60.000 s") || unchangedLine.contains (" up to 60.000 s:")) << unchangedLine;

        if (juce::String (c.warning).isEmpty())
        {
            EXPECT_TRUE (run.errorLines.isEmpty()) << run.errorLines.joinIntoString ("\n");
            EXPECT_TRUE (changedLine.endsWith (" up to 60.000 s") || changedLine.contains (" up to 60.000 s:")) << changedLine;
            continue;
        }

        // One warning, naming the file and where it ended, which is where the summary says the
        // analysis went, short of the 60 s.
        ASSERT_EQ (run.errorLines.size(), 1) << run.errorLines.joinIntoString ("\n");
        const auto& line = run.errorLines[0];
        const auto start = "ostrel-render: " + juce::String (c.warning).replace ("{file}", changed.getFullPathName());
        ASSERT_TRUE (line.startsWith (start)) << line;
        const auto endedAt = line.substring (start.length()).upToFirstOccurrenceOf (" s", false, false);
        EXPECT_LT (endedAt.getDoubleValue(), lengthSeconds) << line;
        EXPECT_TRUE (line.endsWith (" instead of 60.000 s, so only 0.000" + juce::String::fromUTF8 ("\xe2\x80\x93") + endedAt
                                    + " s of it is analysed"))
            << line;
        EXPECT_TRUE (changedLine.contains (" up to " + endedAt + " s")) << changedLine;
    }
}

//==============================================================================
// The graph PNG's texts at the smallest and largest pictures and between: every label whole
// (inside the graph, not shortened) and apart from every other text, and the texts grow.
TEST (GraphImageRenderer, LabelsStayWholeAndApartAndGrowWithThePicture)
{
    struct Size
    {
        int width, height;
    };

    constexpr Size sizes[] = { { 320, 120 }, { 300, 120 }, { 960, 360 }, { 1920, 1080 }, { 3840, 2160 } };
    float previousHeight = 0.0f;

    for (const auto size : sizes)
    {
        const auto scale = GraphImageRenderer::textScaleFor (size.width, size.height);
        const auto fontHeight = GraphGeometry::fontHeight * scale;
        const juce::Font font (fontHeight);

        if (size.width >= 960)
        {
            EXPECT_GT (fontHeight, previousHeight) << size.width;
            previousHeight = fontHeight;
        }

        for (const bool withTitle : { false, true })
            for (int resolution = 0; resolution <= BandPlan::maxResolution; ++resolution)
            {
                SCOPED_TRACE (juce::String (size.width) + "x" + juce::String (size.height) + " 1/"
                              + juce::String (BandPlan::bandsPerOctave (resolution)) + (withTitle ? " title" : ""));
                const auto plan = planAt (resolution, 48000.0);
                const auto numBands = (int) plan.bands.size();
                const auto graph = GraphImageRenderer::graphBounds (size.width, size.height, withTitle);
                std::vector<juce::Rectangle<float>> ticks;
                std::vector<GraphGeometry::TextPlacement> labels;
                GraphGeometry::layoutFrequencyAxis (FrequencyAxis (numBands, graph.getWidth()), graph.getHeight(),
                                                             ticks, labels, { scale, true });

                // Where the glyphs of each text land, as drawText() justifies them in their areas.
                std::vector<juce::Rectangle<float>> glyphs;
                const auto place = [&] (const juce::String& text, const GraphGeometry::TextPlacement& p) {
                    const auto width = font.getStringWidthFloat (text);
                    EXPECT_LE (width, p.area.getWidth()) << text << " is shortened";
                    const auto glyph = p.justification.appliedToRectangle (juce::Rectangle<float> (width, fontHeight), p.area);
                    EXPECT_GE (glyph.getX(), 0.0f) << text;
                    EXPECT_LE (glyph.getRight(), (float) graph.getWidth()) << text;
                    EXPECT_GE (glyph.getY(), 0.0f) << text;
                    EXPECT_LE (glyph.getBottom(), (float) graph.getHeight()) << text;

                    for (const auto& other : glyphs)
                        EXPECT_FALSE (glyph.intersects (other)) << text << " overlaps " << other.toString();

                    glyphs.push_back (glyph);
                };

                ASSERT_FALSE (labels.empty());

                for (const auto& label : labels)
                    place (GraphGeometry::frequencyLabelText (plan.bands[(size_t) label.value].frequency), label);

                // The level texts of every range, each range against the frequency labels alone.
                const auto numLabelGlyphs = glyphs.size();

                for (const auto& range : LevelAxis::ranges)
                {
                    SCOPED_TRACE (range.rangeDb);
                    glyphs.resize (numLabelGlyphs);
                    const LevelAxis scaleY (0, graph.getHeight(), range.rangeDb);
                    int levelTexts = 0;

                    for (const auto& text : GraphGeometry::levelScaleTexts (0, scaleY, scale))
                        if (GraphGeometry::levelTextClearsFrequencyLabels (text.area, graph.getHeight(), scale))
                        {
                            place (GraphGeometry::levelScaleText (text.value), text);
                            ++levelTexts;
                        }

                    // The level offset's own line is always labelled.
                    EXPECT_GE (levelTexts, 1);
                }
            }
    }
}

// At 300 x 120 the first frequency label used to hang over the left edge, cut;
// with --title the picture gets a title line above the graph.
TEST (GraphImageRenderer, SmallPictureShowsTheFirstLabelWholeAndTheTitleAbove)
{
    OfflineAnalyser analyser ({});
    analyser.prepare (48000.0, 1);
    const auto engine = analyser.getEngine();

    const auto plain = GraphImageRenderer::render (engine, 300, 120);
    GraphImageRenderer::Views withTitle;
    withTitle.title = "tone.wav";
    const auto titled = GraphImageRenderer::render (engine, 300, 120, withTitle);
    const auto graph = GraphImageRenderer::graphBounds (300, 120);
    const auto titledGraph = GraphImageRenderer::graphBounds (300, 120, true);
    ASSERT_GT (titledGraph.getY(), graph.getY());

    const auto brightPixels = [] (const juce::Image& image, juce::Rectangle<int> area) {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;

        return count;
    };

    const juce::Rectangle<int> titleStrip (0, 0, 300, titledGraph.getY());
    EXPECT_EQ (brightPixels (plain, titleStrip.withHeight (graph.getY())), 0);
    EXPECT_GT (brightPixels (titled, titleStrip), 20);

    // The label row's left end holds as many text pixels as "10 Hz" drawn alone: the whole
    // label and nothing over it (the cut label showed part of its text, with the "-60 dB" of
    // the level scale drawn across it).
    juce::Image alone (juce::Image::RGB, 60, 20, true, juce::SoftwareImageType());
    {
        juce::Graphics g (alone);
        g.setColour (juce::Colour (Palette::foreground));
        g.setFont (GraphGeometry::fontHeight);
        g.drawText (GraphGeometry::frequencyLabelText (planAt (1, 48000.0).bands[0].frequency),
                    alone.getBounds().toFloat(), juce::Justification::centred, false);
    }

    const auto expected = brightPixels (alone, alone.getBounds());
    ASSERT_GT (expected, 10);
    const juce::Rectangle<int> labelStart (graph.getX(), graph.getBottom() - 20, 50, 15);
    EXPECT_NEAR (brightPixels (plain, labelStart), expected, expected / 10);
}

//==============================================================================
// The palette's spectrogram anchors make a map that gets lighter from end to end.
TEST (ColourMap, GetsLighterFromEndToEnd)
{
    const auto luma = [] (juce::Colour c) {
        return 0.2126f * (float) c.getRed() + 0.7152f * (float) c.getGreen() + 0.0722f * (float) c.getBlue();
    };

    const ColourMap colours (GraphColours::spectrogramAnchors);

    for (int i = 1; i < ColourMap::size; ++i)
        EXPECT_GE (luma (colours.colour (i)), luma (colours.colour (i - 1))) << i;

    EXPECT_GT (luma (colours.colour (ColourMap::size - 1)) - luma (colours.colour (0)), 150.0f);
}

// Columns worked out by hand: a column shows the loudest of its steps, columns no step falls
// into show the next step's levels, columns after the last step stay empty.
TEST (SpectrogramBuilder, GathersStepsIntoColumnsByHand)
{
    // One band, weight 1, -70 .. 0 dB: a level of 10^(dB/20) gives index (dB + 70) / 70 * 255.
    const auto level = [] (float dB) { return std::vector<float> { std::pow (10.0f, dB / 20.0f) }; };
    const auto index = [] (float dB) { return ColourMap::indexFor (dB, -70.0f, 0.0f); };

    SpectrogramBuilder sparse (1, 10, 1.0, 1.0f, -70.0f, 0.0f);
    sparse.addStep (0.25, level (-60.0f)); // column 2; columns 0 and 1 before it
    sparse.addStep (0.75, level (-30.0f)); // column 7; columns 3 .. 6 before it
    sparse.addStep (1.0, level (-10.0f));  // the end falls into the last column, 9
    sparse.finish();

    const float expected[] = { -60, -60, -60, -30, -30, -30, -30, -30, -10, -10 };
    ASSERT_EQ (sparse.getNumFilledColumns(), 10);

    for (int c = 0; c < 10; ++c)
        EXPECT_EQ (sparse.getIndex (c, 0), index (expected[c])) << "column " << c;

    SpectrogramBuilder dense (1, 4, 1.0, 1.0f, -70.0f, 0.0f);
    dense.addStep (0.05, level (-50.0f));
    dense.addStep (0.10, level (-20.0f)); // the loudest of column 0
    dense.addStep (0.20, level (-40.0f));
    dense.addStep (0.30, level (-45.0f)); // column 1
    dense.finish();

    EXPECT_EQ (dense.getIndex (0, 0), index (-20.0f));
    EXPECT_EQ (dense.getIndex (1, 0), index (-45.0f));
    EXPECT_EQ (dense.getNumFilledColumns(), 2);
}

// An hour of 10 ms steps at 1/192 octave into 1000 columns: the state is the columns' bytes and
// one column of floats from the start and does not grow; a 10 ms event in the middle of the
// hour still shows in its column and only there.
TEST (SpectrogramBuilder, MemoryDoesNotGrowWithTheLengthOfTheInput)
{
    const auto numBands = resolutions[BandPlan::maxResolution].bankSize;
    constexpr int numColumns = 1000;
    constexpr double hour = 3600.0;
    constexpr int numSteps = 360000;
    const auto weight = LevelScaling::bandWeight (BandPlan::maxResolution);

    SpectrogramBuilder builder (numBands, numColumns, hour, weight, -70.0f, 0.0f);
    const auto bytesAtStart = builder.getStateBytes();
    EXPECT_LE (bytesAtStart, (size_t) numColumns * (size_t) numBands + (size_t) numBands * sizeof (float) + 64);

    const std::vector<float> quiet ((size_t) numBands, 1.0e-4f);
    auto loud = quiet;
    loud[100] = 0.1f;
    constexpr int loudStep = numSteps / 2 + 7; // in column 500

    for (int k = 1; k <= numSteps; ++k)
    {
        builder.addStep (k * 0.01, k == loudStep ? loud : quiet);

        if (k == 10)
        {
            EXPECT_EQ (builder.getStateBytes(), bytesAtStart);
        }
    }

    builder.finish();
    EXPECT_EQ (builder.getStateBytes(), bytesAtStart);
    EXPECT_EQ (builder.getNumFilledColumns(), numColumns);

    const auto quietIndex = ColourMap::indexFor (LevelScaling::levelToDb (1.0e-4f, weight), -70.0f, 0.0f);
    const auto loudIndex = ColourMap::indexFor (LevelScaling::levelToDb (0.1f, weight), -70.0f, 0.0f);
    ASSERT_NE (quietIndex, loudIndex);

    for (int c = 498; c <= 502; ++c)
        EXPECT_EQ (builder.getIndex (c, 100), c == 500 ? loudIndex : quietIndex) << "column " << c;

    EXPECT_EQ (builder.getIndex (500, 99), quietIndex);
}

// A tone that moves from 440 Hz to 880 Hz halfway shows the colour of its level in its band's
// rows, in the columns of its half, and the colour bar runs from the map's start (bottom) to
// its end (top) beside texts for the range's ends.
TEST (RenderTool, SpectrogramShowsAToneSwitchingBandsHalfway)
{
    constexpr double rate = 48000.0;
    constexpr int width = 640;
    constexpr int height = 360;
    constexpr int resolution = 3; // 1/12 octave: 440 and 880 Hz are band centres
    constexpr float amplitude = 0.1f;

    TempFolder folder;
    const auto input = folder / "switch.wav";
    auto signal = sine (1, rate, 2.0, 440.0, amplitude);
    const auto second = sine (1, rate, 1.0, 880.0, amplitude);
    signal.copyFrom (0, (int) rate, second, 0, 0, (int) rate);
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, signal, rate, 32));

    const auto output = folder / "switch-spectrogram.png";
    const auto run = runTool ({ input.getFullPathName(), "--res", "1/12", "--no-png", "--no-csv", "--spectrogram",
                                output.getFullPathName(), "--spectrogram-size", "640x360" });
    ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
    EXPECT_FALSE ((folder / "switch.png").exists());

    const auto image = juce::ImageFileFormat::loadFrom (output);
    ASSERT_EQ (image.getWidth(), width);
    ASSERT_EQ (image.getHeight(), height);

    const auto layout = SpectrogramRenderer::computeLayout (width, height, -70.0f, 0.0f);
    const auto& plot = layout.plot;
    const auto plan = planAt (resolution, rate);
    const auto numBands = (int) plan.bands.size();

    // The colour index nearest a pixel's colour.
    const ColourMap colours (GraphColours::spectrogramAnchors);
    const auto indexOf = [&colours] (juce::Colour c) {
        int best = 0;
        auto distance = [&colours, c] (int i) {
            const auto m = colours.colour (i);
            return std::abs (m.getRed() - c.getRed()) + std::abs (m.getGreen() - c.getGreen())
                   + std::abs (m.getBlue() - c.getBlue());
        };

        for (int i = 1; i < ColourMap::size; ++i)
            if (distance (i) < distance (best))
                best = i;

        return best;
    };

    // By hand: a sine of peak 0.1 reads 20 log10 (0.1 / sqrt 2 * sqrt 12) = -12.2 dB, index
    // (70 - 12.2) / 70 * 255 = 210.5; band b's rows are centred at bottom - (b + 0.5) * H / n.
    const auto toneIndex = (70.0 + 20.0 * std::log10 (amplitude / std::sqrt (2.0) * std::sqrt (12.0))) / 70.0 * 255.0;
    const auto rowOf = [&] (int band) {
        return plot.getBottom() - (int) std::ceil ((band + 0.5) * plot.getHeight() / numBands);
    };

    struct Half
    {
        double seconds;
        double toneHz, otherHz;
    };

    for (const auto half : { Half { 0.5, 440.0, 880.0 }, Half { 1.5, 880.0, 440.0 } })
    {
        SCOPED_TRACE (half.toneHz);
        const auto x = plot.getX() + (int) (half.seconds / 2.0 * plot.getWidth());
        const auto toneRow = rowOf (nearestBand (plan, half.toneHz));

        EXPECT_NEAR (indexOf (image.getPixelAt (x, toneRow)), toneIndex, 3.0);
        EXPECT_LT (indexOf (image.getPixelAt (x, rowOf (nearestBand (plan, half.otherHz)))), toneIndex - 60.0);

        // The brightest row of the column is the tone's band.
        int brightest = plot.getY();

        for (int y = plot.getY(); y < plot.getBottom(); ++y)
            if (indexOf (image.getPixelAt (x, y)) > indexOf (image.getPixelAt (x, brightest)))
                brightest = y;

        EXPECT_NEAR (brightest, toneRow, std::ceil ((double) plot.getHeight() / numBands));
    }

    const auto& bar = layout.legend;
    EXPECT_EQ (image.getPixelAt (bar.getCentreX(), bar.getY()), colours.colour (ColourMap::size - 1));
    EXPECT_EQ (image.getPixelAt (bar.getCentreX(), bar.getBottom() - 1), colours.colour (0));

    const auto legend = SpectrogramRenderer::legendAxis (layout, -70.0f, 0.0f);
    ASSERT_GE (legend.labels.size(), 2u);
    EXPECT_EQ (legend.labels.back().text, "0 dB");
    EXPECT_NEAR (legend.labels.back().area.getCentreY(), (float) bar.getY(), 0.5f);
    EXPECT_EQ (legend.labels.front().text, "-70 dB");
    EXPECT_NEAR (legend.labels.front().area.getCentreY(), (float) bar.getBottom() - 1.0f, 0.5f);
}

// The spectrogram's texts at the smallest and largest sizes: inside the picture, apart from
// each other, off the plot and the colour bar, and growing with the picture.
TEST (SpectrogramRenderer, TextsStayInsideAndApartAtEverySize)
{
    struct Case
    {
        int width, height;
        int resolution;
        double seconds;
        float low, high;
    };

    const Case cases[] = {
        { 320, 120, 0, 8.0, -70.0f, 0.0f },        { 320, 120, 7, 3600.0, -200.0f, 100.0f },
        { 1280, 720, 1, 0.25, -100.0f, -30.0f },   { 1280, 720, 7, 59.9, -70.0f, 0.0f },
        { 3840, 2160, 7, 3600.0, -90.0f, -10.0f }, { 8192, 8192, 4, 1.0, -70.5f, -0.5f },
    };

    float previousFont = 0.0f;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height) + " res " + juce::String (c.resolution));
        const auto layout = SpectrogramRenderer::computeLayout (c.width, c.height, c.low, c.high);
        const auto plan = planAt (c.resolution, 48000.0);
        const juce::Rectangle<float> image (0.0f, 0.0f, (float) c.width, (float) c.height);

        EXPECT_GE (layout.fontHeight, previousFont);
        previousFont = layout.fontHeight;
        EXPECT_GT (layout.plot.getWidth(), c.width / 2);
        EXPECT_GT (layout.plot.getHeight(), c.height / 3);
        EXPECT_TRUE (image.contains (layout.title.toFloat()));
        EXPECT_TRUE (image.contains (layout.legend.toFloat()));
        EXPECT_GE (layout.plot.getY(), layout.title.getBottom());

        std::vector<SpectrogramRenderer::Label> all;

        for (const auto& axis : { SpectrogramRenderer::timeAxis (layout, c.seconds, c.width),
                                  SpectrogramRenderer::frequencyAxis (layout, plan),
                                  SpectrogramRenderer::legendAxis (layout, c.low, c.high) })
        {
            EXPECT_GE (axis.labels.size(), 2u);
            all.insert (all.end(), axis.labels.begin(), axis.labels.end());
        }

        for (size_t i = 0; i < all.size(); ++i)
        {
            const auto& area = all[i].area;
            EXPECT_TRUE (image.contains (area)) << all[i].text << " " << area.toString();
            EXPECT_FALSE (area.intersects (layout.plot.toFloat())) << all[i].text;
            EXPECT_FALSE (area.intersects (layout.legend.toFloat())) << all[i].text;
            EXPECT_FALSE (area.intersects (layout.title.toFloat())) << all[i].text;

            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE (area.intersects (all[j].area)) << all[i].text << " and " << all[j].text;
        }
    }

    EXPECT_GT (previousFont, 3.0f * GraphGeometry::fontHeight);
}

// The spectrogram is an output like the others: one that cannot be written fails the run and
// leaves none of the outputs behind; it may not replace another output.
TEST (RenderTool, SpectrogramFailsLikeTheOtherOutputs)
{
    TempFolder folder;
    const auto input = folder / "tone.wav";
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, sine (1, 48000.0, 0.5, 1000.0, 0.5f), 48000.0, 16));

    const auto unwritable = runTool ({ input.getFullPathName(), "--out-dir", folder.root.getFullPathName(),
                                       "--spectrogram", (folder / "missing/s.png").getFullPathName() });
    EXPECT_EQ (unwritable.exitCode, 1);
    EXPECT_EQ (unwritable.errorLines.size(), 1);
    EXPECT_FALSE ((folder / "tone.png").exists());
    EXPECT_FALSE ((folder / "tone.csv").exists());

    const auto clash = runTool ({ input.getFullPathName(), "--png", (folder / "same.png").getFullPathName(),
                                  "--spectrogram", (folder / "same.png").getFullPathName() });
    EXPECT_EQ (clash.exitCode, 2);
    ASSERT_EQ (clash.errorLines.size(), 1);
    EXPECT_TRUE (clash.errorLines[0].contains ("the PNG and the spectrogram would both be written to"));
    EXPECT_FALSE ((folder / "same.png").exists());
}

//==============================================================================
// The README's table of readings is what the engine reads now, and it says what the display
// promises: a sine reads its RMS weighted by sqrt (bands per octave), -20 dBFS reads 20 dB
// lower, and pink noise reads the same at every resolution.
TEST (LevelReadingTable, ReadmeHoldsWhatTheEngineReads)
{
    const auto rows = LevelReadingTable::measureAll();
    const auto table = LevelReadingTable::markdown (rows);
    const auto readme = juce::File (OSTREL_SOURCE_DIR).getChildFile ("README.md").loadFileAsString();
    EXPECT_TRUE (readme.contains (table)) << "README.md should hold, as printed by ostrel-render --level-table:\n"
                                          << table;

    float lowestNoise = 1000.0f, highestNoise = -1000.0f;

    ASSERT_EQ (rows.size(), (size_t) BandPlan::maxResolution + 1);

    for (const auto& row : rows)
    {
        const auto r = row.resolution;
        const auto weightDb = 10.0 * std::log10 ((double) BandPlan::bandsPerOctave (r));
        EXPECT_NEAR (row.fullScaleSine, 20.0 * std::log10 (std::sqrt (0.5)) + weightDb, 0.1) << r;
        EXPECT_NEAR (row.quietSine, row.fullScaleSine - 20.0f, 0.05f) << r;
        lowestNoise = std::min (lowestNoise, row.pinkNoise);
        highestNoise = std::max (highestNoise, row.pinkNoise);
    }

    EXPECT_LT (highestNoise - lowestNoise, 1.0f);
    EXPECT_NEAR (lowestNoise, -30.0f, 2.5f);
}

//==============================================================================
TEST (RenderOptions, ReadsAndRefusesTheViewOptions)
{
    struct Case
    {
        juce::StringArray arguments;
        const char* error; ///< empty: accepted
        ViewSettings view {};
        const char* inputPath = "song.wav";
        const char* referencePath = "";
    };

    const auto forever = ViewSettings::holdForever;
    const Case cases[] = {
        // Without a number after it, --peak-hold holds the maximum and leaves the next argument alone.
        { { "--peak-hold", "song.wav" }, "", { forever } },
        { { "song.wav", "--peak-hold" }, "", { forever } },
        { { "--peak-hold", "--tilt", "-3", "song.wav" }, "", { forever, -3.0f } },
        { { "--peak-hold", "3", "song.wav" }, "", { 3.0f } },
        { { "--peak-hold", "max", "song.wav" }, "", { forever } },
        { { "song.wav", "--peak-hold", "MAX" }, "", { forever } },
        { { "song.wav", "--peak-hold=0.5" }, "", { 0.5f } },
        { { "song.wav", "--peak-hold=max" }, "", { forever } },
        { { "--", "--peak-hold" }, "", {}, "--peak-hold" },
        { { "--peak-hold", "nan", "song.wav" },
          "invalid value 'nan' for --peak-hold: the hold time must be a number of seconds above 0, up to 3600, or 'max'" },
        { { "song.wav", "--peak-hold", "inf" },
          "invalid value 'inf' for --peak-hold: the hold time must be a number of seconds above 0, up to 3600, or 'max'" },
        { { "--peak-hold", "0", "song.wav" },
          "invalid value '0' for --peak-hold: the hold time must be a number of seconds above 0, up to 3600, or 'max'" },
        { { "--peak-hold", "3601" },
          "invalid value '3601' for --peak-hold: the hold time must be a number of seconds above 0, up to 3600, or 'max'" },
        { { "--tilt", "4.5", "song.wav" }, "", { 0.0f, 4.5f } },
        { { "--tilt=-12.5" }, "invalid value '-12.5' for --tilt: the tilt must be a number from -12 to 12 dB per octave" },
        { { "--weighting", "A", "song.wav" }, "", { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::a } },
        { { "song.wav", "--weighting=c" }, "", { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::c } },
        { { "--weighting", "Z", "song.wav" }, "", {} },
        { { "--weighting", "B", "song.wav" }, "invalid value 'B' for --weighting: use A, C or Z" },
        { { "--weighting", "dB(A)" }, "invalid value 'dB(A)' for --weighting: use A, C or Z" },
        { { "--range", "30", "song.wav" }, "", { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, 30 } },
        { { "song.wav", "--range=120" }, "", { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, 120 } },
        { { "--range", "70", "song.wav" }, "", {} },
        { { "--range", "60", "song.wav" }, "invalid value '60' for --range: use 30, 50, 70, 90 or 120" },
        { { "--range", "50.0" }, "invalid value '50.0' for --range: use 30, 50, 70, 90 or 120" },
        { { "--channel", "l", "song.wav" }, "", { 0.0f, 0.0f, ChannelMode::left } },
        { { "--channel=R", "song.wav" }, "", { 0.0f, 0.0f, ChannelMode::right } },
        { { "--channel", "M", "song.wav" }, "", { 0.0f, 0.0f, ChannelMode::mid } },
        { { "--channel", "S", "song.wav" }, "", { 0.0f, 0.0f, ChannelMode::side } },
        { { "--channel", "L+R", "song.wav" }, "", {} },
        { { "--channel", "LR" }, "invalid value 'LR' for --channel: use L+R, L, R, M or S" },
        { { "--notes", "song.wav" }, "", { 0.0f, 0.0f, ChannelMode::sum, true } },
        { { "--notes=1", "song.wav" }, "option --notes takes no value" },
        { { "--reference", "ref.csv", "song.wav" }, "", {}, "song.wav", "ref.csv" },
        { { "song.wav", "--reference" }, "option --reference needs a value" },
    };

    for (const auto& c : cases)
    {
        const auto parsed = RenderOptions::parse (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        EXPECT_EQ (parsed.error, c.error);

        if (parsed.ok())
        {
            EXPECT_TRUE (parsed.options.view == c.view) << parsed.options.view.peakHoldSeconds << " "
                                                        << parsed.options.view.tiltDbPerOctave << " "
                                                        << (int) parsed.options.view.channel << " "
                                                        << (int) parsed.options.view.weighting;
            EXPECT_EQ (parsed.options.inputPath, c.inputPath);
            EXPECT_EQ (parsed.options.referencePath, c.referencePath);
        }
    }
}

namespace
{
/** The one-moment CSV a run of the tool writes for the input with the given options. */
Csv csvOf (const juce::File& input, const juce::File& csvFile, juce::StringArray options)
{
    options.addArray ({ input.getFullPathName(), "--csv", csvFile.getFullPathName(), "--no-png", "--quiet" });
    const auto run = runTool (options);
    EXPECT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
    return readCsv (csvFile);
}
} // namespace

// An 880 Hz tone rising from silence to full scale over 0.5 s, then silence to 1 s, in 10 ms
// blocks (one measurement interval, one step each): the displayed level is highest at 0.5 s.
TEST (RenderTool, PeakHoldColumnKeepsTheLevelOfAToneThatStopped)
{
    constexpr double rate = 44100.0;
    TempFolder folder;
    const auto input = folder / "ramp.wav";
    auto buffer = sine (1, rate, 1.0, 880.0, 1.0f);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, i < 22050 ? buffer.getSample (0, i) * (float) i / 22050.0f : 0.0f);

    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, buffer, rate, 32));
    const auto csvFile = folder / "levels.csv";
    const int band = nearestBand (planAt (1, rate), 880.0);

    // At 0.5 s the 50 ms average holds the last five 10 ms intervals, of mean amplitude 0.95:
    // 20 log10 (0.95 / sqrt 2 * sqrt 3) = 1.32 dB.
    const auto atStop = csvOf (input, csvFile, { "--block", "441", "--at", "0.5" });
    ASSERT_EQ (atStop.header.size(), 4);
    const auto peakLevel = toFloat (atStop.rows[(size_t) band][2]);
    EXPECT_NEAR (peakLevel, 1.32f, 0.1f);

    struct Case
    {
        const char* holdOption;
        float expectedPeak; ///< in the tone's band at 1 s
    };
    const Case cases[] = {
        { "--peak-hold", peakLevel },            // the maximum over the whole analysis
        { "--peak-hold=0.2", peakLevel - 6.0f }, // held to 0.7 s, then 0.3 s at 20 dB/s
        { "--peak-hold=0.6", peakLevel },        // still held at 1 s
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.holdOption);
        const auto held = csvOf (input, csvFile, { "--block", "441", "--at", "end", c.holdOption });
        ASSERT_EQ (held.header.joinIntoString (","), "band,frequency_hz,level_db,rms,peak_db");
        ASSERT_EQ (held.rows.size(), atStop.rows.size());
        EXPECT_NEAR (toFloat (held.rows[(size_t) band][4]), c.expectedPeak, 0.0015f);

        // The level itself has fallen to the floor; no peak is below its band's level.
        EXPECT_EQ (held.rows[(size_t) band][2], "-100.000");

        for (const auto& row : held.rows)
            EXPECT_GE (toFloat (row[4]), toFloat (row[2])) << row.joinIntoString (",");

        // Beside the whole file's average the peaks are the same.
        const auto averaged = csvOf (input, csvFile, { "--block", "441", c.holdOption });
        ASSERT_EQ (averaged.rows.size(), held.rows.size());

        for (size_t i = 0; i < held.rows.size(); ++i)
            EXPECT_EQ (averaged.rows[i][4], held.rows[i][4]) << i;
    }
}

// A tone in the left channel only, and the same tone in both: what each --channel analyses.
TEST (RenderTool, ChannelChoosesWhatIsAnalysed)
{
    constexpr double rate = 44100.0;
    TempFolder folder;
    juce::WavAudioFormat wav;
    auto leftOnly = sine (2, rate, 0.5, 880.0, 0.5f);
    leftOnly.clear (1, 0, leftOnly.getNumSamples());
    const auto leftFile = folder / "left.wav";
    const auto bothFile = folder / "both.wav";
    ASSERT_TRUE (writeAudio (leftFile, wav, leftOnly, rate, 32));
    ASSERT_TRUE (writeAudio (bothFile, wav, sine (2, rate, 0.5, 880.0, 0.5f), rate, 32));

    const auto csvFile = folder / "levels.csv";
    const int band = nearestBand (planAt (1, rate), 880.0);
    const auto sum = toFloat (csvOf (leftFile, csvFile, {}).rows[(size_t) band][2]);
    EXPECT_NEAR (sum, 20.0f * std::log10 (0.25f / std::sqrt (2.0f) * std::sqrt (3.0f)), 0.1f);

    struct Case
    {
        juce::File input;
        const char* channel;
        std::optional<float> expected; ///< the tone band's level; none: every band silent
    };
    const Case cases[] = {
        { leftFile, "L", sum + 6.0206f },
        { leftFile, "M", sum },
        { leftFile, "S", sum }, // (L - 0) / 2 reads as L+R does
        { leftFile, "R", std::nullopt },
        { bothFile, "S", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input.getFileName() + " --channel " + c.channel);
        const auto csv = csvOf (c.input, csvFile, { "--channel", c.channel });
        ASSERT_FALSE (csv.rows.empty());

        if (c.expected)
            EXPECT_NEAR (toFloat (csv.rows[(size_t) band][2]), *c.expected, 0.0015f);
        else
            for (const auto& row : csv.rows)
                EXPECT_EQ (row[2], "-100.000") << row.joinIntoString (",");
    }
}

// Tilt is drawn only; notes add a last column naming each band's centre and change nothing else.
TEST (RenderTool, TiltLeavesTheCsvAsMeasuredAndNotesAddALastColumn)
{
    TempFolder folder;
    juce::WavAudioFormat wav;
    const auto input = folder / "mix.wav";
    ASSERT_TRUE (writeAudio (input, wav, mixture (2, 48000.0, 0.5), 48000.0, 24));

    const auto plain = csvOf (input, folder / "plain.csv", {});
    csvOf (input, folder / "tilted.csv", { "--tilt", "3" });
    EXPECT_EQ ((folder / "tilted.csv").loadFileAsString(), (folder / "plain.csv").loadFileAsString());

    const auto named = csvOf (input, folder / "named.csv", { "--tilt", "3", "--notes", "--peak-hold" });
    EXPECT_EQ (named.header.joinIntoString (","), "band,frequency_hz,level_db,rms,peak_db,note");
    ASSERT_EQ (named.rows.size(), plain.rows.size());

    // The 1/3-octave plan holds 440 Hz exactly; its neighbours are a third of an octave away.
    const int a4 = nearestBand (planAt (1, 48000.0), 440.0);
    const std::pair<int, const char*> notes[] = { { a4, "A4 +0 ct" }, { a4 + 1, "C#5 +0 ct" }, { a4 - 3, "A3 +0 ct" } };

    for (const auto& [band, note] : notes)
        EXPECT_EQ (named.rows[(size_t) band][5], note) << band;

    for (size_t i = 0; i < plain.rows.size(); ++i)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ (named.rows[i][column], plain.rows[i][column]) << i;
}

// A weighting is drawn only: a 100 Hz tone's bar and its spectrogram rows drop by the A
// weighting there, the CSV stays byte for byte as measured, and a weighting that is none of
// A, C or Z is refused as a bad option.
TEST (RenderTool, WeightingMovesThePicturesNotTheCsv)
{
    constexpr double rate = 48000.0;
    TempFolder folder;
    juce::WavAudioFormat wav;
    const auto input = folder / "low.wav";
    ASSERT_TRUE (writeAudio (input, wav, sine (1, rate, 1.0, 100.0, 0.5f), rate, 24));

    const auto plan = planAt (1, rate);
    const auto band = nearestBand (plan, 100.0);
    const auto weightingDb = FrequencyWeighting::dbAt (
        plan.bands[(size_t) band].frequency, FrequencyWeighting::Mode::a);
    ASSERT_LT (weightingDb, -15.0f); // the band at 110 Hz

    struct Pictures
    {
        int barTop;          ///< the first bar pixel over the tone's band
        int spectrogramIndex; ///< the colour index of the tone's row
        juce::String csv;
    };

    const auto layout = SpectrogramRenderer::computeLayout (640, 360, -70.0f, 0.0f);
    const ColourMap colours (GraphColours::spectrogramAnchors);

    const auto run = [&] (const juce::StringArray& options) {
        const auto png = folder / "low.png", csv = folder / "low.csv", spectrogram = folder / "low-s.png";
        juce::StringArray arguments { input.getFullPathName(), "--png", png.getFullPathName(), "--csv",
                                      csv.getFullPathName(), "--spectrogram", spectrogram.getFullPathName(),
                                      "--spectrogram-size", "640x360", "--quiet" };
        arguments.addArray (options);
        const auto result = runTool (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.errorLines.joinIntoString ("\n");

        Pictures pictures { -1, -1, csv.loadFileAsString() };
        const auto image = juce::ImageFileFormat::loadFrom (png);
        const auto graph = GraphImageRenderer::graphBounds (image.getWidth(), image.getHeight());
        const FrequencyAxis axis ((int) plan.bands.size(), graph.getWidth());
        const auto x = graph.getX() + (int) (axis.barLeft (band) + 0.5f * axis.getBarWidth());

        for (int y = graph.getY(); y < graph.getBottom() && pictures.barTop < 0; ++y)
        {
            const auto p = image.getPixelAt (x, y);
            const auto spread = std::max ({ p.getRed(), p.getGreen(), p.getBlue() })
                                - std::min ({ p.getRed(), p.getGreen(), p.getBlue() });

            if (spread >= 3)
                pictures.barTop = y - graph.getY();
        }

        const auto columns = juce::ImageFileFormat::loadFrom (spectrogram);
        const auto& plot = layout.plot;
        const auto row = plot.getBottom() - (int) std::ceil ((band + 0.5) * plot.getHeight() / (int) plan.bands.size());
        const auto c = columns.getPixelAt (plot.getCentreX(), row);
        auto best = std::numeric_limits<int>::max();

        for (int i = 0; i < ColourMap::size; ++i)
        {
            const auto m = colours.colour (i);
            const auto distance = std::abs (m.getRed() - c.getRed()) + std::abs (m.getGreen() - c.getGreen())
                                  + std::abs (m.getBlue() - c.getBlue());

            if (distance < best)
            {
                best = distance;
                pictures.spectrogramIndex = i;
            }
        }

        return pictures;
    };

    const auto plain = run ({});
    const auto weighted = run ({ "--weighting", "A" });
    ASSERT_GT (plain.barTop, 0);
    ASSERT_GT (plain.spectrogramIndex, 150);

    const auto pixelsPerDb = LevelAxis (0, GraphImageRenderer::graphBounds (960, 360).getHeight()).getPixelsPerDb();
    EXPECT_NEAR (weighted.barTop - plain.barTop, -weightingDb * pixelsPerDb, 1.5);
    EXPECT_NEAR (weighted.spectrogramIndex - plain.spectrogramIndex, weightingDb / 70.0f * 255.0f, 3.0);
    EXPECT_TRUE (plain.csv.isNotEmpty());
    EXPECT_EQ (weighted.csv, plain.csv);
    EXPECT_EQ (run ({ "--weighting", "Z" }).barTop, plain.barTop);

    const auto refused = runTool ({ input.getFullPathName(), "--weighting", "B", "--out-dir",
                                    folder.root.getFullPathName() });
    EXPECT_EQ (refused.exitCode, 2);
    ASSERT_EQ (refused.errorLines.size(), 1);
    EXPECT_TRUE (refused.errorLines[0].contains ("invalid value 'B' for --weighting: use A, C or Z"))
        << refused.errorLines[0];
}

// A table the tool wrote is read back as a reference at its own resolution, frequencies and
// levels, with or without the peak column, and drawn without complaint.
TEST (RenderTool, ReferenceReadsBackTheTableTheToolWrote)
{
    TempFolder folder;
    juce::WavAudioFormat wav;
    const auto input = folder / "mix.wav";
    ASSERT_TRUE (writeAudio (input, wav, mixture (2, 22050.0, 0.5), 22050.0, 24));

    for (const auto resolution : { 0, 1, 5, 7 })
    {
        for (const auto* peaks : { "", "--peak-hold" })
        {
            SCOPED_TRACE (juce::String (resolution) + " " + peaks);
            const auto table = folder / "table.csv";
            juce::StringArray options { "--res", juce::String (resolution) };

            if (*peaks != 0)
                options.add (peaks);

            const auto csv = csvOf (input, table, options);
            juce::String error;
            const auto reference = ReferenceCsv::read (table, error);
            ASSERT_FALSE (reference.empty()) << error;
            EXPECT_EQ (reference.resolution, resolution);
            ASSERT_EQ (reference.levelsDb.size(), csv.rows.size());

            for (size_t i = 0; i < csv.rows.size(); ++i)
            {
                EXPECT_EQ (reference.frequencies[i], csv.rows[i][1].getDoubleValue());
                EXPECT_EQ (reference.levelsDb[i], toFloat (csv.rows[i][2]));
            }

            const auto run = runTool ({ input.getFullPathName(), "--reference", table.getFullPathName(), "--png",
                                        (folder / "graph.png").getFullPathName(), "--no-csv", "--quiet" });
            EXPECT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
            EXPECT_TRUE ((folder / "graph.png").existsAsFile());
        }
    }
}

TEST (RenderTool, BadReferenceFilesAreRefused)
{
    const juce::String header ("band,frequency_hz,level_db,rms\n");

    auto rows = [] (int count, double ratio, double first = 20.0) {
        juce::String text;

        for (int i = 0; i < count; ++i)
            text << i << ',' << juce::String (first * std::pow (ratio, i), 3) << ",-40.000,0.01\n";

        return text;
    };

    struct Case
    {
        const char* name;
        juce::String text;
        const char* error;
    };
    const Case cases[] = {
        { "empty", "", "it is not a band table written by ostrel-render" },
        { "series", "time_s,10.913,13.750\n0.010,-40,-41\n", "a --series table cannot be a reference" },
        { "one band", header + rows (1, 2.0), "it holds 1 band; a reference needs 2 to 2169" },
        { "too many bands", header + rows (2170, std::pow (2.0, 1.0 / 192.0)), "it holds 2170 bands" },
        { "a level that is no number", header + "0,31.250,-40,0.01\n1,62.500,abc,0.01\n", "line 3 is not band 1" },
        { "bands out of order", header + "1,31.250,-40,0.01\n0,62.500,-40,0.01\n", "line 2 is not band 0" },
        { "a missing cell", header + "0,31.250,-40\n1,62.500,-40,0.01\n", "line 2 is not band 0" },
        { "a level beyond the limits", header + "0,31.250,-40,0.01\n1,62.500,300,0.01\n", "line 3 has a level outside" },
        { "descending frequencies", header + rows (5, 0.5, 1000.0), "do not ascend" },
        { "a spacing of no resolution", header + rows (5, std::pow (2.0, 1.0 / 5.0)), "do not ascend" },
        { "frequencies that do not all ascend", header + "0,31.250,-40,0.01\n1,20.000,-40,0.01\n2,125.000,-40,0.01\n",
          "must ascend" },
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_TRUE (ReferenceCsv::parse (c.text, error).empty()) << c.name;
        EXPECT_TRUE (error.contains (c.error)) << c.name << ": " << error;
    }

    // The tool names the file and the reason, exits with 1 and writes nothing.
    TempFolder folder;
    juce::WavAudioFormat wav;
    const auto input = folder / "tone.wav";
    ASSERT_TRUE (writeAudio (input, wav, sine (1, 44100.0, 0.2, 880.0, 0.5f), 44100.0, 16));

    // A series of any size gets the same answer; devices and FIFOs are never opened (one would
    // never end, the other never start); a NUL byte is named as what it is.
    juce::MemoryOutputStream seriesText;
    seriesText << "time_s,1000.000\n";

    while ((juce::int64) seriesText.getDataSize() <= 2 * ReferenceCsv::maxFileBytes)
        seriesText << "0.010000,-40.000\n";

    const auto bigSeries = seriesText.toString();

    struct FileCase
    {
        const char* name;
        std::function<juce::File (const juce::File& root)> make;
        const char* error;
    };
    const FileCase files[] = {
        { "missing", [] (auto& root) { return root.getChildFile ("missing.csv"); }, "no such file" },
        { "folder",
          [] (auto& root) {
              root.getChildFile ("tables").createDirectory();
              return root.getChildFile ("tables");
          },
          "it is a folder, not a file" },
        { "small series",
          [] (auto& root) {
              root.getChildFile ("series.csv").replaceWithText ("time_s,10.913\n0.010,-40\n");
              return root.getChildFile ("series.csv");
          },
          "a --series table cannot be a reference" },
        { "large series",
          [&bigSeries] (auto& root) {
              root.getChildFile ("long.csv").replaceWithText (bigSeries);
              return root.getChildFile ("long.csv");
          },
          "a --series table cannot be a reference" },
        { "NUL byte",
          [&header] (auto& root) {
              const auto text = header + "0,31.250,-40.000,0.01\n1,62.500,-40.000,0.01\n";
              juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
              bytes[(size_t) header.length() + 3] = 0;
              root.getChildFile ("nul.csv").replaceWithData (bytes.getData(), bytes.getSize());
              return root.getChildFile ("nul.csv");
          },
          "it holds a NUL byte (at byte 34), so it is not a text table" },
        { "endless device", [] (auto&) { return juce::File ("/dev/zero"); },
          "it is not a regular file (a device, FIFO or socket)" },
        { "FIFO",
          [] (auto& root) {
              ::mkfifo (root.getChildFile ("pipe.csv").getFullPathName().toRawUTF8(), 0600);
              return root.getChildFile ("pipe.csv");
          },
          "it is not a regular file (a device, FIFO or socket)" },
    };

    for (const auto& f : files)
    {
        SCOPED_TRACE (f.name);
        const auto reference = f.make (folder.root);
        const auto out = folder / "out";

        // An endless read is stopped by a limit on its memory.
        const auto run = runTool ({ input.getFullPathName(), "--reference", reference.getFullPathName(), "--out-dir",
                                    out.getFullPathName() },
                                  "ulimit -v 4000000; ");
        EXPECT_EQ (run.exitCode, 1);
        ASSERT_EQ (run.errorLines.size(), 1) << run.errorLines.joinIntoString ("\n");
        EXPECT_EQ (run.errorLines[0], "ostrel-render: error: cannot use '" + reference.getFullPathName()
                                          + "' as the reference: " + f.error);
        EXPECT_FALSE (out.exists());
    }
}

//==============================================================================
// --at end is the moment the tool used to show by default, and writes exactly what it wrote
// then: the demo with every default, and a file with non-default settings and every view.
TEST (RenderTool, AtEndWritesWhatTheEndUsedToShowByteForByte)
{
    const auto expected = juce::File (OSTREL_SOURCE_DIR).getChildFile ("tests/data/render");
    TempFolder folder;

    const auto demo = runTool ({ "-o", folder.root.getFullPathName(), "--at", "end", "--quiet" });
    ASSERT_EQ (demo.exitCode, 0) << demo.errorLines.joinIntoString ("\n");

    const auto views = runTool ({ (folder / "demo.wav").getFullPathName(), "--at", "end", "--res", "1/12", "--time", "120",
                                  "--block", "300", "--channel", "L", "--peak-hold", "1", "--notes", "--tilt", "3",
                                  "--reference", (folder / "demo.csv").getFullPathName(), "--width", "480", "--height", "200",
                                  "--png", (folder / "views.png").getFullPathName(), "--csv",
                                  (folder / "views.csv").getFullPathName(), "--quiet" });
    ASSERT_EQ (views.exitCode, 0) << views.errorLines.joinIntoString ("\n");

    const std::pair<const char*, const char*> files[] = { { "demo.csv", "demo-end.csv" }, { "demo.png", "demo-end.png" },
                                                          { "views.csv", "views-end.csv" }, { "views.png", "views-end.png" } };

    for (const auto& [written, stored] : files)
    {
        juce::MemoryBlock now, then;
        ASSERT_TRUE ((folder / written).loadFileAsData (now)) << written;
        ASSERT_TRUE (expected.getChildFile (stored).loadFileAsData (then)) << stored;
        EXPECT_TRUE (now == then) << written << " differs from " << stored;
    }
}

// --filters biquad is the default, byte for byte; class1 measures the same file with the class 1
// bank, which reads the demo's pink bed flat where the biquads read it above its band power.
TEST (RenderTool, FiltersBiquadIsTheDefaultAndClass1MeasuresWithTheClass1Bank)
{
    TempFolder folder;
    const auto demo = runTool ({ "-o", folder.root.getFullPathName(), "--quiet" });
    ASSERT_EQ (demo.exitCode, 0) << demo.errorLines.joinIntoString ("\n");
    const auto wav = (folder / "demo.wav").getFullPathName();

    for (const auto* kind : { "biquad", "class1" })
    {
        const auto run = runTool ({ wav, "--filters", kind, "--png", folder.root.getChildFile (juce::String (kind) + ".png").getFullPathName(),
                                    "--csv", folder.root.getChildFile (juce::String (kind) + ".csv").getFullPathName(), "--quiet" });
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
    }

    juce::MemoryBlock standard, biquad;
    ASSERT_TRUE ((folder / "demo.csv").loadFileAsData (standard));
    ASSERT_TRUE ((folder / "biquad.csv").loadFileAsData (biquad));
    EXPECT_TRUE (standard == biquad);
    EXPECT_TRUE ((folder / "demo.png").hasIdenticalContentTo (folder / "biquad.png"));

    // Bands 12 to 18 (175 to 700 Hz) hold only the pink bed, -30 dB per octave.
    const auto rows = juce::StringArray::fromLines ((folder / "class1.csv").loadFileAsString().trim());
    const auto standardRows = juce::StringArray::fromLines ((folder / "demo.csv").loadFileAsString().trim());
    ASSERT_EQ (rows.size(), 34);

    for (int band = 12; band <= 18; ++band)
    {
        const auto class1Db = juce::StringArray::fromTokens (rows[band + 1], ",", "")[2].getDoubleValue();
        const auto standardDb = juce::StringArray::fromTokens (standardRows[band + 1], ",", "")[2].getDoubleValue();
        EXPECT_NEAR (class1Db, -30.0, 1.0) << band;
        EXPECT_GT (standardDb - class1Db, 1.0) << band;
    }

    const auto bad = runTool ({ wav, "--filters", "class2", "--quiet" });
    EXPECT_EQ (bad.exitCode, 2);
}

namespace
{
/** Each band's energy mean over the intervals of an engine run in blocks of one interval, from
    the interval that starts at or after firstSample; linear RMS. */
std::vector<float> intervalEnergyMean (const juce::AudioBuffer<float>& signal, double rate, int firstSample)
{
    const auto interval = (int) std::ceil (rate / 100.0);
    const auto end = signal.getNumSamples() / interval * interval;
    std::vector<double> sums;
    int count = 0;

    runEngine (signal, signal.getNumChannels(), rate, 1, 10.0f, interval, end, [&] (int blockEnd, const std::vector<float>& levels) {
        if (blockEnd - interval < firstSample)
            return;

        sums.resize (levels.size());

        for (size_t b = 0; b < levels.size(); ++b)
            sums[b] += (double) levels[b] * levels[b];

        ++count;
    });

    std::vector<float> mean;

    for (const auto sum : sums)
        mean.push_back ((float) std::sqrt (sum / count));

    return mean;
}
} // namespace

// Without --at, every band shows its energy mean over the complete 10 ms intervals of the span:
// a tone for the first half second and silence after it reads 3 dB under the tone, whatever the
// block size; from 0.5 s on it reads only the tone's ringing out. The summary says so.
TEST (RenderTool, AverageIsTheEnergyMeanOfTheSpansIntervals)
{
    constexpr double rate = 44100.0;
    TempFolder folder;
    const auto input = folder / "half.wav";
    auto signal = sine (2, rate, 1.0, 1000.0, 0.5f);
    signal.clear (22050, signal.getNumSamples() - 22050);
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (input, wav, signal, rate, 32));

    const auto plan = planAt (1, rate);
    const auto band = nearestBand (plan, 1000.0);
    const auto toneDb = 20.0 * std::log10 (0.5 / std::sqrt (2.0) * bandGain (plan.bands[(size_t) band], 1000.0, rate) * std::sqrt (3.0));

    struct Case
    {
        juce::StringArray options;
        int firstSample;
        const char* shown;
        std::optional<double> expectedDb; ///< the tone's band, roughly
    };
    const Case cases[] = {
        { {}, 0, "average over 0.000\xe2\x80\x93" "1.000 s", toneDb - 3.01 },
        { { "--block", "300" }, 0, "average over 0.000\xe2\x80\x93" "1.000 s", toneDb - 3.01 },
        { { "--from", "0.5" }, 22050, "average over 0.500\xe2\x80\x93" "1.000 s", std::nullopt },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" "));
        juce::StringArray arguments { input.getFullPathName(), "--csv", (folder / "half.csv").getFullPathName(), "--png",
                                      (folder / "half.png").getFullPathName() };
        arguments.addArray (c.options);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.errorLines.isEmpty()) << run.errorLines.joinIntoString ("\n");

        const auto shown = juce::String::fromUTF8 (c.shown);
        EXPECT_TRUE (run.out.contains ("PNG: " + (folder / "half.png").getFullPathName() + " (960 x 360, level offset 0 dB, "
                                       + shown + ")"))
            << run.out;
        EXPECT_TRUE (run.out.contains ("(33 bands, " + shown + ")")) << run.out;

        const auto expected = intervalEnergyMean (signal, rate, c.firstSample);
        const auto csv = readCsv (folder / "half.csv");
        ASSERT_EQ (csv.rows.size(), expected.size());

        for (size_t b = 0; b < expected.size(); ++b)
        {
            EXPECT_NEAR (toFloat (csv.rows[b][3]), expected[b], 1.0e-6 * expected[b] + 1.0e-12) << b;
            EXPECT_NEAR (toFloat (csv.rows[b][2]), LevelTableWriter::displayedDb (expected[b], 1), 0.0005) << b;
        }

        if (c.expectedDb)
            EXPECT_NEAR (toFloat (csv.rows[(size_t) band][2]), *c.expectedDb, 0.2);
        else
            EXPECT_LT (toFloat (csv.rows[(size_t) band][2]), toneDb - 20.0);
    }
}

// What the analysis leaves out is said in a note on standard error, and the run goes on with
// the exit status it had: a span without one complete interval, samples that are not numbers
// (the intervals they fall in are left out of the average too), samples whose squares
// overflow, and a FLAC stream holding more than its header states.
TEST (RenderTool, NotesWhatTheAnalysisLeavesOut)
{
    constexpr double rate = 48000.0;
    juce::WavAudioFormat wav;

    const auto tone = sine (1, rate, 1.0, 1000.0, 0.5f);
    auto endingInNaN = tone;

    for (int i = 43200; i < tone.getNumSamples(); ++i)
        endingInNaN.setSample (0, i, std::numeric_limits<float>::quiet_NaN());

    juce::AudioBuffer<float> untilNaN (1, 43200);
    untilNaN.copyFrom (0, 0, tone, 0, 0, 43200);
    auto huge = tone;
    huge.applyGain (2.0e19f);
    const auto stereo = quantised (mixture (2, rate, 1.0));

    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> write;
        const char* note;                           ///< after "ostrel-render: note: '<file>' "
        std::function<std::vector<float>()> levels; ///< what the CSV holds; none: every band at the floor
    };
    const Case cases[] = {
        { "5 ms", [&] (auto& f) { return writeAudio (f, wav, sine (1, rate, 0.005, 1000.0, 0.5f), rate, 16); },
          "holds no complete 10 ms measurement interval from 0.000 s to 0.005 s to average, so every band is shown at "
          "the floor (-100 dB)",
          {} },
        { "ending in NaN", [&] (auto& f) { return writeAudio (f, wav, endingInNaN, rate, 32); },
          "holds 4800 samples that are not a number (NaN or infinity), the first at 0.900 s; the analyser leaves out "
          "each 10 ms interval they fall in, as if it were silent",
          [&] { return intervalEnergyMean (untilNaN, rate, 0); } },
        { "far beyond full scale", [&] (auto& f) { return writeAudio (f, wav, huge, rate, 32); },
          "holds samples as large as 1.000e+19 (full scale is 1); their squares can overflow, and the analyser then "
          "leaves out each 10 ms interval they fall in, as if it were silent",
          {} },
        { "FLAC holding more than it states",
          [&] (auto& f) {
              const auto data = flacBytes (stereo, rate, 24000);
              return f.replaceWithData (data.getData(), data.getSize());
          },
          "holds more audio than its header states (0.500 s); only that much is analysed, and the rest is left out",
          [&] {
              juce::AudioBuffer<float> half (2, 24000);

              for (int c = 0; c < 2; ++c)
                  half.copyFrom (c, 0, stereo, c, 0, 24000);

              return intervalEnergyMean (half, rate, 0);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder folder;
        const auto input = folder / "in.wav";
        ASSERT_TRUE (c.write (input));

        const auto run = runTool ({ input.getFullPathName(), "--csv", (folder / "in.csv").getFullPathName(), "--no-png" });
        EXPECT_EQ (run.exitCode, 0);
        EXPECT_EQ (run.errorLines.joinIntoString ("\n"), "ostrel-render: note: " + input.getFullPathName().quoted ('\'') + " "
                                                             + c.note);

        const auto csv = readCsv (folder / "in.csv");
        const auto expected = c.levels ? c.levels() : std::vector<float> (csv.rows.size(), 0.0f);
        ASSERT_EQ (csv.rows.size(), expected.size());

        for (size_t b = 0; b < expected.size(); ++b)
            EXPECT_NEAR (toFloat (csv.rows[b][3]), expected[b], 1.0e-6 * expected[b]) << b;

        const auto quiet = runTool ({ input.getFullPathName(), "--csv", (folder / "in.csv").getFullPathName(), "--no-png", "-q" });
        EXPECT_TRUE (quiet.errorLines.isEmpty()) << quiet.errorLines.joinIntoString ("\n");
    }
}

// The summary and the title name what is shown and every view that changes the picture, so a
// tilted picture, another channel or held peaks can be told from the plain one.
TEST (RenderTool, SummaryAndTitleNameWhatIsShownAndEveryView)
{
    TempFolder folder;
    juce::WavAudioFormat wav;
    const auto input = folder / "mix.wav";
    ASSERT_TRUE (writeAudio (input, wav, mixture (2, 48000.0, 1.0), 48000.0, 24));
    const auto png = folder / "mix.png";

    struct Case
    {
        juce::StringArray options;
        const char* summary; ///< the PNG line's settings
    };
    const Case cases[] = {
        { {}, "average over 0.000\xe2\x80\x93" "1.000 s" },
        { { "--tilt", "3" }, "average over 0.000\xe2\x80\x93" "1.000 s, tilt +3 dB/octave" },
        { { "--channel", "S" }, "average over 0.000\xe2\x80\x93" "1.000 s, channel S (side)" },
        { { "--weighting", "A", "--tilt", "3" }, "average over 0.000\xe2\x80\x93" "1.000 s, A weighting, tilt +3 dB/octave" },
        { { "--weighting", "C" }, "average over 0.000\xe2\x80\x93" "1.000 s, C weighting" },
        { { "--range", "50", "--tilt", "3" }, "average over 0.000\xe2\x80\x93" "1.000 s, range 50 dB, tilt +3 dB/octave" },
        { { "--peak-hold" }, "average over 0.000\xe2\x80\x93" "1.000 s, peak hold (highest)" },
        { { "--at", "0.5", "--channel", "L", "--tilt", "-1.5", "--peak-hold", "2" },
          "moment at 0.500 s, channel L, tilt -1.5 dB/octave, peak hold 2 s" },
    };

    std::vector<juce::Image> titles;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.options.joinIntoString (" "));
        juce::StringArray arguments { input.getFullPathName(), "--png", png.getFullPathName(), "--no-csv", "--title" };
        arguments.addArray (c.options);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.out.contains ("PNG: " + png.getFullPathName() + " (960 x 360, level offset 0 dB, "
                                       + juce::String::fromUTF8 (c.summary) + ")\n"))
            << run.out;

        // The title strip above the graph: each names something else, so each is drawn differently.
        const auto image = juce::ImageFileFormat::loadFrom (png);
        ASSERT_TRUE (image.isValid());
        const auto top = GraphImageRenderer::graphBounds (960, 360, true).getY();
        titles.push_back (image.getClippedImage ({ 0, 0, 960, top }).createCopy());

        for (size_t i = 0; i + 1 < titles.size(); ++i)
        {
            bool same = true;

            for (int y = 0; same && y < top; ++y)
                for (int x = 0; same && x < 960; ++x)
                    same = titles[i].getPixelAt (x, y) == titles.back().getPixelAt (x, y);

            EXPECT_FALSE (same) << "title " << i << " and the last";
        }
    }
}

//==============================================================================
namespace
{
/** A column of a CSV by its header's name; empty if there is none. */
juce::StringArray columnOf (const Csv& csv, const char* name)
{
    juce::StringArray cells;
    const auto index = csv.header.indexOf (name);

    for (const auto& row : csv.rows)
        if (index >= 0)
            cells.add (row[index]);

    return cells;
}

/** How many pixels of the image have exactly that colour. */
int pixelsOfColour (const juce::Image& image, juce::uint32 argb)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getARGB() == argb ? 1 : 0;

    return count;
}
} // namespace

// A compared file reads in its column what it reads alone, at the input's moment or span,
// through its own bands: against itself it matches level_db and its outline lies on the bars'
// tops; against a tone, noise reads what it reads alone; at another sample rate the same tone
// reads the same, also where its bands end elsewhere. Its outline is drawn in the compare
// palette's first colour, which a picture without --compare never holds.
TEST (RenderTool, ComparedFilesReadAsTheyReadAlone)
{
    TempFolder folder;
    juce::WavAudioFormat wav;
    ASSERT_TRUE (writeAudio (folder / "tone48.wav", wav, sine (1, 48000.0, 1.0, 1000.0, 0.5f), 48000.0, 24));
    ASSERT_TRUE (writeAudio (folder / "tone96.wav", wav, sine (1, 96000.0, 1.0, 1000.0, 0.5f), 96000.0, 24));
    ASSERT_TRUE (writeAudio (folder / "tone22.wav", wav, sine (1, 22050.0, 1.0, 1000.0, 0.5f), 22050.0, 24));

    juce::AudioBuffer<float> noise (1, 48000);
    juce::Random random (7);

    for (int i = 0; i < noise.getNumSamples(); ++i)
        noise.setSample (0, i, 0.2f * (random.nextFloat() * 2.0f - 1.0f));

    ASSERT_TRUE (writeAudio (folder / "noise48.wav", wav, noise, 48000.0, 24));

    struct Case
    {
        const char* input;
        double inputRate;
        const char* compared;
        juce::StringArray options;
        int resolution;          ///< what the options choose
        bool sameBands;          ///< the compared file's band frequencies are the input's
        float toneLow, toneHigh; ///< the range of |compared - input| in the tone's band, dB
    };

    const Case cases[] = {
        { "tone48.wav", 48000.0, "tone48.wav", {}, 1, true, 0.0f, 0.01f },
        { "tone48.wav", 48000.0, "noise48.wav", { "--at", "0.75" }, 1, true, 10.0f, 200.0f },
        { "tone96.wav", 96000.0, "tone48.wav", { "--res", "1/6" }, 2, true, 0.0f, 0.5f },
        { "tone48.wav", 48000.0, "tone22.wav", { "--res", "1/6" }, 2, false, 0.0f, 0.5f },
    };

    const auto paletteColour = ComparePalette::colours[0];

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " against " + c.compared + " " + c.options.joinIntoString (" "));
        const auto input = folder / c.input;

        juce::StringArray arguments { input.getFullPathName(), "--compare", (folder / c.compared).getFullPathName(),
                                      "--png", (folder / "compared.png").getFullPathName(), "--csv",
                                      (folder / "compared.csv").getFullPathName(), "--quiet" };
        arguments.addArray (c.options);
        const auto run = runTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");

        const auto both = readCsv (folder / "compared.csv");
        const auto alone = csvOf (folder / c.compared, folder / "alone.csv", c.options);
        const auto compared = columnOf (both, "level_db_1");
        const auto level = columnOf (both, "level_db");
        ASSERT_EQ (compared.size(), (int) both.rows.size());
        EXPECT_EQ (both.header.joinIntoString (","), juce::String (LevelTableWriter::levelColumns) + ",level_db_1");

        if (c.sameBands)
        {
            const auto expected = columnOf (alone, "level_db");
            ASSERT_EQ (expected.size(), compared.size());

            for (int i = 0; i < compared.size(); ++i)
                EXPECT_NEAR (toFloat (compared[i]), toFloat (expected[i]), 0.01f) << "band " << i;
        }
        else
        {
            // Above the compared file's own top band (10 kHz at 22.05 kHz) nothing of it is drawn,
            // nor written.
            EXPECT_TRUE (compared[compared.size() - 1].isEmpty());
        }

        const auto plan = planAt (c.resolution, c.inputRate);
        const auto tone = nearestBand (plan, 1000.0);
        ASSERT_EQ (both.rows.size(), plan.bands.size());
        const auto difference = std::abs (toFloat (compared[tone]) - toFloat (level[tone]));
        EXPECT_GE (difference, c.toneLow);
        EXPECT_LE (difference, c.toneHigh);

        // The outline's colour appears only with --compare.
        const auto withCompare = juce::ImageFileFormat::loadFrom (folder / "compared.png");
        ASSERT_TRUE (withCompare.isValid());
        EXPECT_GT (pixelsOfColour (withCompare, paletteColour), 0);

        const auto plainRun = runTool ({ input.getFullPathName(), "--png", (folder / "plain.png").getFullPathName(),
                                         "--no-csv", "--quiet" });
        ASSERT_EQ (plainRun.exitCode, 0) << plainRun.errorLines.joinIntoString ("\n");
        const auto plain = juce::ImageFileFormat::loadFrom (folder / "plain.png");
        ASSERT_TRUE (plain.isValid());
        EXPECT_EQ (pixelsOfColour (plain, paletteColour), 0);

        if (juce::String (c.input) != c.compared || ! c.options.isEmpty())
            continue;

        // Against itself the outline lies over the bars, on each bar's top (found in the plain
        // picture), down the middle of the bar. The legend stands above the rows scanned.
        const auto graph = GraphImageRenderer::graphBounds (plain.getWidth(), plain.getHeight());
        const FrequencyAxis axis ((int) plan.bands.size(), graph.getWidth());
        const auto background = plain.getPixelAt (0, 0);
        const auto firstRow = graph.getY() + 60, lastRow = graph.getBottom() - 22;
        auto checked = 0;

        for (int band = 2; band < (int) plan.bands.size(); ++band)
        {
            SCOPED_TRACE (band);
            const auto x = graph.getX() + (int) (axis.barLeft (band) + 0.5f * axis.getBarWidth());
            auto barTop = lastRow;

            for (int y = graph.getY(); y < lastRow && barTop == lastRow; ++y)
                if (plain.getPixelAt (x, y) != background)
                    barTop = y;

            if (barTop <= firstRow || barTop >= lastRow)
                continue;

            auto outline = -1;

            for (int y = firstRow; y < lastRow && outline < 0; ++y)
                if (withCompare.getPixelAt (x, y).getARGB() == paletteColour)
                    outline = y;

            EXPECT_NEAR (outline, barTop, 1);
            ++checked;
        }

        EXPECT_GT (checked, 5);
    }
}

// A file compared with itself 12 dB down: its outline lies over this file's bars, a line in its
// colour along the graph at every resolution (drawn behind the bars it showed as stubs between
// them at 1/3 octave and not at all from 1/48 on, where the bars leave no gaps).
TEST (RenderTool, ComparedOutlineShowsOverTheBarsAtEveryResolution)
{
    TempFolder folder;
    juce::WavAudioFormat wav;
    const auto loud = mixture (1, 48000.0, 1.0);
    auto quiet = loud;
    quiet.applyGain (0.25f); // -12 dB
    ASSERT_TRUE (writeAudio (folder / "loud.wav", wav, loud, 48000.0, 24));
    ASSERT_TRUE (writeAudio (folder / "quiet.wav", wav, quiet, 48000.0, 24));
    const auto paletteColour = ComparePalette::colours[0];

    for (const auto* resolution : { "1/3", "1/12", "1/48", "1/192" })
    {
        SCOPED_TRACE (resolution);
        const auto run = runTool ({ (folder / "loud.wav").getFullPathName(), "--compare", (folder / "quiet.wav").getFullPathName(),
                                    "--res", resolution, "--png", (folder / "compared.png").getFullPathName(), "--no-csv",
                                    "--force" });
        ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");

        // The summary says what span of the compared file its outline shows.
        const auto summary = run.out + run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (summary.contains (juce::String::fromUTF8 ("Compared quiet.wav (48000 Hz, mono, 1.000 s) up to 1.000 s: average over 0.000\xe2\x80\x93")))
            << summary;
        const auto image = juce::ImageFileFormat::loadFrom (folder / "compared.png");
        ASSERT_TRUE (image.isValid());

        // Columns right of the level scale that show the outline below the legend.
        const auto graph = GraphImageRenderer::graphBounds (image.getWidth(), image.getHeight());
        int columns = 0, scanned = 0;

        for (int x = graph.getX() + 70; x < graph.getRight(); ++x, ++scanned)
            for (int y = graph.getY() + 60; y < graph.getBottom() - 22; ++y)
                if (image.getPixelAt (x, y).getARGB() == paletteColour)
                {
                    ++columns;
                    break;
                }

        EXPECT_GT (columns, scanned * 8 / 10);
    }
}

// A compared file that cannot be analysed fails the run as a bad input does, with one line
// naming it, before anything is created; more than eight are refused as a usage error.
TEST (RenderTool, BadComparedFilesFailLikeABadInput)
{
    TempFolder folder;
    juce::WavAudioFormat wav;
    const auto in = folder / "in";
    in.createDirectory();
    ASSERT_TRUE (writeAudio (in.getChildFile ("tone.wav"), wav, sine (1, 48000.0, 0.2, 1000.0, 0.5f), 48000.0, 16));
    ASSERT_TRUE (writeAudio (in.getChildFile ("low.wav"), wav, sine (1, 800.0, 0.5, 100.0, 0.5f), 800.0, 16));
    in.getChildFile ("notes.wav").replaceWithText ("these are not samples\n");
    ASSERT_EQ (::mkfifo (in.getChildFile ("pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    const auto tone = in.getChildFile ("tone.wav").getFullPathName();

    juce::StringArray eight;

    for (int i = 0; i < ViewLimits::maxComparedTracks; ++i)
        eight.addArray ({ "--compare", tone });

    struct Case
    {
        juce::StringArray compare;
        int exitCode;
        juce::String message;
    };

    // clang-format off
    const Case cases[] = {
        { { "--compare", in.getChildFile ("nope.wav").getFullPathName() }, 1,
          "--compare: '" + in.getChildFile ("nope.wav").getFullPathName() + "': no such file" },
        { { "--compare", in.getChildFile ("notes.wav").getFullPathName() }, 1,
          "notes.wav' is not a readable WAV, AIFF, FLAC or Ogg Vorbis file" },
        { { "--compare", in.getChildFile ("low.wav").getFullPathName() }, 1,
          "low.wav' has a sample rate of 800 Hz; the analyser needs at least 880 Hz" },
        { { "--compare", in.getChildFile ("pipe.wav").getFullPathName() }, 1,
          "pipe.wav' is not a regular file (a device, FIFO or socket)" },
        { { "--compare", "/dev/zero" }, 1, "--compare: '/dev/zero' is not a regular file (a device, FIFO or socket)" },
        { [&] { auto nine = eight; nine.addArray ({ "--compare", tone }); return nine; }(), 2,
          "--compare is given more than 8 times: at most 8 files can be compared" },
    };
    // clang-format on

    const auto out = folder / "out";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        juce::StringArray arguments { tone, "-o", out.getFullPathName() };
        arguments.addArray (c.compare);
        const auto before = listTree (folder.root);
        const auto run = runTool (arguments);

        EXPECT_EQ (run.exitCode, c.exitCode);
        ASSERT_EQ (run.errorLines.size(), 1) << run.errorLines.joinIntoString ("\n");
        EXPECT_TRUE (run.errorLines[0].startsWith ("ostrel-render: error: ")) << run.errorLines[0];
        EXPECT_TRUE (run.errorLines[0].contains (c.message)) << run.errorLines[0];
        // A compared file is never standard input.
        EXPECT_FALSE (run.errorLines[0].contains ("standard input")) << run.errorLines[0];
        EXPECT_EQ (listTree (folder.root).joinIntoString ("\n"), before.joinIntoString ("\n"));
    }

    // Eight are taken, each a column of its own.
    juce::StringArray arguments { tone, "-o", out.getFullPathName(), "--quiet" };
    arguments.addArray (eight);
    const auto run = runTool (arguments);
    ASSERT_EQ (run.exitCode, 0) << run.errorLines.joinIntoString ("\n");
    EXPECT_EQ (readCsv (out.getChildFile ("tone.csv")).header.size(), 4 + ViewLimits::maxComparedTracks);
}
