/*
 * Turns the ostrel-render command line into a RenderOptions and writes the tool's help, both from
 * one table of OptionDescriptor entries. parse() registers every spelling of every table entry
 * with CLI11, inserts the bare value for options whose value may be left out, and hands CLI11 the
 * arguments in reverse. Each option's callback runs applyOption, which checks the value according
 * to the option's Kind and stores it, or throws a Refusal that parse() turns into the error. The
 * small parsers (resolution, size, dB range, time) are public so that callbacks and other code can
 * share them. helpText() and manualPage() walk helpParts and the same option table, so the help
 * always lists what the parser accepts.
 */
#include "tools/RenderOptions.h"

#include "display/LevelAxis.h"
#include "engine/BandPlan.h"
#include "engine/NumberText.h"
#include "plugin/ParameterLayout.h"
#include "plugin/ViewStateXml.h"
#include "tools/AudioFileInput.h"
#include "tools/SpectrogramRenderer.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace
{
// Limits for --block, --width/--height (also the spectrogram size cap) and --step; the same
// numbers feed the checks and the "{range}" text in the help.
constexpr int minBlockSize = 1;
constexpr int maxBlockSize = 65536;
constexpr int minImageSize = 64;
constexpr int maxImageSize = 8192;
constexpr double minStepMs = 1.0;
constexpr double maxStepMs = 3600000.0;

// Linear search of parameterSpecs by id. If no spec matches, debug builds stop at the assertion
// and release builds go on with the first spec's range.
const ParameterSpec& specFor (const char* id)
{
    for (const auto& spec : parameterSpecs)
        if (juce::String (spec.id) == id)
            return spec;

    jassertfalse;
    return parameterSpecs[0];
}

/** The whole text, spaces around it aside, as a finite number. */
std::optional<double> readNumber (const juce::String& text)
{
    return NumberText::toDouble (text.trim().toStdString());
}

// Accepts only whole values up to 1e9 in size, so the cast to int below cannot overflow. For
// example, "12" and "12.0" give 12, while "1.5" and "2e9" give nothing.
std::optional<int> readInteger (const juce::String& text)
{
    // Parsed as a double first, so integer text in exponent form such as "1e3" is accepted as
    // 1000.
    const auto value = readNumber (text);

    if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
        return std::nullopt;

    return (int) *value;
}
} // namespace

// Accepts "1/N" with an optional octave word, or a plain index. Example: " 1/12 Octave " becomes
// "1/12 octave", the "octave" suffix is dropped, leaving "1/12", and N = 12 is looked up. Returns
// -1 for anything else, which the --res callback treats as a refusal.
int RenderOptions::parseResolution (const juce::String& text)
{
    auto t = text.trim().toLowerCase();

    // Each suffix is tried once, in this order, on what is left after the earlier ones; the trim
    // removes the space before the word.
    for (const char* suffix : { "octaves", "octave", "oct" })
        if (t.endsWith (suffix))
            t = t.dropLastCharacters ((int) std::strlen (suffix)).trim();

    // For "1/N", the result is the first resolution whose bands per octave equal N. A non-integer
    // N, or an N that no resolution uses, gives -1 and never falls through to the index branch.
    if (t.startsWith ("1/"))
    {
        const auto bands = readInteger (t.substring (2));

        for (int r = 0; bands && r <= BandPlan::maxResolution; ++r)
            if (BandPlan::bandsPerOctave (r) == *bands)
                return r;

        return -1;
    }

    // A bare number is taken as the index itself, so "3" means resolution 3, not 1/3 octave.
    const auto index = readInteger (t);
    return index && *index >= 0 && *index <= BandPlan::maxResolution ? *index : -1;
}

// Reads "WIDTHxHEIGHT", splitting at the first 'x' after lowercasing, so "1280X720" works.
// "1280x720x3" fails because "720x3" is not an integer. On failure it returns false and leaves
// width and height untouched; each side must lie between its own minimum and maxImageSize.
bool RenderOptions::parseSize (const juce::String& text, int minWidth, int minHeight, int& width, int& height)
{
    const auto t = text.trim().toLowerCase();

    if (! t.containsChar ('x'))
        return false;

    const auto w = readInteger (t.upToFirstOccurrenceOf ("x", false, false));
    const auto h = readInteger (t.fromFirstOccurrenceOf ("x", false, false));

    if (! w || ! h || *w < minWidth || *h < minHeight || *w > maxImageSize || *h > maxImageSize)
        return false;

    width = *w;
    height = *h;
    return true;
}

// Reads "LOW:HIGH", splitting at the first colon. Example: "-90:-10" gives low -90 and high -10.
// The range is refused if LOW is not below HIGH or either end leaves -200 to 100. Extra colons
// make HIGH unreadable. Outputs are written only on success.
bool RenderOptions::parseDecibelRange (const juce::String& text, float& low, float& high)
{
    constexpr double lowest = -200.0;
    constexpr double highest = 100.0;

    if (! text.containsChar (':'))
        return false;

    const auto a = readNumber (text.upToFirstOccurrenceOf (":", false, false));
    const auto b = readNumber (text.fromFirstOccurrenceOf (":", false, false));

    if (! a || ! b || *a >= *b || *a < lowest || *b > highest)
        return false;

    low = (float) *a;
    high = (float) *b;
    return true;
}

// Reads seconds, minutes:seconds or hours:minutes:seconds and returns seconds, or -1 when the text
// is refused. Example: "1:02:03.5" gives 0*60+1 = 1, then 1*60+2 = 62, then 62*60+3.5 = 3723.5.
// More than three fields, or no field at all, is refused.
double RenderOptions::parseTime (const juce::String& text)
{
    const auto parts = juce::StringArray::fromTokens (text.trim(), ":", "");

    if (parts.isEmpty() || parts.size() > 3)
        return -1.0;

    double seconds = 0.0;

    for (int i = 0; i < parts.size(); ++i)
    {
        const bool last = i == parts.size() - 1;
        // Only the last field goes through readNumber and may carry a fraction; earlier fields
        // must be whole and are capped at 1e9 by readInteger.
        const auto value = last ? readNumber (parts[i]) : std::optional<double> (readInteger (parts[i]));

        // Minutes and seconds before the last field are whole numbers; after the first field
        // each is below 60, as on a clock.
        if (! value || *value < 0.0 || (i > 0 && *value >= 60.0) || parts[i].trim().startsWithChar ('+'))
            return -1.0;

        // Horner-style accumulation: each earlier total is shifted one clock unit up before the
        // next field is added, as traced in the example above.
        seconds = seconds * 60.0 + *value;
    }

    // The total is returned only if it is finite; otherwise the -1 refusal is returned, the same
    // as for unreadable text.
    return std::isfinite (seconds) ? seconds : -1.0;
}

