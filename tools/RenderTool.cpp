#include "tools/RenderTool.h"

#include "display/FrequencyWeighting.h"
#include "display/LevelAxis.h"
#include "display/PeakHold.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"
#include "tools/AudioFileInput.h"
#include "tools/DemoSignal.h"
#include "tools/GraphImageRenderer.h"
#include "tools/LevelReadingTable.h"
#include "tools/LevelTableWriter.h"
#include "tools/OfflineAnalyser.h"
#include "tools/ReferenceCsv.h"
#include "tools/RenderOptions.h"
#include "tools/RunCleanup.h"
#include "tools/SafeOutputFile.h"
#include "tools/SpanAverage.h"
#include "tools/SpectrogramBuilder.h"
#include "tools/SpectrogramRenderer.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <vector>
#include <unistd.h>

namespace
{
constexpr const char* programName = "ostrel-render";
constexpr const char* demoName = "demo";
constexpr const char* defaultDemoFolder = "ostrel-demo";
constexpr const char* standardInputStem = "stdin";
constexpr double progressIntervalMs = 100.0;
constexpr const char* standardOutputName = "-";
constexpr double seriesSizeLimitBytes = 1.0e9;
constexpr int intervalMs = 10; // the engine's measurement interval

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String quoted (const SafeOutputFile& output)
{
    return output.isStandardOutput() ? output.getName() : "'" + output.getName() + "'";
}

juce::String seconds (double s)
{
    return NumberText::fixed (s, 3) + " s";
}

juce::String clockTime (double s)
{
    const auto whole = (int) s;
    return juce::String (whole / 60) + ":" + juce::String (whole % 60).paddedLeft ('0', 2);
}

juce::String channelText (int channels)
{
    // clang-format off
    return channels == 1 ? "mono" : channels == 2 ? "stereo" : juce::String (channels) + " channels";
    // clang-format on
}

/** The demo signal as a 24-bit WAV file's bytes; empty if it cannot be encoded. */
juce::MemoryBlock encodeDemoFile()
{
    const auto signal = DemoSignal::generate();
    juce::MemoryBlock data;

    // The writer owns and deletes the stream it is given.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::MemoryOutputStream (data, false), DemoSignal::sampleRate,
                             (unsigned int) DemoSignal::numChannels, 24, {}, 0));

    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (signal, 0, signal.getNumSamples()))
        return {};

    writer.reset();
    return data;
}

/** Whether two outputs, or an output and the input, are the same file: the same identity (links
    resolved), or, where a folder does not exist yet, the same path. */
