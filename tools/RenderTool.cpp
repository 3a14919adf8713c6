#include "tools/RenderTool.h"

#include "tools/AudioFileInput.h"
#include "tools/DemoSignal.h"
#include "tools/GraphImageRenderer.h"
#include "tools/LevelTableWriter.h"
#include "tools/OfflineAnalyser.h"
#include "tools/RenderOptions.h"
#include "tools/SafeOutputFile.h"

#include <cmath>
#include <optional>
#include <ostream>

namespace
{
constexpr const char* programName = "ostrel-render";
constexpr const char* demoName = "demo";
constexpr const char* defaultDemoFolder = "ostrel-demo";
constexpr const char* standardInputStem = "stdin";
constexpr double progressIntervalMs = 100.0;

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String seconds (double s)
{
    return LevelTableWriter::fixed (s, 3) + " s";
}

juce::String clockTime (double s)
{
    const auto whole = (int) s;
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

juce::String channelText (int channels)
{
    return channels == 1 ? "mono" : channels == 2 ? "stereo" : juce::String (channels) + " channels";
}

/** Writes the demo signal as a 24-bit WAV file. */
bool writeDemoFile (const juce::File& target, juce::String& error)
{
    const auto signal = DemoSignal::generate();
    juce::MemoryBlock data;

    {
        // The writer owns and deletes the stream it is given.
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (data, false), DemoSignal::sampleRate,
                                 (unsigned int) DemoSignal::numChannels, 24, {}, 0));

        if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()))
        {
            error = "cannot encode the demo signal";
            return false;
        }
    }

    SafeOutputFile file (target);

    if (! file.open (error))
        return false;

    if (! file.getStream().write (data.getData(), data.getSize()))
    {
        error = "writing " + quoted (target) + " failed";
        return false;
    }

    return file.commit (error);
}

/** The line of progress shown on a terminal, rewritten in place: the share done, the audio time
    reached, and the time left, estimated from the rate so far. */
class ProgressLine
{
public:
    ProgressLine (std::ostream& stream, bool enabled, juce::String name, double sampleRate)
        : err (stream), active (enabled), label (std::move (name)), rate (sampleRate),
          started (juce::Time::getMillisecondCounterHiRes())
    {
    }

    ~ProgressLine() { clear(); }

    void update (juce::int64 done, juce::int64 total)
    {
        if (! active)
            return;

        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (now - lastUpdate < progressIntervalMs && done < total)
            return;

        lastUpdate = now;
        const auto percent = total > 0 ? (int) (100 * done / total) : 100;
        const auto left = (double) std::max ((juce::int64) 0, total - done);
        const auto timeLeft = done > 0 ? ", " + clockTime (std::ceil ((now - started) / 1000.0 * left / (double) done)) + " left"
                                       : juce::String();
        const auto text = programName + juce::String (": analysing ") + label + "  "
                          + juce::String (percent).paddedLeft (' ', 3) + "%  (" + clockTime ((double) done / rate)
                          + " of " + clockTime ((double) total / rate) + timeLeft + ")";
        // Padded to the widest line so far, as the time left may get shorter.
        err << '\r' << text.paddedRight (' ', width).toStdString() << std::flush;
        width = std::max (width, text.length());
        shown = true;
    }

    void clear()
    {
        if (shown)
            err << '\r' << std::string ((size_t) width, ' ') << '\r' << std::flush;

        shown = false;
    }

private:
    std::ostream& err;
    bool active;
    juce::String label;
    double rate;
    double started;
    double lastUpdate = -1.0e9;
    int width = 0;
    bool shown = false;
};

/** One run of the program; members hold what the steps share. */
class Run
{
public:
    Run (const RenderOptions& o, std::ostream& outStream, std::ostream& errStream, bool progress)
        : options (o), out (outStream), err (errStream), showProgress (progress && ! o.quiet)
    {
    }

    int execute();

private:
    int fail (const juce::String& message, int status = RenderTool::exitFailure)
    {
        err << programName << ": error: " << message.toStdString();

        if (status == RenderTool::exitUsage)
            err << " (see " << programName << " --help)";

        err << std::endl;
        return status;
    }

    void say (const juce::String& line)
    {
        if (! options.quiet)
            out << line.toStdString() << '\n';
    }

    juce::File resolve (const juce::String& path) const
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    const RenderOptions& options;
    std::ostream& out;
    std::ostream& err;
    bool showProgress;
};