// Clamps first, so -1 or an index past maxResolution names the nearest resolution rather than
// indexing out of the table.
juce::String RenderOptions::resolutionName (int resolution)
{
    return resolutions[std::clamp (resolution, 0, BandPlan::maxResolution)].name;
}

namespace
{
// Decides the heading an option is listed under in --help and in the manual page.
enum class Group
{
    analysis,
    views,
    output
};

// Selects the check applyOption runs before storing a value.
enum class Kind
{
    flag,   ///< takes no value
    path,   ///< a non-empty path
    number, ///< a number within its range
    text    ///< read by the option's own function
};

/** The numbers a number option accepts; both its check and its help line read it. */
struct NumberRange
{
    // Subject of the error message, e.g. "the block size must be ...".
    const char* what;
    double low;
    double high;
    const char* unit;
    // When set, the value must be an integer (read with readInteger), and the message says "whole
    // number".
    bool whole;
};

/** One option of the command line: its spellings, what it takes, its help and what it sets.
    Parsing, checking and the option list of --help all come from the table of these. */
struct OptionDescriptor
{
    // Each spelling becomes its own CLI11 option, and --help lists them joined with ", ".
    std::vector<const char*> names; ///< short spelling first
    // Printed after the spellings in help; a name starting with "[=" is attached without a space,
    // as in "--help[=man]".
    const char* valueName;          ///< empty for a flag
    Group group;
    Kind kind;
    // Placeholders are replaced by optionHelp when help is printed; the raw text never reaches the
    // user.
    const char* help;     ///< "{range}", "{resolutions}" and "{lastIndex}" are filled in
    NumberRange range {}; ///< for Kind::number

    /** Stores a number option's value, already checked against its range. */
    std::function<void (RenderOptions&, double)> setNumber {};

    /** Stores any other option's value; returns why the value is refused, or nothing. A flag
        gets no value. */
    std::function<juce::String (RenderOptions&, const juce::String&)> apply {};

