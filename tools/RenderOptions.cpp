#include "tools/RenderOptions.h"

#include "engine/BandPlan.h"
#include "plugin/ParameterLayout.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>
#include <optional>

namespace
{
constexpr int minBlockSize = 1;
constexpr int maxBlockSize = 65536;
constexpr int minImageSize = 64;
constexpr int maxImageSize = 8192;
constexpr double minStepMs = 1.0;
constexpr double maxStepMs = 3600000.0;

const ParameterSpec& specFor (const char* id)
{
    for (const auto& spec : parameterSpecs)
        if (juce::String (spec.id) == id)
            return spec;

    jassertfalse;
    return parameterSpecs[0];
}

/** The whole text as a finite number, independent of the process locale. */
std::optional<double> readNumber (const juce::String& text)
{
    const auto s = text.trim().toStdString();

    if (s.empty())
        return std::nullopt;

    // from_chars takes no leading '+'.
    const auto start = s.data() + (s[0] == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars (start, s.data() + s.size(), value);

    if (error != std::errc() || end != s.data() + s.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

std::optional<int> readInteger (const juce::String& text)
{
    const auto value = readNumber (text);

    if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
        return std::nullopt;

    return (int) *value;
}

juce::String formatNumber (double value)
{
    return value == std::floor (value) ? juce::String ((juce::int64) value) : juce::String (value);
}
} // namespace

int RenderOptions::parseResolution (const juce::String& text)
{
    auto t = text.trim().toLowerCase();

    for (const char* suffix : { "octaves", "octave", "oct" })
        if (t.endsWith (suffix))
            t = t.dropLastCharacters ((int) std::strlen (suffix)).trim();

    if (t.startsWith ("1/"))
    {
        const auto bands = readInteger (t.substring (2));

        for (int r = 0; bands && r <= BandPlan::maxResolution; ++r)
            if (BandPlan::bandsPerOctave (r) == *bands)
                return r;

        return -1;
    }

    const auto index = readInteger (t);
    return index && *index >= 0 && *index <= BandPlan::maxResolution ? *index : -1;
}

double RenderOptions::parseTime (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text.trim(), ":", "");

    if (parts.isEmpty() || parts.size() > 3)
        return -1.0;

    double seconds = 0.0;

    for (int i = 0; i < parts.size(); ++i)
    {
        const bool last = i == parts.size() - 1;
        const auto value = last ? readNumber (parts[i]) : std::optional<double> (readInteger (parts[i]));

        // Minutes and seconds before the last field are whole numbers; after the first field
        // each is below 60, as on a clock.
        if (! value || *value < 0.0 || (i > 0 && *value >= 60.0) || parts[i].trim().startsWithChar ('+'))
            return -1.0;

        seconds = seconds * 60.0 + *value;
    }

    return std::isfinite (seconds) ? seconds : -1.0;
}

juce::String RenderOptions::resolutionName (int resolution)
{
    return resolutions[std::clamp (resolution, 0, BandPlan::maxResolution)].name;
}

RenderOptions::ParseResult RenderOptions::parse (const juce::StringArray& arguments)
{
    ParseResult result;
    auto& o = result.options;
    bool pngSeen = false, csvSeen = false;

    auto fail = [&result] (const juce::String& message) {
        result.error = message;
        return result;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        auto argument = arguments[i];

        if (! argument.startsWith ("-") || argument == "-")
        {
            if (o.inputPath.isNotEmpty())
                return fail ("more than one input file given ('" + o.inputPath + "' and '" + argument + "')");

            o.inputPath = argument;
            continue;
        }

        if (argument == "--")
        {
            if (i + 1 < arguments.size() && o.inputPath.isEmpty())
                o.inputPath = arguments[++i];

            if (i + 1 < arguments.size())
                return fail ("more than one input file given");

            break;
        }

        // "--name=value" or "--name value".
        auto name = argument;
        juce::String inlineValue;
        bool hasInlineValue = false;

        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            name = argument.upToFirstOccurrenceOf ("=", false, false);
            inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        juce::String value;

        auto takeValue = [&]() -> bool {
            if (hasInlineValue)
            {
                value = inlineValue;
                return true;
            }

            if (i + 1 >= arguments.size())
                return false;

            value = arguments[++i];
            return true;
        };

        auto noValueAllowed = [&] { return ! hasInlineValue; };

        auto numberInRange = [&] (const char* what, double low, double high,
                                  const char* unit) -> std::optional<double> {
            const auto number = readNumber (value);

            if (! number || *number < low || *number > high)
            {
                result.error = "invalid value '" + value + "' for " + name + ": " + what + " must be a number from "
                               + formatNumber (low) + " to " + formatNumber (high) + unit;
                return std::nullopt;
            }

            return number;
        };

        auto integerInRange = [&] (const char* what, int low, int high) -> std::optional<int> {
            const auto number = readInteger (value);

            if (! number || *number < low || *number > high)
            {
                result.error = "invalid value '" + value + "' for " + name + ": " + what
                               + " must be a whole number from " + juce::String (low) + " to " + juce::String (high);
                return std::nullopt;
            }

            return number;
        };

        if (name == "-h" || name == "--help")
        {
            o.showHelp = true;
            continue;
        }

        if (name == "--version")
        {
            o.showVersion = true;
            continue;
        }

        if (name == "-q" || name == "--quiet" || name == "--series" || name == "--no-png" || name == "--no-csv"
            || name == "--force")
        {
            if (! noValueAllowed())
                return fail ("option " + name + " takes no value");

            if (name == "--series")
                o.series = true;
            else if (name == "--no-png")
                o.writePng = false;
            else if (name == "--no-csv")
                o.writeCsv = false;
            else if (name == "--force")
                o.force = true;
            else
                o.quiet = true;

            continue;
        }

        static const juce::StringArray valued { "-o", "--out-dir", "--png", "--csv", "-r", "--res", "-t", "--time",
                                                "-l", "--level", "-b", "--block", "--at", "--width", "--height",
                                                "--step", "--series-values" };

        if (! valued.contains (name))
            return fail ("unknown option '" + name + "'");

        if (! takeValue())
            return fail ("option " + name + " needs a value");

        if (name == "-o" || name == "--out-dir" || name == "--png" || name == "--csv")
        {
            if (value.isEmpty())
                return fail ("option " + name + " needs a non-empty path");

            if (name == "--png")
            {
                o.pngPath = value;
                pngSeen = true;
            }
            else if (name == "--csv")
            {
                o.csvPath = value;
                csvSeen = true;
            }
            else
            {
                o.outputFolder = value;
            }
        }
        else if (name == "-r" || name == "--res")
        {
            o.resolution = parseResolution (value);

            if (o.resolution < 0)
                return fail ("invalid value '" + value + "' for " + name
                             + ": the resolution must be 1/1, 1/3, 1/6, 1/12, 1/24, 1/48, 1/96 or 1/192 (octave), "
                               "or the index 0 to 7");
        }
        else if (name == "-t" || name == "--time")
        {
            const auto& spec = specFor (ParameterIDs::time);
            const auto ms = numberInRange ("the averaging time", spec.minimum, spec.maximum, " ms");

            if (! ms)
                return result;

            o.averagingMs = (float) *ms;
        }
        else if (name == "-l" || name == "--level")
        {
            const auto& spec = specFor (ParameterIDs::level);
            const auto dB = numberInRange ("the level offset", spec.minimum, spec.maximum, " dB");

            if (! dB)
                return result;

            o.levelOffsetDb = (float) *dB;
        }
        else if (name == "-b" || name == "--block")
        {
            const auto size = integerInRange ("the block size", minBlockSize, maxBlockSize);

            if (! size)
                return result;

            o.blockSize = *size;
        }
        else if (name == "--width" || name == "--height")
        {
            const auto* what = name == "--width" ? "the width" : "the height";
            const auto size = integerInRange (what, minImageSize, maxImageSize);

            if (! size)
                return result;

            (name == "--width" ? o.width : o.height) = *size;
        }
        else if (name == "--at")
        {
            if (value.trim().equalsIgnoreCase ("end"))
            {
                o.atSeconds = -1.0;
            }
            else
            {
                o.atSeconds = parseTime (value);

                if (o.atSeconds < 0.0)
                    return fail ("invalid value '" + value + "' for --at: give a time in seconds (12.5), as "
                                 "minutes:seconds (1:30), or 'end'");
            }
        }
        else if (name == "--step")
        {
            const auto ms = numberInRange ("the step", minStepMs, maxStepMs, " ms");

            if (! ms)
                return result;

            o.stepMs = *ms;
        }
        else if (name == "--series-values")
        {
            const auto v = value.trim().toLowerCase();

            if (v == "db")
                o.seriesValues = SeriesValues::decibels;
            else if (v == "rms")
                o.seriesValues = SeriesValues::rms;
            else
                return fail ("invalid value '" + value + "' for --series-values: use 'db' or 'rms'");
        }
    }

    if (o.showHelp || o.showVersion)
        return result;

    if (pngSeen && ! o.writePng)
        return fail ("--png and --no-png contradict each other");

    if (csvSeen && ! o.writeCsv)
        return fail ("--csv and --no-csv contradict each other");

    if (! o.writePng && ! o.writeCsv)
        return fail ("nothing to write: --no-png and --no-csv together leave no output");

    return result;
}

juce::String RenderOptions::helpText()
{
    return R"(Usage: ostrel-render [options] [INPUT]

Analyses an audio file with Ostrel's analysis engine exactly as the plug-in does while a host
plays the file, and writes what the plug-in window would show at the chosen moment as a PNG, and
the band levels as a CSV file. Without INPUT it analyses a built-in demo signal (tones over pink
noise, always the same) and writes demo.wav, demo.png and demo.csv into a folder it names.

INPUT
  A WAV, AIFF, FLAC or Ogg Vorbis file, any sample rate from 880 Hz up. Mono and stereo files
  are analysed as the plug-in analyses a mono or stereo track. A file with more channels is
  analysed as the plug-in would see its first two channels (a stereo pair); the rest are
  ignored, and a note says so. The format is recognised from the content, whatever the name:
  WAV (integer, 32- or 64-bit float, RF64), AIFF and AIFF-C (uncompressed, sowt, fl32, fl64),
  FLAC, Ogg Vorbis. '-' reads standard input (up to 4 GiB, held in a temporary file that is
  removed when the program ends); the outputs are then named stdin.png and stdin.csv. A file
  shorter than its header claims is analysed for what it holds, with a warning.

Analysis settings (the plug-in's parameters)
  -r, --res R        Resolution: 1/1, 1/3, 1/6, 1/12, 1/24, 1/48, 1/96 or 1/192 (octave),
                     or the plug-in's index 0 to 7. A plain number is the index: 3 is 1/12
                     octave. Default: 1/3.
  -t, --time MS      Averaging time in ms, 10 to 500. Default: 50.
  -l, --level DB     Display level offset in dB, -30 to 10: moves the PNG's dB scale, as in the
                     plug-in (which uses it in whole dB, dropping any fraction). It changes no
                     level in the CSV. Default: 0.
  -b, --block N      Samples per block, as a host would deliver them, 1 to 65536.
                     Default: 512.
  --at TIME          Where the analysis stops and the picture is taken: seconds (12.5),
                     minutes:seconds (1:30), hours:minutes:seconds, or 'end'. The last block is
                     shortened to end there. Default: end.

Output
  -o, --out-dir DIR  Folder for the outputs that are not given a path of their own; it is
                     created if missing. Default: the current folder, or ./ostrel-demo for the
                     demo.
  --png FILE         Where to write the PNG. Default: <input name>.png in the output folder.
                     '-' writes it to standard output (never to a terminal).
  --csv FILE         Where to write the CSV. Default: <input name>.csv in the output folder.
                     '-' writes it to standard output; the summary then goes to standard
                     error.
  --no-png, --no-csv Write only the other one.
  --width N          PNG width in pixels, 64 to 8192. Default: 960 (the plug-in window).
  --height N         PNG height in pixels, 64 to 8192. Default: 360.
  --series           Write the CSV as a time series (see below) instead of one moment.
  --step MS          Spacing of the series rows in ms, 1 to 3600000. Default: 10 (the
                     analyser's measurement interval).
  --series-values V  'db' (default) or 'rms': what the series cells hold.
  --force            Write a --series CSV even if it would be larger than 1 GB; without it
                     such a run is refused before it starts.
  -q, --quiet        Print nothing but errors.
  -h, --help         Show this text.
  --version          Show the version.

The PNG
  The plug-in window as it looks at that moment, without its overlay controls: the spectrum
  graph (one bar per band, frequency labels, dB scale, the plug-in's colours) inside the
  window's 4-pixel dark border.

The CSV (comma-separated, '.' as decimal point, one header line)
  Without --series, one row per band, lowest band first:
      band,frequency_hz,level_db,rms
      0,10.913,-36.371,0.008767874
  band is the band's index, frequency_hz its centre frequency, rms the band's linear RMS
  level as the analyser measures it (in sample units: full-scale samples are +-1), and
  level_db what the display shows: 20 * log10(rms * sqrt(bands per octave)), at least -100.
  With --series, one row per step and one column per band (spreadsheet and pandas friendly):
      time_s,10.913,13.750,...,17739.690
      0.010667,-46.753,-45.170,...
  Each row holds the levels the display would show after the first block that ends at or
  past each multiple of the step; time_s is that block's end in seconds. With the default step
  and blocks of 10 ms or longer, each row is one measurement interval. The header gives each
  band's centre frequency in Hz. In pandas:
      df = pd.read_csv("song.csv", index_col="time_s")

Progress, with an estimate of the time left, is shown on the terminal (standard error) while a
file is analysed; the last line printed says how fast the analysis ran.

Outputs are written to a temporary file next to the file they replace and renamed over it
only when complete. On any error, when interrupted (Ctrl-C, SIGTERM, SIGHUP) and at a
file-size limit, no partial file and no folder this run created is left behind, and files
that existed keep their content. A link as an output is followed: the file it leads to is
replaced and the link stays. A device or a FIFO (/dev/null, a named pipe) and '-' are written
directly, so an error there can leave part of an output in them. No output is ever written
over the input, whatever path names it, and the two outputs must be different files.

Exit status: 0 on success, 1 when the input cannot be analysed or an output cannot be written,
2 for an invalid command line or a --series CSV over 1 GB without --force. Interrupted by a
signal, the program ends by that signal. Errors are one line on standard error.
)";
}
