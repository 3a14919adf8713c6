#pragma once

#include "plugin/OstrelAudioProcessor.h"
#include "tools/SpanAverage.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <memory>
#include <vector>

/**
    Plays an audio file through the plug-in's own processor, as a host bouncing the file would:
    the settings are set as the processor's parameters, the processor is prepared for the
    file's sample rate and a block size, and the file is fed block after block to processBlock,
    which hands every block to the analysis engine.

    A file with more than two channels is fed as its first two (the processor's widest layout).
    Message thread (or any single thread: the object is not shared).
*/
class OfflineAnalyser
{
public:
    /** The plug-in parameters the analysis uses, plus the host's block size. */
    struct Settings
    {
        int resolution = 1;                     ///< index 0..7
        float averagingMs = 50.0f;              ///< "time"
        float levelOffsetDb = 0.0f;             ///< "level"; the plug-in keeps it in whole dB
        int blockSize = 512;                    ///< samples per processBlock call, at least 1
        ChannelMode channel = ChannelMode::sum; ///< what is analysed of a stereo file
        FilterKind filters = FilterKind::standard; ///< the band filters measured with

        /** Whether the processor is fed: its levels are the display's (the moment at the end,
            the steps). Without them only the span's average is measured, at half the work. */
        bool display = true;

        /** Whether each band's average over a span is measured (SpanAverage), and where the
            span starts; it ends where the analysis ends. */
        bool spanAverage = false;
        double spanStartSeconds = 0.0;
    };

    /** What the analysed channels held that the measurement cannot take: samples that are not
        numbers, and the largest magnitude of the others. */
    struct SampleDamage
    {
        juce::int64 numNonFinite = 0;
        juce::int64 firstNonFinite = -1; ///< the sample's index, -1 if none
        float largest = 0.0f;            ///< the largest finite magnitude
    };

    /** Called after the first block that ends at or past each multiple of the step, with that
        block's end in seconds and the engine's band levels (linear RMS) at that moment. Returning
        false stops the analysis. */
    using StepCallback = std::function<bool (double seconds, const std::vector<float>& levels)>;

    /** Called after every chunk of the file (about 64k samples) with the samples analysed so far
        and the total. */
    using ProgressCallback = std::function<void (juce::int64 done, juce::int64 total)>;

    /** Creates the processor with the plug-in's defaults and applies the settings to it. */
    explicit OfflineAnalyser (const Settings& settings);
    ~OfflineAnalyser();

    /** Sets the processor up as a host would for a file of this rate and channel count (more
        than two channels: the first two) and builds the engine's band plan. */
    void prepare (double sampleRate, int numFileChannels);

    /** Analyses the reader's samples 0 .. endSample - 1 (endSample is clamped to the file's
        length, also when the reader lowers its length while reading because its input turned
        out shorter; the last block is shortened to end there), preparing first if prepare() was not
        called for the reader's rate and channels. stepMs <= 0 or a null callback means no step
        callbacks; steps need the display (Settings::display). Returns false with error set if the
        file cannot be read or a callback stopped the analysis. */
    bool analyse (juce::AudioFormatReader& reader, juce::int64 endSample, double stepMs, const StepCallback& onStep,
                  const ProgressCallback& onProgress, juce::String& error);

    /** The processor's engine, with the levels of the analysis so far (for the display). */
    std::shared_ptr<const EQOptimizedProcessor> getEngine() const { return processor.getEngine(); }

    /** The engine's current band levels (linear RMS), one per band of its plan. */
    std::vector<float> getLevels() const;

    /** The engine's current band plan. */
    BandPlan getBandPlan() const { return processor.getEngine()->getBandPlan(); }

    /** The channels fed to the processor: 1 or 2 once prepared, else 0. */
    int getNumAnalysedChannels() const noexcept { return numAnalysedChannels; }

    /** Samples analysed by the last analyse(). */
    juce::int64 getNumAnalysedSamples() const noexcept { return numAnalysedSamples; }

    /** The average over the span, once analysed; null unless the settings ask for it. */
    const SpanAverage* getSpanAverage() const noexcept { return spanAverage.get(); }

    /** What the last analyse() found in the analysed channels. */
    const SampleDamage& getSampleDamage() const noexcept { return damage; }

private:
    void setParameter (const char* id, float value);

    void checkSamples (const juce::AudioBuffer<float>& chunk, int numSamples, juce::int64 position) noexcept;

    Settings settings;
    OstrelAudioProcessor processor;
    std::unique_ptr<SpanAverage> spanAverage;
    SampleDamage damage;
    double preparedRate = 0.0;
    int numAnalysedChannels = 0;
    juce::int64 numAnalysedSamples = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OfflineAnalyser)
};