    /** For an option whose value may be left out: the value it gets when no number follows it. */
    const char* valueWhenBare = nullptr;
};

/** What --help stands for when no format follows it. */
constexpr const char* helpAsText = "text";

/** Whether an argument is written as a number of any kind, finite or not ("3", "1e400", "nan"):
    an option whose value may be left out takes such an argument as its value, so that a value
    it refuses is refused as that option's value rather than read as an input file. */
bool spelledAsNumber (const juce::String& text)
{
    // The argument counts only if strtod consumes the whole trimmed text. "3", "1e400" and "nan"
    // pass; "song.wav", "3s" and the empty string fail, the last through the explicit empty check.
    const auto t = text.trim().toStdString();
    char* end = nullptr;
    std::strtod (t.c_str(), &end);
    return ! t.empty() && end == t.c_str() + t.size();
}

// Lists every resolution as "1/N", with the last one after "or". With bands per octave of 1, 3 and
// 12, for example, the result would be "1/1, 1/3 or 1/12". It serves both the help text and the
// --res error message.
juce::String resolutionList()
{
    juce::StringArray names;

    for (int r = 0; r <= BandPlan::maxResolution; ++r)
        names.add ("1/" + juce::String (BandPlan::bandsPerOctave (r)));

    const auto last = names.strings.getLast();
    names.remove (names.size() - 1);
    return names.joinIntoString (", ") + " or " + last;
}

// Builds an apply callback that ignores the option's value and stores a fixed value in the given
// member. Flags such as --no-png and --series use it.
template <typename Member, typename Value>
std::function<juce::String (RenderOptions&, const juce::String&)> sets (Member RenderOptions::*member, Value value)
{
    return [member, value] (RenderOptions& o, const juce::String&) {
        o.*member = value;
        return juce::String();
    };
}

// Stores the value text as given; applyOption has already refused an empty path before this runs.
std::function<juce::String (RenderOptions&, const juce::String&)> setsPath (juce::String RenderOptions::*member)
{
    return [member] (RenderOptions& o, const juce::String& value) {
        o.*member = value;
        return juce::String();
    };
}

// The table is a function-local static, built once on first use. Its order is the order options
// appear in help and the order parse() scans them for bare values. The --time and --level ranges
// come from the plug-in's parameter specs, so the tool accepts what the plug-in's parameters
// allow.
const std::vector<OptionDescriptor>& optionTable()
{
    const auto& time = specFor (ParameterIDs::time);
    const auto& level = specFor (ParameterIDs::level);

    // clang-format off
    static const std::vector<OptionDescriptor> table {
        { { "-r", "--res" }, "R", Group::analysis, Kind::text,
          "Resolution: {resolutions} (octave), or the plug-in's index 0 to {lastIndex}. A plain number "
          "is the index: 3 is 1/12 octave. Default: 1/3.",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // -1 is stored before the refusal is returned; that does no harm because a refusal
              // ends the whole parse.
              o.resolution = RenderOptions::parseResolution (value);
              return o.resolution >= 0 ? juce::String()
                                       : "the resolution must be " + resolutionList() + " (octave), or the index 0 to "
                                             + juce::String (BandPlan::maxResolution);
          } },
        { { "-t", "--time" }, "MS", Group::analysis, Kind::number, "Averaging time in ms, {range}. Default: 50.",
          { "the averaging time", time.minimum, time.maximum, " ms", false },
          [] (RenderOptions& o, double ms) { o.averagingMs = (float) ms; } },
        { { "-l", "--level" }, "DB", Group::analysis, Kind::number,
          "Display level offset in dB, {range}: moves the PNG's dB scale, as in the plug-in (which uses it in "
          "whole dB, dropping any fraction). It changes no level in the CSV. Default: 0.",
          { "the level offset", level.minimum, level.maximum, " dB", false },
          [] (RenderOptions& o, double dB) { o.levelOffsetDb = (float) dB; } },
        { { "-b", "--block" }, "N", Group::analysis, Kind::number,
          "Samples per block, as a host would deliver them, {range}. Default: 512.",
          { "the block size", minBlockSize, maxBlockSize, "", true },
          [] (RenderOptions& o, double size) { o.blockSize = (int) size; } },
        { { "--from" }, "TIME", Group::analysis, Kind::text,
          "Where the averaged span starts: seconds (12.5), minutes:seconds (1:30) or hours:minutes:seconds. "
          "The analysis still runs from the start, so the filters have settled. Default: 0. Not with --at.",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // parseTime reports a refused time as -1, so a non-negative result is the only
              // success.
              o.fromSeconds = RenderOptions::parseTime (value);
              return o.fromSeconds >= 0.0 ? juce::String()
                                          : "give a time in seconds (12.5) or as minutes:seconds (1:30)";
          } },
        { { "--at" }, "TIME", Group::analysis, Kind::text,
          "Show one moment instead of the average: what the plug-in displays at that time (seconds, "
          "minutes:seconds or hours:minutes:seconds), or at the 'end'. The analysis stops there; its last block "
          "is shortened to end there. Default: none (the average).",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // "end" is stored as RenderOptions::endOfInput, which passes the non-negative check
              // below only as long as that constant is not negative.
              o.atSeconds = value.trim().equalsIgnoreCase ("end") ? RenderOptions::endOfInput
                                                                  : RenderOptions::parseTime (value);
              return *o.atSeconds >= 0.0 ? juce::String()
                                         : "give a time in seconds (12.5), as minutes:seconds (1:30), or 'end'";
          } },

        { { "--filters" }, "KIND", Group::analysis, Kind::text,
          "The band filters: biquad (the plug-in's standard band-pass biquads, the default) or class1 (sharper "
          "bands that meet the class 1 limits of IEC 61260-1, at rates halved octave by octave; pink noise reads "
          "its band powers).",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // Matches the kind's optionName case-insensitively after trimming, so " Class1 "
              // selects class1.
              for (const auto& kind : filterKinds)
              {
                  if (value.trim().equalsIgnoreCase (kind.optionName))
                  {
                      o.view.filters = kind.kind;
                      return juce::String();
                  }
              }

              return juce::String ("use biquad or class1");
          } },

        { { "--peak-hold" }, "[SECONDS]", Group::views, Kind::text,
          "Peak hold: a short line over each bar at the highest level it showed. Without a value (or with "
          "'max'), the highest displayed level in the span (from --from to the end, or to --at); with a hold time "
          "in seconds (above 0, up to 3600), each peak is held that long and then falls at 20 dB/s, as in the "
          "plug-in. The level CSV (without --series) gains a peak_db column at the end of each row. Default: off.",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // "max" is the bare value (see valueWhenBare), so "--peak-hold" alone also ends up
              // here and selects holdForever.
              if (value.trim().equalsIgnoreCase ("max"))
              {
                  o.view.peakHoldSeconds = ViewSettings::holdForever;
                  return juce::String();
              }

              const auto seconds = readNumber (value);

              // The negated comparison refuses 0 and negative values; the upper bound is
              // ViewLimits::maxRenderHoldSeconds.
              if (! seconds || ! (*seconds > 0.0) || *seconds > ViewLimits::maxRenderHoldSeconds)
                  return juce::String ("the hold time must be a number of seconds above 0, up to 3600, or 'max'");

              o.view.peakHoldSeconds = (float) *seconds;
              return juce::String();
          },
          "max" },
        { { "--tilt" }, "DB", Group::views, Kind::number,
          "Tilt in dB per octave, {range}, pivoting at 1 kHz, added to the bars drawn: +3 makes a mix that "
          "falls by 3 dB per octave read flat, -3 makes white noise read flat. The CSV levels stay as measured. "
          "Default: 0.",
          { "the tilt", -ViewLimits::maxTiltDbPerOctave, ViewLimits::maxTiltDbPerOctave, " dB per octave", false },
          [] (RenderOptions& o, double dB) { o.view.tiltDbPerOctave = (float) dB; } },
        { { "--weighting" }, "W", Group::views, Kind::text,
          "Frequency weighting added to the bars drawn and to the spectrogram: A or C (as a sound level meter "
          "weights, 0 dB at 1 kHz), or Z (none). The CSV levels stay as measured. Default: Z.",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // Uppercased first, so "a", "c" and "z" select the same weightings as "A", "C" and
              // "Z".
              if (const auto mode = FrequencyWeighting::fromName (value.trim().toUpperCase().toStdString()))
              {
                  o.view.weighting = *mode;
                  return juce::String();
              }

              return juce::String ("use A, C or Z");
          } },
        { { "--range" }, "DB", Group::views, Kind::text,
          "The dB the graph spans under the level offset: 30, 50, 70, 90 or 120 (the 10 dB above the offset "
          "stay), as the plug-in's Range view. The spectrogram's colours keep their own span "
          "(--spectrogram-range). Default: 70.",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // The value is compared as untrimmed text with each range number printed by
              // juce::String, so only the exact printed form matches. Spellings collected on the
              // way build the error list.
              juce::StringArray names;

              for (const auto& range : LevelAxis::ranges)
              {
                  if (value == juce::String (range.rangeDb))
                  {
                      o.view.levelRangeDb = range.rangeDb;
                      return juce::String();
                  }

                  names.add (juce::String (range.rangeDb));
              }

              // Joins all names but the last with ", " and puts the last after "or", the same form
              // resolutionList gives.
              return "use " + names.joinIntoString (", ", 0, names.size() - 1) + " or " + names[names.size() - 1];
          } },
        { { "--channel" }, "C", Group::views, Kind::text,
          "What is analysed of a stereo input: L+R (default, both channels averaged), L, R, M (mid: the same as "
          "L+R) or S (side: half the difference of the channels). A mono input is analysed as it is.",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // Case-insensitive after trimming, so "l+r" and "s" are accepted.
              for (const auto& channel : channelModes)
              {
                  if (value.trim().equalsIgnoreCase (channel.shortName))
                  {
                      o.view.channel = channel.mode;
                      return juce::String();
                  }
              }

              return juce::String ("use L+R, L, R, M or S");
          } },
        { { "--notes" }, "", Group::views, Kind::flag,
          "Note names: the level CSV (without --series) gets a last column, note, with the nearest note to each "
          "band's centre and its offset (\"A4 +0 ct\"); the picture is the same (the plug-in shows them in its "
          "read-out).",
          {}, {},
          [] (RenderOptions& o, const juce::String&) {
              // Flags get an empty value; applyOption has already refused "--notes=..." before
              // this runs.
              o.view.noteNames = true;
              return juce::String();
          } },
        { { "--reference" }, "CSV", Group::views, Kind::path,
          "Draws the levels of a level CSV this tool wrote (without --series) as the reference outline over the "
          "bars.",
          {}, {}, setsPath (&RenderOptions::referencePath) },
        { { "--compare" }, "FILE", Group::views, Kind::path,
          "Also analyses another audio file with the same settings, at the same moment or over the same span, "
          "and draws it over the bars as the plug-in draws a compared track: an outline in its colour on a dark "
          "edge, at its own bands' frequencies, with a legend naming the input first and then the file. The level "
          "CSV (without --series) gets a column level_db_<n> for the n-th of them. Up to 8 times, in the order "
          "given.",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // Standard input is refused because it is reserved for the main input.
              if (value == AudioFileInput::standardInputPath)
                  return juce::String ("--compare takes a file, not standard input ('-')");

              // Checked before adding, so exactly maxComparedTracks files are accepted and the
              // next occurrence is refused.
              if (o.comparePaths.size() >= ViewLimits::maxComparedTracks)
                  return "--compare is given more than " + juce::String (ViewLimits::maxComparedTracks)
                         + " times: at most " + juce::String (ViewLimits::maxComparedTracks) + " files can be compared";

              o.comparePaths.add (value);
              return juce::String();
          } },

        { { "-o", "--out-dir" }, "DIR", Group::output, Kind::path,
          "Folder for the outputs that are not given a path of their own; it is created if missing. Default: the "
          "current folder, or ./ostrel-demo for the demo.",
          {}, {}, setsPath (&RenderOptions::outputFolder) },
        { { "--png" }, "FILE", Group::output, Kind::path,
          "Where to write the PNG. Default: <input name>.png in the output folder. '-' writes it to standard "
          "output (never to a terminal).",
          {}, {}, setsPath (&RenderOptions::pngPath) },
        { { "--csv" }, "FILE", Group::output, Kind::path,
          "Where to write the CSV. Default: <input name>.csv in the output folder. '-' writes it to standard "
          "output; the summary then goes to standard error.",
          {}, {}, setsPath (&RenderOptions::csvPath) },
        { { "--no-png" }, "", Group::output, Kind::flag, "Write only the CSV.", {}, {},
          sets (&RenderOptions::writePng, false) },
        { { "--no-csv" }, "", Group::output, Kind::flag, "Write only the PNG.", {}, {},
          sets (&RenderOptions::writeCsv, false) },
        { { "--width" }, "N", Group::output, Kind::number,
          "PNG width in pixels, {range}. Default: 960 (the plug-in window).",
          { "the width", minImageSize, maxImageSize, "", true },
          [] (RenderOptions& o, double size) { o.width = (int) size; } },
        { { "--height" }, "N", Group::output, Kind::number, "PNG height in pixels, {range}. Default: 360.",
          { "the height", minImageSize, maxImageSize, "", true },
          [] (RenderOptions& o, double size) { o.height = (int) size; } },
        { { "--title" }, "", Group::output, Kind::flag,
          "Add a title line above the graph in the PNG: the file's name, the resolution, the averaging time and "
          "the level offset.",
          {}, {}, sets (&RenderOptions::title, true) },
        { { "--spectrogram" }, "FILE", Group::output, Kind::path,
          "Also write a spectrogram PNG there ('-': standard output): time from left to right, the bands from "
          "low (bottom) to high, each band's displayed level as a colour, from the same analysis and the same "
          "--step as the series. Each pixel column shows the loudest level in its share of the time.",
          {}, {}, setsPath (&RenderOptions::spectrogramPath) },
        { { "--spectrogram-size" }, "WxH", Group::output, Kind::text,
          "The spectrogram's size in pixels, from 320x120 to 8192x8192. Default: 1280x720.", {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // parseSize changes the two fields only when the whole size is valid, so a refused
              // value leaves the default size.
              return RenderOptions::parseSize (value, SpectrogramRenderer::minWidth, SpectrogramRenderer::minHeight,
                                               o.spectrogramWidth, o.spectrogramHeight)
                         ? juce::String()
                         : juce::String ("give the size as WIDTHxHEIGHT, from 320x120 to 8192x8192");
          } },
        { { "--spectrogram-range" }, "LOW:HIGH", Group::output, Kind::text,
          "The dB the spectrogram's colours span, e.g. -90:-10 (LOW below HIGH, -200 to 100). Default: the "
          "display's 70 dB under the level offset (-70:0 at offset 0).",
          {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // parseDecibelRange writes both ends only on success.
              return RenderOptions::parseDecibelRange (value, o.spectrogramLowDb, o.spectrogramHighDb)
                         ? juce::String()
                         : juce::String ("give the range as LOW:HIGH in dB with LOW below HIGH, from -200 to 100");
          } },
        { { "--series" }, "", Group::output, Kind::flag,
          "Write the CSV as a time series (see below) instead of one moment.", {}, {},
          sets (&RenderOptions::series, true) },
        { { "--step" }, "MS", Group::output, Kind::number,
          "Spacing of the series rows in ms, {range}. Default: 10 (the analyser's measurement interval).",
          { "the step", minStepMs, maxStepMs, " ms", false }, [] (RenderOptions& o, double ms) { o.stepMs = ms; } },
        { { "--series-values" }, "V", Group::output, Kind::text,
          "'db' (default) or 'rms': what the series cells hold.", {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // Trimmed and lowercased, so "RMS" and " dB " are accepted.
              const auto v = value.trim().toLowerCase();

              if (v != "db" && v != "rms")
                  return juce::String ("use 'db' or 'rms'");

              o.seriesValues = v == "db" ? RenderOptions::SeriesValues::decibels : RenderOptions::SeriesValues::rms;
              return juce::String();
          } },
        { { "--force" }, "", Group::output, Kind::flag,
          "Write a --series CSV even if it would be larger than 1 GB; without it such a run is refused before it "
          "starts.",
          {}, {}, sets (&RenderOptions::force, true) },
        { { "-q", "--quiet" }, "", Group::output, Kind::flag, "Print nothing but errors.", {}, {},
          sets (&RenderOptions::quiet, true) },
        { { "-h", "--help" }, "[=man]", Group::output, Kind::text,
          "Show this text; --help=man writes it as a manual page (roff).", {}, {},
          [] (RenderOptions& o, const juce::String& value) {
              // A bare --help gets helpAsText through valueWhenBare, so "text" and "man" are the
              // only values that reach here as valid. "--help=pdf" is refused.
              const auto format = value.trim().toLowerCase();

              if (format != helpAsText && format != "man")
                  return juce::String ("use --help, or --help=man for a manual page");

              o.showHelp = true;
              o.helpAsManualPage = format == "man";
              return juce::String();
          },
          helpAsText },
        { { "--version" }, "", Group::output, Kind::flag, "Show the version.", {}, {},
          sets (&RenderOptions::showVersion, true) },
        { { "--level-table" }, "", Group::output, Kind::flag,
          "Print, as a Markdown table, what full-scale and -20 dBFS sine waves and pink noise read at each "
          "resolution (computed by the engine now, in under a second), and nothing else.",
          {}, {}, sets (&RenderOptions::showLevelTable, true) },
    };
    // clang-format on

    return table;
}