bool sameFile (const SafeOutputFile& a, const SafeOutputFile& b)
{
    const auto first = a.getIdentity();
    const auto second = b.getIdentity();

    if (first && second)
        return *first == *second;

    return ! a.isStandardOutput() && ! b.isStandardOutput() && a.getName() == b.getName();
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

/** Removes the folders made for a run when it fails, and keeps them when it succeeds. */
struct CreatedFolders
{
    bool keep = false;

    ~CreatedFolders()
    {
        if (keep)
            RunCleanup::keepCreatedFolders();
        else
            RunCleanup::removeCreatedFolders();
    }
};

/** One run of the program, as a sequence of named steps; members hold what the steps share.
    A step that fails prints its error, records the exit status and returns false. */
class Run
{
public:
    Run (const RenderOptions& o, std::ostream& outStream, std::ostream& errStream, bool progress)
        : options (o), out (outStream), err (errStream), summary (&outStream), showProgress (progress && ! o.quiet)
    {
    }

    int execute()
    {
        resolveOutputs();

        if (checkIdentities() && openInput() && readReference() && openCompared() && prepareAnalyser()
            && checkSeriesSize() && noteExtraChannels() && prepareFolders() && openOutputs() && analyse()
            && analyseCompared() && writeOutputs() && commitOutputs())
        {
            report();
            return RenderTool::exitSuccess;
        }

        return status;
    }

private:
    /** The input, the output folder and the outputs' paths, from the options. */
    void resolveOutputs()
    {
        demo = options.inputPath.isEmpty();
        fromStandardInput = options.inputPath == AudioFileInput::standardInputPath;
        outputFolder = resolve (options.outputFolder.isNotEmpty() ? options.outputFolder
                                : demo                            ? juce::String (defaultDemoFolder)
                                                                  : juce::String ("."));
        input = demo ? outputFolder.getChildFile (juce::String (demoName) + ".wav") : resolve (options.inputPath);
        stem = demo                ? juce::String (demoName)
               : fromStandardInput ? juce::String (standardInputStem)
                                   : input.getFileNameWithoutExtension();

        if (options.writePng)
            emplaceOutput (png, options.pngPath, ".png");

        if (options.writeCsv)
            emplaceOutput (csv, options.csvPath, ".csv");

        if (options.spectrogramPath.isNotEmpty())
            emplaceOutput (spectrogram, options.spectrogramPath, ".png");

        if (demo)
            demoFile.emplace (input);
    }

    /** "-" is standard output; any other path a file, device or FIFO. */
    void emplaceOutput (std::optional<SafeOutputFile>& output, const juce::String& path, const char* extension)
    {
        if (path == standardOutputName)
            output.emplace (SafeOutputFile::StandardOutput {});
        else
            output.emplace (path.isNotEmpty() ? resolve (path) : outputFolder.getChildFile (stem + extension));
    }

    /** The outputs must be different files, none of them the input, and no PNG goes to a terminal. */
    bool checkIdentities()
    {
        // Standard input is known by what it is connected to, so "- < in.wav --csv in.wav" is caught too.
        const SafeOutputFile inputAsOutput (fromStandardInput ? juce::File ("/dev/stdin") : input);

        struct Named
        {
            const char* name;
            std::optional<SafeOutputFile>* output;
            bool picture; ///< binary: never written to a terminal
        };

        const Named named[] = { { "PNG", &png, true }, { "CSV", &csv, false }, { "spectrogram", &spectrogram, true } };

        for (size_t i = 0; i < std::size (named); ++i)
            for (size_t j = i + 1; j < std::size (named); ++j)
                if (auto &a = *named[i].output, &b = *named[j].output; a && b && sameFile (*a, *b))
                    return fail ("the " + juce::String (named[i].name) + " and the " + named[j].name
                                     + " would both be written to " + quoted (*a),
                                 RenderTool::exitUsage);

        for (const auto& n : named)
            if (*n.output && sameFile (**n.output, inputAsOutput))
                // clang-format off
                return fail ("an output would overwrite the input " + (fromStandardInput ? juce::String ("(standard input)")
                                                                                         : "file " + quoted (input)),
                             // clang-format on
                             RenderTool::exitUsage);

        for (const auto& path : options.comparePaths)
            for (const auto& n : named)
                if (*n.output && sameFile (**n.output, SafeOutputFile (resolve (path))))
                    return fail ("an output would overwrite the compared file " + quoted (resolve (path)),
                                 RenderTool::exitUsage);

        for (const auto& n : named)
            if (n.picture && *n.output && (*n.output)->isStandardOutput() && isatty (STDOUT_FILENO) != 0)
                return fail ("not writing the " + juce::String (n.name) + " to standard output: it is a terminal",
                             RenderTool::exitUsage);

        // With an output on standard output (as '-' or by a name of what it is connected to), the
        // summary goes where the progress goes.
        const SafeOutputFile standardOutput (SafeOutputFile::StandardOutput {});

        for (auto* output : outputs())
            if (sameFile (*output, standardOutput))
                summary = &err;

        return true;
    }

    /** Opens the input and checks the stopping time against its length. The input is checked
        before anything is created, so a bad input leaves no trace. The demo is read from memory
        and written with the other outputs at the end. */
    bool openInput()
    {
        if (demo)
        {
            demoData = encodeDemoFile();
            juce::WavAudioFormat wav;
            demoReader.reset (wav.createReaderFor (new juce::MemoryInputStream (demoData, false), true));

            if (demoReader == nullptr)
                return fail ("cannot encode the demo signal");
        }
        else
        {
            juce::String error;
            source = fromStandardInput ? AudioFileInput::openStandardInput (error) : AudioFileInput::open (input, error);

            if (source == nullptr)
                return fail (error);
        }

        reader = demo ? demoReader.get() : &source->getReader();
        inputName = demo ? input.getFileName() : source->getName();
        inputDescription = demo ? quoted (input) : source->getDescription();
        sampleRate = reader->sampleRate;
        return findEnd (*reader, demo ? juce::String ("the demo signal") : inputDescription, endSample);
    }

    /** Where the analysis of an input stops (--at, or its end), after checking that the moment
        and the span's start (--from) lie within it. */
    bool findEnd (const juce::AudioFormatReader& audio, const juce::String& description, juce::int64& end)
    {
        const auto rate = audio.sampleRate;
        const auto length = audio.lengthInSamples;

        // Compared as positions in the input before they are made whole numbers, so that no
        // time, however large, can overflow.
        const auto pastTheEnd = [&] (const char* option, double time) {
            return fail ("invalid value for " + juce::String (option) + ": " + seconds (time) + " is past the end of "
                             + description + " (" + seconds ((double) length / rate) + ")",
                         RenderTool::exitUsage);
        };

        const bool moment = options.atSeconds.has_value();
        const auto at = moment ? *options.atSeconds : RenderOptions::endOfInput;

        if (at != RenderOptions::endOfInput && ! (at * rate < (double) length + 0.5))
            return pastTheEnd ("--at", at);

        if (! (options.fromSeconds * rate < (double) length + 0.5))
            return pastTheEnd ("--from", options.fromSeconds);

        end = at == RenderOptions::endOfInput ? length : (juce::int64) std::llround (at * rate);
        return true;
    }

    /** Opens the compared files and checks the moment or span against each, before anything is
        created, as for the input. */
    bool openCompared()
    {
        for (const auto& path : options.comparePaths)
        {
            juce::String error;
            ComparedInput c;
            c.source = AudioFileInput::open (resolve (path), error, false);

            if (c.source == nullptr)
                return fail ("--compare: " + error);

            if (! findEnd (c.source->getReader(), c.source->getDescription(), c.endSample))
                return false;

            c.drawn.name = c.source->getName();
            compared.push_back (std::move (c));
        }

        return true;
    }

    /** Analyses each compared file with the input's settings up to the same moment, or over
        the same span, and keeps its levels in dB at its own band frequencies. */
    bool analyseCompared()
    {
        for (auto& c : compared)
        {
            auto& audio = c.source->getReader();
            auto settings = commonAnalyserSettings();
            settings.display = options.atSeconds.has_value();
            settings.spanAverage = ! settings.display;
            settings.spanStartSeconds = options.fromSeconds;

            OfflineAnalyser comparedAnalyser (settings);
            comparedAnalyser.prepare (audio.sampleRate, (int) audio.numChannels);
            juce::String error;
            bool analysed = false;

            {
                ProgressLine progress (err, showProgress, c.drawn.name, audio.sampleRate);
                auto onProgress = [&progress] (juce::int64 done, juce::int64 total) { progress.update (done, total); };
                analysed = comparedAnalyser.analyse (audio, c.endSample, 0.0, {}, onProgress, error);
            }

            if (! analysed)
                return fail (error);

            const auto* average = comparedAnalyser.getSpanAverage();
            const auto levels = average != nullptr ? average->getLevels() : comparedAnalyser.getLevels();
            const auto comparedPlan = comparedAnalyser.getBandPlan();
            auto& curve = c.drawn.curve;
            curve.resolution = comparedPlan.resolution;
            curve.frequencies.clear();
            curve.levelsDb.clear();

            for (size_t i = 0; i < std::min (levels.size(), comparedPlan.bands.size()); ++i)
            {
                curve.frequencies.push_back (comparedPlan.bands[i].frequency);
                curve.levelsDb.push_back (LevelTableWriter::displayedDb (levels[i], comparedPlan.resolution));
            }

            c.analysedSamples = comparedAnalyser.getNumAnalysedSamples();
            c.analysedSeconds = (double) c.analysedSamples / audio.sampleRate;
            c.shown = shownTextOf (comparedAnalyser, audio.sampleRate);
        }

        return true;
    }

    /** The reference curve, read and checked before anything is created. */
    bool readReference()
    {
        if (options.referencePath.isEmpty())
            return true;

        const auto file = resolve (options.referencePath);
        juce::String error;
        reference = ReferenceCsv::read (file, error);
        return ! reference.empty() || fail ("cannot use " + quoted (file) + " as the reference: " + error);
    }

    /** The settings every analysis of this run shares: the plug-in's, as the options give them. */
    OfflineAnalyser::Settings commonAnalyserSettings() const
    {
        OfflineAnalyser::Settings settings;
        settings.channel = options.view.channel;
        settings.filters = options.view.filters;
        settings.resolution = options.resolution;
        settings.averagingMs = options.averagingMs;
        settings.levelOffsetDb = options.levelOffsetDb;
        settings.blockSize = options.blockSize;
        return settings;
    }

    /** The analyser set up with the plug-in's settings for the input's rate and channels. */
    bool prepareAnalyser()
    {
        auto settings = commonAnalyserSettings();

        // The display's levels are needed for a moment and for everything that follows them over
        // time; the average has a measurement of its own.
        const bool moment = options.atSeconds.has_value();
        settings.display = moment || options.view.peakHoldSeconds > 0.0f || options.series || spectrogram;
        settings.spanAverage = ! moment && (png || (csv && ! options.series));
        settings.spanStartSeconds = options.fromSeconds;

        analyser.emplace (settings);
        analyser->prepare (sampleRate, (int) reader->numChannels);
        plan = analyser->getBandPlan();

        if (spectrogram)
        {
            // Its columns are the picture's plot columns, so the memory it takes is fixed here.
            const auto high = std::isnan (options.spectrogramHighDb) ? (float) (int) options.levelOffsetDb
                                                                     : options.spectrogramHighDb;
            const auto low = std::isnan (options.spectrogramLowDb) ? LevelAxis::bottomDb (high, options.view.levelRangeDb)
                                                                   : options.spectrogramLowDb;
            const auto layout = SpectrogramRenderer::computeLayout (options.spectrogramWidth, options.spectrogramHeight,
                                                                    low, high);
            spectrogramBuilder.emplace ((int) plan.bands.size(), layout.plot.getWidth(), (double) endSample / sampleRate,
                                        LevelScaling::bandWeight (options.resolution), low, high);

            // The picture shows the weighted levels, as the graph draws them.
            if (options.view.weighting != FrequencyWeighting::Mode::z)
            {
                std::vector<float> weightingDb;
                FrequencyWeighting::forBands (plan, plan.bands.size(), options.view.weighting, weightingDb);
                spectrogramBuilder->setBandOffsets (weightingDb);
            }
        }

        return true;
    }

    /** Refuses a time series over the size limit before anything is written, unless forced. */
    bool checkSeriesSize()
    {
        if (! csv || ! options.series || options.force)
            return true;

        // At most one row per step and one per block.
        const auto stepSamples = options.stepMs * sampleRate / 1000.0;
        const auto numRows = std::min ((juce::int64) std::floor ((double) endSample / stepSamples),
                                       (endSample + options.blockSize - 1) / options.blockSize);
        const auto bytes = LevelTableWriter::estimateSeriesBytes (numRows, (int) plan.bands.size(), seriesDb());

        if (bytes > seriesSizeLimitBytes)
            return fail ("the time series would be about " + NumberText::fixed (bytes / 1.0e9, 1) + " GB ("
                             + juce::String (numRows) + " rows of " + juce::String ((int) plan.bands.size())
                             + " bands); a longer --step or a coarser --res makes it smaller, --force writes it anyway",
                         RenderTool::exitUsage);

        return true;
    }

    bool noteExtraChannels()
    {
        noteExtraChannels (*reader, inputDescription);

        for (auto& c : compared)
            noteExtraChannels (c.source->getReader(), c.source->getDescription());

        return true;
    }

    void noteExtraChannels (const juce::AudioFormatReader& audio, const juce::String& description)
    {
        if (audio.numChannels > 2 && ! options.quiet)
            err << programName << ": note: " << description.toStdString() << " has " << audio.numChannels
                << " channels; the plug-in takes mono or stereo, so channels 1 and 2 are analysed as a stereo pair and "
                   "the others are ignored"
                << std::endl;
    }

    /** Creates the output folder when an output goes there; it goes again if the run fails. */
    bool prepareFolders()
    {
        const bool folderNeeded = demo || (options.writePng && options.pngPath.isEmpty())
                                  || (options.writeCsv && options.csvPath.isEmpty());

        if (! folderNeeded || outputFolder.isDirectory())
            return true;

        if (outputFolder.exists())
            return fail ("cannot use " + quoted (outputFolder) + " as the output folder: it is a file");

        juce::String error;
        return RunCleanup::createFolders (outputFolder, error) || fail (error);
    }

    /** Checks every output first, then opens them all, and writes the demo file. */
    bool openOutputs()
    {
        for (auto* output : outputs())
            if (const auto problem = output->check(); problem.isNotEmpty())
                return fail (problem);

        juce::String error;

        for (auto* output : outputs())
            if (! output->open (error))
                return fail (error);

        if (demoFile && ! demoFile->getStream().write (demoData.getData(), demoData.getSize()))
            return fail (demoFile->getWriteError());

        return true;
    }

    /** Runs the analysis to the stopping time with progress, writing the series rows as it goes. */
    bool analyse()
    {
        bool seriesWriteFailed = false;

        if (csv && options.series && ! LevelTableWriter::writeSeriesHeader (csv->getStream(), plan))
            return fail (csv->getWriteError());

        // The series, the spectrogram and the peak hold take their steps from the same run.
        const bool writeSeries = csv && options.series;
        OfflineAnalyser::StepCallback onStep;
        peakHold.setHoldTime (options.view.peakHoldSeconds);

        if (writeSeries || spectrogramBuilder || peakHold.isActive())
            onStep = [this, &seriesWriteFailed, writeSeries] (double t, const std::vector<float>& levels) {
                holdPeaks (t, levels);

                if (spectrogramBuilder)
                    spectrogramBuilder->addStep (t, levels);

                if (! writeSeries)
                    return true;

                ++rows;
                seriesWriteFailed = ! LevelTableWriter::writeSeriesRow (csv->getStream(), plan, t, levels, seriesDb());
                return ! seriesWriteFailed;
            };

        const auto started = juce::Time::getMillisecondCounterHiRes();
        juce::String error;
        bool analysed = false;

        {
            ProgressLine progress (err, showProgress, inputName, sampleRate);
            auto onProgress = [&progress] (juce::int64 done, juce::int64 total) { progress.update (done, total); };
            analysed = analyser->analyse (*reader, endSample, onStep != nullptr ? options.stepMs : 0.0, onStep,
                                          onProgress, error);
        }

        elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        // The peaks include the levels at the end, which need not fall on a step.
        if (analysed)
            holdPeaks ((double) analyser->getNumAnalysedSamples() / sampleRate, analyser->getLevels());

        return analysed || fail (seriesWriteFailed ? csv->getWriteError() : error);
    }

    /** The PNG, the spectrogram and the CSV of one moment. */
    bool writeOutputs()
    {
        if (png)
        {
            GraphImageRenderer::Views views;
            views.settings = options.view;
            views.reference = reference;
            views.peaksDb = peakHold.getPeaks();
            views.title = options.title ? titleLine() : juce::String();
            views.ownName = inputName;

            for (const auto& c : compared)
                views.compared.push_back (c.drawn);

            if (const auto* average = analyser->getSpanAverage())
            {
                views.levels = average->getLevels();
                views.changes = average->getChanges();
            }

            const auto image = GraphImageRenderer::render (analyser->getEngine(), options.width, options.height, views);

            if (! GraphImageRenderer::writePng (image, png->getStream()))
                return fail (png->getWriteError());
        }

        if (spectrogram)
        {
            spectrogramBuilder->finish();
            const auto image = SpectrogramRenderer::render (*spectrogramBuilder, plan, (double) endSample / sampleRate,
                                                            options.spectrogramWidth, options.spectrogramHeight,
                                                            inputName + "  -  " + settingsText() + channelView()
                                                                + weightingView());

            if (! GraphImageRenderer::writePng (image, spectrogram->getStream()))
                return fail (spectrogram->getWriteError());
        }

        if (csv && ! options.series)
        {
            const auto* average = analyser->getSpanAverage();
            const auto levels = average != nullptr ? average->getLevels() : analyser->getLevels();

            std::vector<SpectrumCurve> curves;

            for (const auto& c : compared)
                curves.push_back (c.drawn.curve);

            if (! LevelTableWriter::writeLevels (csv->getStream(), plan, levels, peakHold.getPeaks(), options.view.noteNames,
                                                 curves))
                return fail (csv->getWriteError());
        }

        return true;
    }

    /** Every output is complete before the first replaces anything. */
    bool commitOutputs()
    {
        juce::String error;

        for (auto* output : outputs())
            if (! output->finish (error))
                return fail (error);

        for (auto* output : outputs())
            if (! output->commit (error))
                return fail (error);

        createdFolders.keep = true;
        return true;
    }

    /** The warnings and notes about the input, and the summary. */
    void report()
    {
        if (demo)
            say ("Demo signal (tones over pink noise, " + seconds (DemoSignal::lengthSeconds) + ") written to "
                 + input.getFullPathName());

        const auto audioSeconds = (double) analyser->getNumAnalysedSamples() / sampleRate;
        const auto numBands = juce::String ((int) plan.bands.size());

        // The input's length when it was opened: less than its header claims if it was cut short.
        const auto heldLength = source != nullptr ? source->getLengthWhenOpened() : reader->lengthInSamples;
        const auto heldSeconds = (double) heldLength / sampleRate;

        if (source != nullptr)
            noteShortInput (*source, endSample, analyser->getNumAnalysedSamples(), inputDescription);

        if (source != nullptr && source->holdsMoreThanDeclared())
            warn ("note", "holds more audio than its header states (" + seconds (heldSeconds)
                              + "); only that much is analysed, and the rest is left out");

        for (const auto& c : compared)
            noteShortInput (*c.source, c.endSample, c.analysedSamples, c.source->getDescription());

        noteSampleDamage();

        // Intervals left out for their samples are noted above.
        if (const auto* average = analyser->getSpanAverage();
            average != nullptr && average->getNumIntervals() == 0 && average->getNumDroppedIntervals() == 0)
            warn ("note", "holds no complete " + juce::String (intervalMs) + " ms measurement interval from "
                              + seconds (options.fromSeconds) + " to " + seconds (audioSeconds)
                              + " to average, so every band is shown at the floor ("
                              + juce::String ((int) LevelScaling::floorDb) + " dB)");

        say ("Analysed " + inputName + " (" + juce::String (juce::roundToInt (sampleRate)) + " Hz, "
             + channelText ((int) reader->numChannels) + ", " + seconds (heldSeconds) + ") up to "
             + seconds (audioSeconds) + ": " + RenderOptions::resolutionName (options.resolution) + " (" + numBands
             + " bands" + (options.view.filters != FilterKind::standard ? juce::String (", class 1 filters") : juce::String()) + "), " + juce::String (options.averagingMs) + " ms averaging, " + juce::String (options.blockSize)
             + "-sample blocks");

        for (const auto& c : compared)
        {
            const auto& audio = c.source->getReader();
            say ("Compared " + c.drawn.name + " (" + juce::String (juce::roundToInt (audio.sampleRate)) + " Hz, "
                 + channelText ((int) audio.numChannels) + ", " + seconds ((double) c.source->getLengthWhenOpened() / audio.sampleRate)
                 + ") up to " + seconds (c.analysedSeconds) + ": " + c.shown);
        }

        if (png)
            say ("PNG: " + png->getName() + " (" + juce::String (options.width) + " x " + juce::String (options.height)
                 + ", level offset " + juce::String ((int) options.levelOffsetDb) + " dB, " + shownText() + viewsText()
                 + ")");

        if (spectrogram)
            say ("Spectrogram: " + spectrogram->getName() + " (" + juce::String (options.spectrogramWidth) + " x "
                 + juce::String (options.spectrogramHeight) + ", " + NumberText::fixed (spectrogramBuilder->getLowDb(), 1)
                 + " to " + NumberText::fixed (spectrogramBuilder->getHighDb(), 1) + " dB, "
                 + juce::String (spectrogramBuilder->getNumColumns()) + " columns of "
                 + NumberText::fixed ((double) endSample / sampleRate / spectrogramBuilder->getNumColumns(), 4)
                 + " s)");

        if (csv && options.series)
            say ("CSV: " + csv->getName() + " (time series: " + juce::String (rows) + " rows of " + numBands
                 + " bands, " + (seriesDb() ? "dB" : "linear RMS") + ")");
        else if (csv)
            say ("CSV: " + csv->getName() + " (" + numBands + " bands, " + shownText() + ")");

        const auto speed = elapsedSeconds > 0.0 ? NumberText::fixed (audioSeconds / elapsedSeconds, 0) + " x real time"
                                                : juce::String ("instantly");
        say ("Speed: " + seconds (audioSeconds) + " of audio in " + seconds (elapsedSeconds) + " (" + speed + ")");

        if (demo)
            say ("Demo outputs are in " + outputFolder.getFullPathName());
    }

    /** A warning for an input that holds less than it should: one cut short while it was read
        (the analysis ended where its data did, before the moment or the end it was to reach), or
        else one shorter than its header claims. Each says what was analysed. */
    void noteShortInput (const AudioFileInput& input, juce::int64 end, juce::int64 analysed, const juce::String& description)
    {
        const auto rate = input.getReader().sampleRate;

        if (analysed < end)
            warn ("warning", description,
                  "was cut short while it was read: it ended at " + seconds ((double) analysed / rate) + " instead of "
                      + seconds ((double) end / rate) + ", so only 0.000" + juce::String::fromUTF8 ("\xe2\x80\x93")
                      + seconds ((double) analysed / rate) + " of it is analysed");
        else if (const auto declared = input.getDeclaredLength(); declared > input.getLengthWhenOpened())
            warn ("warning", description,
                  "is shorter than its header claims (" + seconds ((double) declared / rate) + "); only the "
                      + seconds ((double) input.getLengthWhenOpened() / rate) + " it holds are analysed");
    }

    /** Notes on samples the measurement leaves out: it drops every interval whose sums are not
        finite, which such samples make them. */
    void noteSampleDamage()
    {
        const auto& damage = analyser->getSampleDamage();

        if (damage.numNonFinite > 0)
            warn ("note", "holds " + juce::String (damage.numNonFinite) + " sample"
                              + (damage.numNonFinite == 1 ? " that is" : "s that are") + " not a number (NaN or infinity), "
                              + "the first at " + seconds ((double) damage.firstNonFinite / sampleRate)
                              + "; the analyser leaves out each " + juce::String (intervalMs)
                              + " ms interval they fall in, as if it were silent");

        if (damage.largest > SpanAverage::largestSafeSample)
            warn ("note", "holds samples as large as " + juce::String (damage.largest, 3, true)
                              + " (full scale is 1); their squares can overflow, and the analyser then leaves out each "
                              + juce::String (intervalMs) + " ms interval they fall in, as if it were silent");
    }

    /** What the picture and the table show: the average over its span, or one moment. */
    juce::String shownText() const { return shownTextOf (*analyser, sampleRate); }

    /** What an analysis at that rate shows: "average over 0.000–18.950 s" (the span its
        intervals cover), or "moment at 12.500 s". */
    juce::String shownTextOf (const OfflineAnalyser& analysis, double rate) const
    {
        const auto* average = analysis.getSpanAverage();

        if (average == nullptr)
            return "moment at " + seconds ((double) analysis.getNumAnalysedSamples() / rate);

        const auto start = average->getNumIntervals() > 0 ? (double) average->getSpanStart() / rate : options.fromSeconds;
        const auto end = average->getNumIntervals() > 0 ? (double) average->getSpanEnd() / rate : start;
        return "average over " + NumberText::fixed (start, 3) + juce::String::fromUTF8 ("\xe2\x80\x93")
               + seconds (end);
    }

    /** The analysed channel after a comma, unless it is the default. */
    juce::String channelView() const
    {
        const auto channel = options.view.channel;
        return channel != ChannelMode::sum ? ", channel " + juce::String (channelModes[(int) channel].writtenName)
                                           : juce::String();
    }

    /** The frequency weighting after a comma, unless it is none. */
    juce::String weightingView() const
    {
        const auto weighting = options.view.weighting;
        return weighting != FrequencyWeighting::Mode::z
                   ? ", " + juce::String (FrequencyWeighting::info (weighting).name) + " weighting"
                   : juce::String();
    }

    /** The views that change the picture, each after a comma; empty without any. */
    juce::String viewsText() const
    {
        const auto& view = options.view;
        auto text = channelView() + weightingView();

        if (view.levelRangeDb != LevelAxis::defaultRangeDb)
            text << ", range " << view.levelRangeDb << " dB";

        if (view.tiltDbPerOctave != 0.0f)
            text << ", tilt " << (view.tiltDbPerOctave > 0.0f ? "+" : "") << juce::String (view.tiltDbPerOctave)
                 << " dB/octave";

        if (view.peakHoldSeconds == ViewSettings::holdForever)
            text << ", peak hold (highest)";
        else if (view.peakHoldSeconds > 0.0f)
            text << ", peak hold " << juce::String (view.peakHoldSeconds) << " s";

        if (! reference.empty())
            text << ", reference " << resolve (options.referencePath).getFileName();

        if (! compared.empty())
        {
            juce::StringArray names;

            for (const auto& c : compared)
                names.add (c.drawn.name);

            text << ", compared with " << names.joinIntoString (", ");
        }

        return text;
    }

    /** The title of the graph: the input, what is shown, the settings and the views. */
    juce::String titleLine() const
    {
        return inputName + "  -  " + shownText() + ", " + settingsText() + viewsText();
    }

    /** The settings that shape the levels. */
    juce::String settingsText() const
    {
        return RenderOptions::resolutionName (options.resolution) + filtersText() + ", " + juce::String (options.averagingMs)
               + " ms averaging, level offset " + juce::String ((int) options.levelOffsetDb) + " dB";
    }

    /** The band filters after a space, unless they are the standard ones. */
    juce::String filtersText() const
    {
        return options.view.filters != FilterKind::standard ? " (" + juce::String (filterKinds[(int) options.view.filters].menuText) + " filters)"
                                                            : juce::String();
    }

    /** One line about the input on the error stream, unless quiet: "ostrel-render: note: ...". */
    void warn (const char* kind, const juce::String& what) { warn (kind, inputDescription, what); }

    /** One line about an input, the main one or a compared one, unless quiet. */
    void warn (const char* kind, const juce::String& description, const juce::String& what)
    {
        if (! options.quiet)
            err << programName << ": " << kind << ": " << description.toStdString() << " " << what.toStdString()
                << std::endl;
    }

    bool fail (const juce::String& message, int exitStatus = RenderTool::exitFailure)
    {
        err << programName << ": error: " << message.toStdString();

        if (exitStatus == RenderTool::exitUsage)
            err << " (see " << programName << " --help)";

        err << std::endl;
        status = exitStatus;
        return false;
    }

    void say (const juce::String& line)
    {
        if (! options.quiet)
            *summary << line.toStdString() << '\n';
    }

    juce::File resolve (const juce::String& path) const
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    /** The outputs this run writes, the demo file first. */
    std::vector<SafeOutputFile*> outputs()
    {
        std::vector<SafeOutputFile*> list;

        for (auto* output : { &demoFile, &png, &csv, &spectrogram })
            if (*output)
                list.push_back (&**output);

        return list;
    }

    bool seriesDb() const { return options.seriesValues == RenderOptions::SeriesValues::decibels; }

    /** Feeds the levels as displayed (in dB) to the peak hold, if it is on. */
    void holdPeaks (double seconds, const std::vector<float>& levels)
    {
        if (! peakHold.isActive() || seconds < options.fromSeconds)
            return;

        std::vector<float> levelsDb (levels.size());

        for (size_t i = 0; i < levels.size(); ++i)
            levelsDb[i] = LevelTableWriter::displayedDb (levels[i], plan.resolution);

        peakHold.update (levelsDb, seconds);
    }

    const RenderOptions& options;
    std::ostream& out;
    std::ostream& err;
    std::ostream* summary;
    bool showProgress;
    int status = RenderTool::exitFailure;

    bool demo = false;
    bool fromStandardInput = false;
    juce::File outputFolder, input;
    juce::String stem;

    // Declared before the outputs, so destroyed after them: by the time the folders made for a
    // failed run are removed, the outputs have removed their temporary files.
    CreatedFolders createdFolders;
    std::optional<SafeOutputFile> png, csv, spectrogram, demoFile;

    juce::MemoryBlock demoData;
    std::unique_ptr<juce::AudioFormatReader> demoReader;
    std::unique_ptr<AudioFileInput> source;
    juce::AudioFormatReader* reader = nullptr;
    juce::String inputName, inputDescription;
    double sampleRate = 0.0;
    juce::int64 endSample = 0;

    /** A file given with --compare: opened and checked first, analysed after the input. */
    struct ComparedInput
    {
        std::unique_ptr<AudioFileInput> source;
        juce::int64 endSample = 0, analysedSamples = 0;
        double analysedSeconds = 0.0;
        juce::String shown; ///< what its levels are: "average over ..." or "moment at ..."
        GraphImageRenderer::Compared drawn; ///< the file's name and its levels
    };

    std::vector<ComparedInput> compared;
    std::optional<OfflineAnalyser> analyser;
    std::optional<SpectrogramBuilder> spectrogramBuilder;
    BandPlan plan;
    SpectrumCurve reference;
    PeakHold peakHold;
    int rows = 0;
    double elapsedSeconds = 0.0;
};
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
        out << (parsed.options.helpAsManualPage ? RenderOptions::manualPage() : RenderOptions::helpText()).toStdString();
        return exitSuccess;
    }

    if (parsed.options.showLevelTable)
    {
        out << LevelReadingTable::markdown (LevelReadingTable::measureAll()).toStdString();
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
