#pragma once

#include <juce_core/juce_core.h>

#include <iosfwd>

/**
    The ostrel-render program: reads the command line, opens the input (or writes the demo
    signal), analyses it with OfflineAnalyser and writes the PNG, the CSV and the spectrogram
    through SafeOutputFile, printing a short summary, progress and errors.

    Every error is one line on the error stream, "ostrel-render: error: ...", and leaves no
    output file behind.
*/
class RenderTool
{
public:
    static constexpr int exitSuccess = 0;
    static constexpr int exitFailure = 1; ///< the input cannot be analysed or an output written
    static constexpr int exitUsage = 2;   ///< an invalid command line or option value

    /** Runs the program with the arguments after its name. Progress goes to err as one
        rewritten line when showProgress is set (a terminal). An output named "-" goes to the
        process's standard output itself, and the summary then goes to err instead of out. Needs the framework's GUI services
        (juce::ScopedJuceInitialiser_GUI) on this thread; no display. Returns the exit status. */
    static int run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool showProgress);
};