/** Checks a value against the option's rules and stores it; returns the error, or nothing. */
juce::String applyOption (const OptionDescriptor& option, const juce::String& name, const juce::String& value,
                          RenderOptions& o)
{
    // Every refusal of a checked value gets the same "invalid value '...' for ..." prefix, naming
    // the spelling the user typed.
    const auto invalid = [&] (const juce::String& why) {
        return "invalid value '" + value + "' for " + name + ": " + why;
    };

    switch (option.kind)
    {
        case Kind::flag:
            // A flag's value has already been checked in parse's callback, so apply always
            // receives an empty value here.
            return option.apply (o, {});

        case Kind::path:
            // Any non-empty text is handed to the option's own function.
            return value.isEmpty() ? "option " + name + " needs a non-empty path" : option.apply (o, value);

        case Kind::number:
        {
            const auto& r = option.range;
            // Whole-number ranges use readInteger, so "--width 960.5" is refused rather than
            // truncated.
            const auto number = r.whole ? std::optional<double> (readInteger (value)) : readNumber (value);

            // Both ends are inclusive. Example: "--block 0" fails against 1..65536 with "the block
            // size must be a whole number from 1 to 65536".
            if (! number || *number < r.low || *number > r.high)
                return invalid (juce::String (r.what) + " must be a " + (r.whole ? "whole " : "") + "number from "
                                + NumberText::plain (r.low) + " to " + NumberText::plain (r.high) + r.unit);

            // Reached only with a value inside the range, which is the precondition setNumber
            // relies on.
            option.setNumber (o, *number);
            return {};
        }

        case Kind::text:
        {
            const auto why = option.apply (o, value);
            // An empty string from apply means accepted; any other text is wrapped with the
            // invalid-value prefix.
            return why.isEmpty() ? why : invalid (why);
        }
    }

    // Reached only if a Kind value outside the four handled cases were passed.
    return {};
}

