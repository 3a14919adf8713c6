#pragma once

#include "display/ViewSettings.h"

#include <juce_core/juce_core.h>

#include <limits>
#include <optional>

/**
    The command line of ostrel-render, parsed and checked: which file to analyse, with which of
    the plug-in's settings, up to which time, and what to write where.

    Every option is one entry of a table of descriptors (in RenderOptions.cpp), read with CLI11;
    parsing, the checks and the option list of --help all come from it. Parsing only reads the
    arguments; it touches no file. Values are checked against the ranges
    the plug-in's parameters allow, so a value the plug-in would clamp is refused instead.
*/
struct RenderOptions
{
    /** What the CSV holds: the levels at one moment, or a time series. */
    enum class SeriesValues
    {
        decibels,
        rms
    };

    juce::String inputPath;    ///< empty: analyse the built-in demo signal
    juce::String outputFolder; ///< empty: the current folder (a file) or "ostrel-demo" (the demo)
    juce::String pngPath;      ///< empty: <input name>.png in the output folder
    juce::String csvPath;      ///< empty: <input name>.csv in the output folder
    bool writePng = true;
    bool writeCsv = true;

    int resolution = 1;         ///< index 0 (1/1 octave) .. 7 (1/192 octave)
    float averagingMs = 50.0f;  ///< 10 .. 500
    float levelOffsetDb = 0.0f; ///< -30 .. 10; the plug-in uses it in whole dB
    int blockSize = 512;        ///< samples per host block, 1 .. 65536

    /** The time --at 'end' stands for: the end of the input, wherever that is. */
    static constexpr double endOfInput = std::numeric_limits<double>::infinity();

    /** The one moment the picture and the table show (seconds, or endOfInput); none: they
        show the average over the span from fromSeconds to the end. */
    std::optional<double> atSeconds;
    double fromSeconds = 0.0; ///< where the averaged span starts

    /** The graph's views: peak hold (ViewSettings::holdForever: the maximum over the whole
        analysis), tilt, the analysed channel and note names. The defaults change nothing. */
    ViewSettings view;
    juce::String referencePath; ///< a one-moment CSV of this tool drawn as the reference; empty: none

    /** The most files --compare takes: as many as the plug-in's graph compares tracks. */

    /** Audio files analysed like the input and drawn as compared tracks, in the order given. */
    juce::StringArray comparePaths;

    int width = 960; ///< PNG size in pixels, like the plug-in window
    int height = 360;

    bool title = false; ///< a title line (file, resolution, averaging, offset) above the graph

    juce::String spectrogramPath; ///< empty: no spectrogram
    int spectrogramWidth = 1280;
    int spectrogramHeight = 720;
    float spectrogramLowDb = std::numeric_limits<float>::quiet_NaN();  ///< NaN: level offset - 70
    float spectrogramHighDb = std::numeric_limits<float>::quiet_NaN(); ///< NaN: level offset

    bool series = false;  ///< CSV as a time series instead of one moment
    double stepMs = 10.0; ///< spacing of the series rows
    SeriesValues seriesValues = SeriesValues::decibels;

    bool force = false; ///< write a time series even if it would be very large
    bool quiet = false; ///< no progress and no summary, only errors
    bool showHelp = false;
    bool helpAsManualPage = false; ///< --help=man: the help as a manual page (roff)
    bool showVersion = false;
    bool showLevelTable = false; ///< print the table of what test signals read, and nothing else

    struct ParseResult;

    /** Parses the arguments after the program name. Options may come before or after the input
        path; "--name value" and "--name=value" are both accepted. Any thread. */
    static ParseResult parse (const juce::StringArray& arguments);

    /** Reads a resolution as "1/3" (also "1/3 octave" or "1/3oct") or as the index "0".."7";
        returns -1 for anything else. */
    static int parseResolution (const juce::String& text);

    /** Reads a time in seconds: "12.5", "1:30", "1:02:03.5"; returns a negative value for
        anything that is not a finite, non-negative time. "end" is handled by the caller. */
    static double parseTime (const juce::String& text);

    /** Reads a picture size "1920x1080" within the limits; false for anything else. */
    static bool parseSize (const juce::String& text, int minWidth, int minHeight, int& width, int& height);

    /** Reads a dB range "LOW:HIGH" (LOW below HIGH, each from -200 to 100); false for
        anything else. */
    static bool parseDecibelRange (const juce::String& text, float& low, float& high);

    /** "1/3 octave" for index 1, and so on. */
    static juce::String resolutionName (int resolution);

    /** The --help text, no line wider than helpWidth columns. */
    static juce::String helpText();

    /** The same text as a manual page in roff (man(7)): NAME, SYNOPSIS, DESCRIPTION, OPTIONS,
        EXIT STATUS and EXAMPLES. */
    static juce::String manualPage();

    /** The widest line of --help, in characters: it fits an 80-column terminal. */
    static constexpr int helpWidth = 79;
};

/** The result of RenderOptions::parse(): the options, or the reason they were refused. */
struct RenderOptions::ParseResult
{
    RenderOptions options;
    juce::String error; ///< empty when the arguments were accepted

    bool ok() const noexcept { return error.isEmpty(); }
};