int Run::execute()
{
    const bool demo = options.inputPath.isEmpty();
    const bool fromStandardInput = options.inputPath == AudioFileInput::standardInputPath;
    const auto outputFolder = resolve (options.outputFolder.isNotEmpty() ? options.outputFolder
                                       : demo                            ? juce::String (defaultDemoFolder)
                                                                         : juce::String ("."));
    const auto input = demo ? outputFolder.getChildFile (juce::String (demoName) + ".wav")
                            : resolve (options.inputPath);
    const auto stem = demo                ? juce::String (demoName)
                      : fromStandardInput ? juce::String (standardInputStem)
                                          : input.getFileNameWithoutExtension();
    const auto pngTarget = options.pngPath.isNotEmpty() ? resolve (options.pngPath)
                                                        : outputFolder.getChildFile (stem + ".png");
    const auto csvTarget = options.csvPath.isNotEmpty() ? resolve (options.csvPath)
                                                        : outputFolder.getChildFile (stem + ".csv");

    if (options.writePng && options.writeCsv && pngTarget == csvTarget)
        return fail ("the PNG and the CSV would both be written to " + quoted (pngTarget), RenderTool::exitUsage);

    if (! fromStandardInput && ((options.writePng && pngTarget == input) || (options.writeCsv && csvTarget == input)))
        return fail ("an output would overwrite the input file " + quoted (input), RenderTool::exitUsage);

    // The input is checked before anything is created, so a bad input leaves no trace.
    juce::String error;
    std::unique_ptr<AudioFileInput> source;

    if (! demo)
    {
        source = fromStandardInput ? AudioFileInput::openStandardInput (error) : AudioFileInput::open (input, error);

        if (source == nullptr)
            return fail (error);
    }

    if (demo && options.atSeconds > DemoSignal::lengthSeconds)
        return fail ("invalid value for --at: " + seconds (options.atSeconds) + " is past the end of the demo signal ("
                         + seconds (DemoSignal::lengthSeconds) + ")",
                     RenderTool::exitUsage);

    const bool folderNeeded = demo || (options.writePng && options.pngPath.isEmpty())
                              || (options.writeCsv && options.csvPath.isEmpty());

    // A folder made for this run is removed again if the run fails before anything lands in it.
    struct CreatedFolder
    {
        juce::File folder;

        ~CreatedFolder()
        {
            if (folder != juce::File() && folder.isDirectory()
                && folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*") == 0)
                folder.deleteFile();
        }
    } createdFolder;

    if (folderNeeded && ! outputFolder.isDirectory())
    {
        if (outputFolder.exists())
            return fail ("cannot use " + quoted (outputFolder) + " as the output folder: it is a file");

        if (const auto result = outputFolder.createDirectory(); result.failed())
            return fail ("cannot create the output folder " + quoted (outputFolder) + ": " + result.getErrorMessage());

        createdFolder.folder = outputFolder;
    }

    std::optional<SafeOutputFile> png, csv;

    if (options.writePng)
        png.emplace (pngTarget);

    if (options.writeCsv)
        csv.emplace (csvTarget);

    for (auto* file : { png ? &*png : nullptr, csv ? &*csv : nullptr })
    {
        if (file == nullptr)
            continue;

        if (const auto problem = SafeOutputFile::checkTarget (file->getTarget()); problem.isNotEmpty())
            return fail (problem);
    }

    if (demo)
    {
        if (! writeDemoFile (input, error))
            return fail (error);

        say ("Demo signal (tones over pink noise, " + seconds (DemoSignal::lengthSeconds) + ") written to "
             + input.getFullPathName());
        source = AudioFileInput::open (input, error);

        if (source == nullptr)
            return fail (error);
    }

    auto* reader = &source->getReader();
    const auto sampleRate = reader->sampleRate;
    const auto length = reader->lengthInSamples;
    const auto endSample = options.atSeconds < 0.0 ? length
                                                   : (juce::int64) std::llround (options.atSeconds * sampleRate);

    if (endSample > length)
        return fail ("invalid value for --at: " + seconds (options.atSeconds) + " is past the end of "
                         + source->getDescription() + " (" + seconds ((double) length / sampleRate) + ")",
                     RenderTool::exitUsage);

    if (reader->numChannels > 2 && ! options.quiet)
        err << programName << ": note: " << source->getDescription().toStdString() << " has " << reader->numChannels
            << " channels; the plug-in takes mono or stereo, so channels 1 and 2 are analysed as a stereo pair and the "
               "others are ignored"
            << std::endl;

    for (auto* file : { png ? &*png : nullptr, csv ? &*csv : nullptr })
    {
        if (file != nullptr && ! file->open (error))
            return fail (error);
    }

    OfflineAnalyser::Settings settings;
    settings.resolution = options.resolution;
    settings.averagingMs = options.averagingMs;
    settings.levelOffsetDb = options.levelOffsetDb;
    settings.blockSize = options.blockSize;

    OfflineAnalyser analyser (settings);
    analyser.prepare (sampleRate, (int) reader->numChannels);
    const auto plan = analyser.getBandPlan();
    const bool seriesDb = options.seriesValues == RenderOptions::SeriesValues::decibels;
    int rows = 0;
    bool seriesWriteFailed = false;

    if (csv && options.series && ! LevelTableWriter::writeSeriesHeader (csv->getStream(), plan))
        return fail (csv->getWriteError());

    OfflineAnalyser::StepCallback onStep;

    if (csv && options.series)
        onStep = [&] (double t, const std::vector<float>& levels) {
            ++rows;
            seriesWriteFailed = ! LevelTableWriter::writeSeriesRow (csv->getStream(), plan, t, levels, seriesDb);
            return ! seriesWriteFailed;
        };

    const auto started = juce::Time::getMillisecondCounterHiRes();
    bool analysed = false;

    {
        ProgressLine progress (err, showProgress, source->getName(), sampleRate);
        auto onProgress = [&progress] (juce::int64 done, juce::int64 total) { progress.update (done, total); };
        analysed = analyser.analyse (*reader, endSample, options.series ? options.stepMs : 0.0, onStep, onProgress, error);
    }

    const auto elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

    if (! analysed)
        return fail (seriesWriteFailed ? csv->getWriteError() : error);

    if (png)
    {
        const auto image = GraphImageRenderer::render (analyser.getEngine(), options.width, options.height);

        if (! GraphImageRenderer::writePng (image, png->getStream()))
            return fail (png->getWriteError());
    }

    if (csv && ! options.series && ! LevelTableWriter::writeLevels (csv->getStream(), plan, analyser.getLevels()))
        return fail (csv->getWriteError());

    for (auto* file : { png ? &*png : nullptr, csv ? &*csv : nullptr })
        if (file != nullptr && ! file->commit (error))
            return fail (error);

    const auto audioSeconds = (double) analyser.getNumAnalysedSamples() / sampleRate;
    const auto numBands = juce::String ((int) plan.bands.size());

    // The input's real length: less than its header claims if it was cut short, maybe only
    // while it was being read.
    const auto heldSeconds = (double) reader->lengthInSamples / sampleRate;

    if (const auto declared = source->getDeclaredLength(); declared > reader->lengthInSamples && ! options.quiet)
        err << programName << ": warning: " << source->getDescription().toStdString()
            << " is shorter than its header claims (" << seconds ((double) declared / sampleRate).toStdString()
            << "); only the " << seconds (heldSeconds).toStdString() << " it holds are analysed" << std::endl;

    say ("Analysed " + source->getName() + " (" + juce::String (juce::roundToInt (sampleRate)) + " Hz, "
         + channelText ((int) reader->numChannels) + ", " + seconds (heldSeconds) + ") up to "
         + seconds (audioSeconds) + ": " + RenderOptions::resolutionName (options.resolution) + " (" + numBands
         + " bands), " + juce::String (options.averagingMs) + " ms averaging, " + juce::String (options.blockSize)
         + "-sample blocks");

    if (png)
        say ("PNG: " + pngTarget.getFullPathName() + " (" + juce::String (options.width) + " x "
             + juce::String (options.height) + ", level offset " + juce::String ((int) options.levelOffsetDb) + " dB)");

    if (csv && options.series)
        say ("CSV: " + csvTarget.getFullPathName() + " (time series: " + juce::String (rows) + " rows of " + numBands
             + " bands, " + (seriesDb ? "dB" : "linear RMS") + ")");
    else if (csv)
        say ("CSV: " + csvTarget.getFullPathName() + " (" + numBands + " bands at " + seconds (audioSeconds) + ")");

    const auto speed = elapsedSeconds > 0.0 ? LevelTableWriter::fixed (audioSeconds / elapsedSeconds, 0) + " x real time"
                                            : juce::String ("instantly");
    say ("Speed: " + seconds (audioSeconds) + " of audio in " + seconds (elapsedSeconds) + " (" + speed + ")");

    if (demo)
        say ("Demo outputs are in " + outputFolder.getFullPathName());

    return RenderTool::exitSuccess;
}
} // namespace

int RenderTool::run (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    const auto parsed = RenderOptions::parse (arguments);

    if (! parsed.ok())
    {
        err << programName << ": error: " << parsed.error.toStdString() << " (see " << programName << " --help)"
            << std::endl;
        return exitUsage;
    }

    if (parsed.options.showHelp)
    {
        out << RenderOptions::helpText().toStdString();
        return exitSuccess;
    }

    if (parsed.options.showVersion)
    {
        out << programName << ' ' << JucePlugin_VersionString << '\n';
        return exitSuccess;
    }

    try
    {
        Run run (parsed.options, out, err, showProgress);
        return run.execute();
    }
    catch (const std::exception& e)
    {
        err << programName << ": error: " << e.what() << std::endl;
        return exitFailure;
    }
}