/** Thrown from an option's callback to end the parse with the tool's own message. */
struct Refusal
{
    // Already the complete message; parse() copies it into ParseResult::error unchanged.
    juce::String message;
};

/** What CLI11 gives a flag's callback when the flag came without "=value"; anything else was
    given as a value, which a flag does not take. */
constexpr const char* bareFlag = "true";
} // namespace

// Returns either filled options or an error message, never both. The ParseResult is built through
// several stages: preprocessing, CLI11 parsing with per-occurrence callbacks, then checks on
// leftovers and on contradicting options. Help, version and level-table requests skip those final
// checks.
RenderOptions::ParseResult RenderOptions::parse (const juce::StringArray& arguments)
{
    ParseResult result;
    auto& o = result.options;

    CLI::App app;
    // Called with no names, this removes CLI11's own help flag so the table's -h/--help, with its
    // optional man format, is used instead; allow_extras keeps unknown arguments for the checks
    // after parsing.
    app.set_help_flag();
    app.allow_extras();

    std::string input;
    // The single positional argument. A second input is left in remaining() and refused below.
    app.add_option ("input", input);

    for (const auto& option : optionTable())
    {
        // Each spelling is an option of its own, so that a message names the option as it was
        // given. The callback runs as each occurrence is read: the last value wins, and the
        // first refused one ends the parse.
        for (const auto* spelling : option.names)
        {
            const juce::String name (spelling);
            // The callback captures references to the table entry and the options. Both outlive
            // the parse, because the table is static and o belongs to result.
            auto* cli = app.add_option (spelling, [&option, &o, name] (const CLI::results_t& values) {
                // With trigger_on_parse, each call carries one occurrence; back() takes its value,
                // and a flag without a value yields an empty list.
                const auto value = values.empty() ? std::string() : values.back();
                // A flag written as "--notes=yes" arrives with a value other than bareFlag and is
                // refused here, before applyOption runs.
                const auto message = option.kind == Kind::flag && value != bareFlag
                                         ? "option " + name + " takes no value"
                                         : applyOption (option, name, juce::String::fromUTF8 (value.c_str()), o);

                if (message.isNotEmpty())
                    throw Refusal { message };

                return true;
            });

            // Runs the callback at every occurrence, in command-line order, so every --compare
            // adds its file and a repeated number option keeps its last value.
            cli->trigger_on_parse();

            // With no expected value, CLI11 never consumes the argument after a flag, so "--title
            // song.wav" keeps song.wav as the input.
            if (option.kind == Kind::flag)
                cli->expected (0);
        }
    }

    // An option whose value may be left out takes the next argument only if that is a number or
    // the bare value itself ("--peak-hold max"); otherwise it is given its bare value, so that
    // "--peak-hold song.wav" leaves the input alone.
    juce::StringArray given;

    // Builds the argument list CLI11 will see. Arguments after "--" are copied unchanged and not
    // scanned, so a file named "--peak-hold" can follow the separator.
    for (int i = 0; i < arguments.size(); ++i)
    {
        given.add (arguments[i]);

        if (arguments[i] == "--")
        {
            given.addArray (arguments, i + 1);
            break;
        }

        // Adds the bare value right after an option whose value may be left out when the next
        // argument is neither a number nor that bare value. Examples: "--peak-hold song.wav"
        // becomes "--peak-hold max song.wav"; "--peak-hold 2" is kept as it is; "--peak-hold 0" is
        // kept too, so 0 is refused as a hold time; a trailing "--help" becomes "--help text".
        for (const auto& option : optionTable())
            if (option.valueWhenBare != nullptr
                && std::any_of (option.names.begin(), option.names.end(),
                                [&] (const char* name) { return arguments[i] == name; })
                && ! (i + 1 < arguments.size()
                      && (spelledAsNumber (arguments[i + 1])
                          || arguments[i + 1].trim().equalsIgnoreCase (option.valueWhenBare))))
                given.add (option.valueWhenBare);
    }

    // CLI11 reads the arguments from the back.
    std::vector<std::string> reversed;

    // Copies from the last element to the first, the order App::parse expects for a vector
    // argument.
    for (int i = given.size(); --i >= 0;)
        reversed.push_back (given[i].toStdString());

    // Returns a copy of result carrying only the error; the options parsed so far go with it but
    // are not meant to be used.
    auto fail = [&result] (const juce::String& message) {
        result.error = message;
        return result;
    };

    try
    {
        // Callbacks run inside this call, so options are stored as they are read and the first
        // Refusal stops the parse.
        app.parse (reversed);
    }
    catch (const Refusal& refusal)
    {
        return fail (refusal.message);
    }
    catch (const CLI::ArgumentMismatch&)
    {
        // Only a valued option at the very end runs out of arguments.
        return fail ("option " + arguments[arguments.size() - 1].upToFirstOccurrenceOf ("=", false, false)
                     + " needs a value");
    }
    catch (const CLI::ParseError& e)
    {
        // Any other CLI11 error is reported in CLI11's own words.
        return fail (e.what());
    }

    // Empty when no input was given; callers treat that as the demo run the help describes.
    o.inputPath = juce::String::fromUTF8 (input.c_str());

    // What no option took: an unknown option, or a second input. After "--" every argument
    // is an input.
    bool afterSeparator = false;

    // The first leftover argument ends the parse with an error. Example: "--frobnicate=1" gives
    // "unknown option '--frobnicate'"; "-" is an input, not an option. The first "--" is skipped
    // once, and after it even "-x" counts as a second input.
    for (const auto& extra : app.remaining())
    {
        const auto argument = juce::String::fromUTF8 (extra.c_str());

        if (argument == "--" && ! afterSeparator)
        {
            afterSeparator = true;
            continue;
        }

        if (! afterSeparator && argument.startsWithChar ('-') && argument != AudioFileInput::standardInputPath)
            return fail ("unknown option '" + argument.upToFirstOccurrenceOf ("=", false, false) + "'");

        return fail ("more than one input file given ('" + o.inputPath + "' and '" + argument + "')");
    }

    // These requests print something and exit, so the output choices below do not matter for them.
    if (o.showHelp || o.showVersion || o.showLevelTable)
        return result;

    // The checks that follow compare options with each other, so they can run only after every
    // option has been read, whatever their order on the command line.
    if (o.pngPath.isNotEmpty() && ! o.writePng)
        return fail ("--png and --no-png contradict each other");

    if (o.csvPath.isNotEmpty() && ! o.writeCsv)
        return fail ("--csv and --no-csv contradict each other");

    // A spectrogram path alone is enough output even with both --no-png and --no-csv.
    if (! o.writePng && ! o.writeCsv && o.spectrogramPath.isEmpty())
        return fail ("nothing to write: --no-png and --no-csv together leave no output");

    // Only a --from above 0 conflicts with --at, so "--from 0 --at 5" is accepted.
    if (o.atSeconds && o.fromSeconds > 0.0)
        return fail ("--from and --at contradict each other: --from starts the average, --at shows one moment");

    return result;
}

namespace
{
/** Where a part of the help goes in the manual page. */
enum class ManualSection
{
    // Maps each help part to a manual-page section; parts with the same section appear in table
    // order under it.
    description,
    options,
    exitStatus,
    examples
};

/** One part of the help after the usage line: a heading and a text, or a group of options.

    In a text, a blank line separates paragraphs, a line that starts with four spaces is shown as
    it is (a command, a line of a table), and the other lines are words, wrapped to the width;
    "{minRate}" stands for the lowest sample rate the analyser takes. */
struct HelpPart
{
    // Also decides the indent in helpText: the introduction is not indented, and every headed part
    // is.
    const char* heading; ///< empty: the introduction under the usage line
    ManualSection section;
    const char* text;
    // When set, the part lists that group's options from the table instead of its text.
    std::optional<Group> options {};
};

// Shared by the usage line in helpText and the SYNOPSIS in manualPage.
constexpr const char* usageArguments = "[OPTION]... [INPUT]";
// The manual page's NAME line, after "ostrel-render \-".
constexpr const char* summary = "analyse an audio file as the Ostrel plug-in does, into a PNG and CSV levels";

// clang-format off
const HelpPart helpParts[] = {
    { "", ManualSection::description, R"(Analyses an audio file with Ostrel's analysis engine exactly as the plug-in does
while a host plays the file. It writes the spectrum as the plug-in window draws
it, as a PNG, and the band levels as a CSV file: by default the average over the
whole file (each band's RMS level over it), or with --at the one moment the
plug-in would show at that time. Without INPUT it analyses a built-in demo
signal (tones over pink noise, always the same) and writes demo.wav, demo.png
and demo.csv into a folder it names.)" },

    { "Input", ManualSection::description, R"(A WAV, AIFF, FLAC or Ogg Vorbis file, any sample rate from {minRate} Hz up. Mono and
stereo files are analysed as the plug-in analyses a mono or stereo track. A file
with more channels is analysed as the plug-in would see its first two channels
(a stereo pair); the rest are ignored, and a note says so. The format is
recognised from the content, whatever the name: WAV (integer, 32- or 64-bit
float, RF64), AIFF and AIFF-C (uncompressed, sowt, fl32, fl64), FLAC, Ogg Vorbis.

'-' reads standard input (up to 4 GiB, held in a temporary file that is removed
when the program ends); the outputs are then named stdin.png and stdin.csv.
Input through a pipe is read to its end: a program that writes a WAV or AIFF
file into a pipe cannot know its length, so the length in its header is a
placeholder. A file shorter than its header claims is analysed for what it
holds, with a warning. Samples that are not numbers (NaN, infinity) or so large
that their squares overflow are noted: the analyser leaves out each 10 ms
interval they fall in.)" },

    { "Analysis options (the plug-in's parameters)", ManualSection::options, "", Group::analysis },
    { "View options (as the plug-in's graph menu sets them; all off by default)", ManualSection::options, "",
      Group::views },
    { "Output options", ManualSection::options, "", Group::output },

    { "What the PNG and the CSV show", ManualSection::description, R"(Without --at, the average over the analysed span: for each band, the energy
mean of every complete 10 ms measurement interval from the start (or --from) to
the end, which is the band's RMS level over the span, weighted and put in dB as
the display shows levels. The summary and --title say "average over
0.000–255.212 s" and give the span the intervals cover. A span without one
complete interval (an input shorter than 10 ms) leaves every band at the floor
(-100 dB), and a note says so. In the picture of an average, a bar's colour
shows how fast the band's displayed level moved, on average over the span.

With --at, the moment the plug-in shows at that time ("moment at 12.500 s"): the
mean of its last intervals over the averaging time (--time). --at end is the
last moment of the input.)" },

    { "The PNG", ManualSection::description, R"(The plug-in window without its overlay controls: the spectrum graph (one bar
per band, frequency labels, dB scale, the plug-in's colours) inside the window's
4-pixel dark border. Above 960 x 360 its texts grow with the picture; every
label stays whole. --title adds a title line above the graph: the input, what
is shown, the settings, and every view that changes the picture (channel,
weighting, range, tilt, peak hold, reference, compared files).)" },

    { "The CSV (comma-separated, '.' as decimal point, one header line)", ManualSection::description,
      R"(Without --series, one row per band, lowest band first:
    band,frequency_hz,level_db,rms
    0,10.913,-36.371,0.008767874
band is the band's index, frequency_hz its centre frequency, rms the band's
linear RMS level as the analyser measures it (in sample units: full-scale
samples are +-1), and level_db what the display shows: 20 * log10(rms *
sqrt(bands per octave)), at least -100. With --peak-hold, a column peak_db
holds each band's held peak in dB, from the displayed levels after every step
(--step, default 10 ms) and at the end. With --compare, a column level_db_<n>
follows for the n-th compared file: its level_db in its own band that covers
the row's frequency (the level its outline draws there), empty where its bands
do not reach. The note column of --notes comes last.

With --series, one row per step and one column per band (spreadsheet and pandas
friendly):
    time_s,10.913,13.750,...,17739.690
    0.010667,-46.753,-45.170,...
Each row holds the levels the display would show after the first block that
ends at or past each multiple of the step; time_s is that block's end in
seconds. With blocks longer than the step, the rows are one block apart: 11.610
ms with the default 512-sample blocks at 44.1 kHz. The header gives each band's
centre frequency in Hz. In pandas:
    df = pd.read_csv("song.csv", index_col="time_s"))" },

    { "Reading the levels", ManualSection::description, R"(A band's level is the RMS of its band-pass output, times sqrt(bands per octave):
the weight makes noise of equal power in every octave (pink noise) read the same
at every resolution, where each band holds a smaller share of the octave's
power. A sine then reads its RMS plus 10*log10(bands per octave) dB: a
full-scale sine reads -3.0 dB at 1/1 octave and +19.8 dB at 1/192.
'ostrel-render --level-table' prints what full-scale and -20 dBFS sines and pink
noise read at every resolution. The engine measures in intervals of at least 10
ms that end at block boundaries (--block) and displays the mean of the last
(averaging time / 10 ms) of them, so a moment leaves out the samples after the
last closed interval and, with blocks longer than 10 ms, spans more than the
averaging time: when the sound changes near that moment, its level moves with
the block size.)" },

    { "The spectrogram (--spectrogram)", ManualSection::description, R"(One analysis gives the PNG, the CSV and the spectrogram. Each pixel column covers
an equal share of the time and shows the loudest displayed level of the steps
(--step) in it; each band takes an equal share of the height, lowest at the
bottom. Memory does not grow with the length of the input: the picture's
columns are kept as one byte per band.)" },

    { "Progress and outputs", ManualSection::description, R"(Progress, with an estimate of the time left, is shown on the terminal (standard
error) while a file is analysed; the last line printed says how fast the
analysis ran.

Outputs are written to a temporary file next to the file they replace and
renamed over it only when complete. On any error, when interrupted (Ctrl-C,
SIGTERM, SIGHUP) and at a file-size limit, no partial file and no folder this
run created is left behind, and files that existed keep their content. A link
as an output is followed: the file it leads to is replaced and the link stays.
A device or a FIFO (/dev/null, a named pipe) and '-' are written directly, so an
error there can leave part of an output in them. No output is ever written over
the input, whatever path names it, and the two outputs must be different files.)" },

    { "Exit status", ManualSection::exitStatus, R"(0 on success, 1 when the input cannot be analysed or an output cannot be
written, 2 for an invalid command line or a --series CSV over 1 GB without
--force. Interrupted by a signal, the program ends by that signal. Errors,
warnings and notes are one line each on standard error.)" },

    { "Examples", ManualSection::examples, R"(The average spectrum of a whole file, as song.png and song.csv:
    ostrel-render song.wav

The moment at 1:30 at 1/12 octave, with a title line:
    ostrel-render song.wav --at 1:30 --res 1/12 --title

The average from 0:30 on, with the highest levels and a +3 dB/octave tilt:
    ostrel-render song.wav --from 0:30 --peak-hold --tilt 3

Speech from a pipe; the table goes to standard output:
    espeak-ng --stdout "Hello world" | ostrel-render - --no-png --csv -

A time series with a row every 100 ms, and a spectrogram:
    ostrel-render song.wav --series --step 100 --spectrogram time.png)" },
};
// clang-format on

constexpr int sectionIndent = 2;
// The column where option help text starts; spellings are padded up to it. If the spellings are
// longer, the help continues on the same line after one space.
constexpr int optionHelpColumn = 22;

/** The paragraphs and shown-as-is lines of a help text, in order. */
struct TextBlock
{
    // True for a line shown as it is; false for a paragraph, or for an empty paragraph break when
    // text is empty.
    bool literal;
    juce::String text; ///< a paragraph's words joined by spaces, or one literal line
};

// Example: "a\nb\n\n    cmd" gives a paragraph "a b", an empty break, then the literal "cmd".
// Every blank line adds a break, and a literal line closes the paragraph before it.
std::vector<TextBlock> splitText (const char* text)
{
    std::vector<TextBlock> blocks;
    juce::String paragraph;

    auto endParagraph = [&] {
        if (paragraph.isNotEmpty())
            blocks.push_back ({ false, paragraph });

        paragraph.clear();
    };

    // Placeholders are filled before splitting, so a "{minRate}" inside a paragraph is wrapped
    // like any other word.
    const auto filledIn = juce::String::fromUTF8 (text).replace ("{minRate}", NumberText::plain (BandPlan::minSampleRate));

    for (const auto& line : juce::StringArray::fromLines (filledIn))
    {
        // Only the four marker spaces are removed; deeper indentation stays part of the literal
        // line.
        if (line.startsWith ("    "))
        {
            endParagraph();
            blocks.push_back ({ true, line.substring (4) });
        }
        else if (line.trim().isEmpty())
        {
            endParagraph();
            blocks.push_back ({ false, {} }); // a paragraph break
        }
        else
        {
            // Paragraph lines are trimmed and joined with one space, so the line breaks in the
            // source text do not reach the output.
            paragraph << (paragraph.isEmpty() ? "" : " ") << line.trim();
        }
    }

    // Flushes a paragraph that runs to the end of the text without a trailing blank line.
    endParagraph();
    return blocks;
}

/** Words wrapped to the help's width; the first line continues after `start` (which may be
    longer than the indent), the others start at indent. */
juce::String wrap (const juce::String& words, int indent, juce::String start = {})
{
    // Greedy wrapping: a word moves to a new line only if the line already has a word, so a word
    // longer than helpWidth still gets a line of its own. A start longer than the indent keeps its
    // first word on the same line.
    juce::String text;
    auto line = start.isEmpty() ? juce::String().paddedRight (' ', indent) : start;
    bool lineHasWords = false;

    for (const auto& word : juce::StringArray::fromTokens (words, " ", ""))
    {
        if (lineHasWords && line.length() + 1 + word.length() > RenderOptions::helpWidth)
        {
            text << line << "\n";
            line = juce::String().paddedRight (' ', indent);
            lineHasWords = false;
        }

        // No space goes after padding or an empty line, which is why the padded start and the
        // indent add no extra column.
        line << (line.isEmpty() || line.endsWithChar (' ') ? "" : " ") << word;
        lineHasWords = true;
    }

    // Always ends with a newline; with no words it returns only the start or the indent, plus the
    // newline.
    return text + line + "\n";
}

// Example: "-r, --res R" with ", "; the "[=man]" value attaches directly, giving "-h,
// --help[=man]", while "[SECONDS]" follows a space.
juce::String optionSpellings (const OptionDescriptor& option, const juce::String& separator)
{
    juce::StringArray spellings;

    for (const auto* spelling : option.names)
        spellings.add (spelling);

    const juce::String value (option.valueName);
    return spellings.joinIntoString (separator) + (value.isEmpty() || value.startsWith ("[=") ? "" : " ") + value;
}

juce::String optionHelp (const OptionDescriptor& option)
{
    // "{range}" is filled from the option's NumberRange, e.g. "64 to 8192" for --width; texts of
    // other kinds carry no "{range}", so their empty range never shows.
    return juce::String (option.help)
        .replace ("{range}", NumberText::plain (option.range.low) + " to " + NumberText::plain (option.range.high))
        .replace ("{resolutions}", resolutionList())
        .replace ("{lastIndex}", juce::String (BandPlan::maxResolution));
}

/** Text for roff: backslashes and minus signs escaped, the en dash named, and a line that would
    start with a control character (. or ') made plain. */
juce::String roff (const juce::String& text)
{
    // Backslashes are escaped first, so the backslashes added for minus signs and the dash are not
    // escaped again.
    auto escaped = text.replace ("\\", "\\e").replace ("-", "\\-").replace (juce::String::fromUTF8 ("\xe2\x80\x93"), "\\(en");

    // "\&" is a zero-width character, so the line no longer starts with a roff control character
    // but prints unchanged.
    if (escaped.startsWithChar ('.') || escaped.startsWithChar ('\''))
        escaped = "\\&" + escaped;

    return escaped;
}

// Literal runs are wrapped in ".RS 4/.nf ... .fi/.RE", so they keep their lines and indent. Each
// paragraph starts with ".PP", which also separates paragraphs, so empty break blocks add nothing.
juce::String roffText (const char* text)
{
    juce::String out;
    bool inLiteral = false;

    for (const auto& block : splitText (text))
    {
        if (block.literal != inLiteral)
            out << (block.literal ? ".PP\n.RS 4\n.nf\n" : ".fi\n.RE\n");

        inLiteral = block.literal;

        if (block.literal)
            out << roff (block.text) << "\n";
        else if (block.text.isNotEmpty())
            out << ".PP\n" << roff (block.text) << "\n";
    }

    // Closes a literal run that ends the text, so the next part does not stay in no-fill mode.
    if (inLiteral)
        out << ".fi\n.RE\n";

    return out;
}
} // namespace

// The plain-text help: the usage line, then each help part in table order after a blank line, with
// a heading and a colon when it has one. Option parts list their group's options in table order,
// wrapped with a hanging indent at optionHelpColumn.
juce::String RenderOptions::helpText()
{
    juce::String text ("Usage: ostrel-render " + juce::String (usageArguments) + "\n");

    for (const auto& part : helpParts)
    {
        const auto heading = juce::String::fromUTF8 (part.heading);
        // Only the untitled introduction stays at the left margin.
        const auto indent = heading.isEmpty() ? 0 : sectionIndent;
        text << "\n" << (heading.isEmpty() ? "" : heading + ":\n");

        if (part.options)
        {
            for (const auto& option : optionTable())
                if (option.group == *part.options)
                    text << wrap (optionHelp (option), optionHelpColumn,
                                  juce::String().paddedRight (' ', sectionIndent) + optionSpellings (option, ", ")
                                      .paddedRight (' ', optionHelpColumn - sectionIndent));

            // Option parts have empty text, so nothing else is printed for them.
            continue;
        }

        for (const auto& block : splitText (part.text))
        {
            // Literal lines get four spaces beyond the part's indent and are never wrapped, so
            // commands and CSV lines stay intact even past helpWidth.
            if (block.literal)
                text << juce::String().paddedRight (' ', indent + 4) << block.text << "\n";
            else
                text << (block.text.isEmpty() ? "\n" : wrap (block.text, indent));
        }
    }

    return text;
}

// The roff manual page: a .TH header with an empty date, then NAME and SYNOPSIS, then the four
// sections in a fixed order. Each section collects the help parts marked for it, in table order,
// with options as .TP entries from the same table that helpText uses.
juce::String RenderOptions::manualPage()
{
    const juce::String name ("ostrel-render");
    juce::String page;
    // JucePlugin_VersionString is the project's version macro, so the page footer carries the same
    // version as the plug-in.
    page << ".TH " << roff (name.toUpperCase()) << " 1 \"\" \"" << roff (name + " " + JucePlugin_VersionString)
         << "\" \"User Commands\"\n"
         << ".SH NAME\n" << roff (name) << " \\- " << roff (summary) << "\n"
         << ".SH SYNOPSIS\n.B " << roff (name) << "\n" << roff (usageArguments) << "\n";

    // This array fixes the section order on the page, whatever the order of helpParts.
    const std::pair<ManualSection, const char*> sections[] = { { ManualSection::description, "DESCRIPTION" },
                                                               { ManualSection::options, "OPTIONS" },
                                                               { ManualSection::exitStatus, "EXIT STATUS" },
                                                               { ManualSection::examples, "EXAMPLES" } };

    for (const auto& [section, title] : sections)
    {
        page << ".SH " << title << "\n";

        for (const auto& part : helpParts)
        {
            if (part.section != section)
                continue;

            // A section's one part needs no heading of its own.
            const auto heading = juce::String::fromUTF8 (part.heading);

            // Description and options parts get .SS subheadings; the untitled introduction gets
            // none because its heading is empty.
            if (heading.isNotEmpty() && section != ManualSection::exitStatus && section != ManualSection::examples)
                page << ".SS " << roff (heading) << "\n";

            if (! part.options)
            {
                page << roffText (part.text);
                continue;
            }

            // Each option becomes a tagged paragraph: its spellings in bold as the tag, then its
            // help text with placeholders filled and roff escaping applied.
            for (const auto& option : optionTable())
                if (option.group == *part.options)
                    page << ".TP\n.B " << roff (optionSpellings (option, ", ")) << "\n" << roff (optionHelp (option)) << "\n";
        }
    }

    return page;
}
