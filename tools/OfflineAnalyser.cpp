/*
 * Drives the plug-in's processor over a file as a host would. The constructor sets the parameters
 * and the view, prepare sets the bus layout, rate and block size, and analyse reads the file in
 * chunks and feeds each chunk to processBlock in blocks. analyse prepares again only when the rate
 * or channel count differs from the last prepare. Each call resets the sample count and damage
 * record, and a SpanAverage is built afresh when the settings ask for one. The engine's levels are
 * read between blocks for step callbacks and through getLevels afterwards.
 */
#include "tools/OfflineAnalyser.h"

#include "plugin/ParameterLayout.h"

#include <cmath>
#include <limits>

namespace
{
// Samples read from the file at once; a whole number of blocks is fed from each chunk.
constexpr int samplesPerChunk = 65536;
constexpr int maxChannels = 2;
} // namespace

OfflineAnalyser::OfflineAnalyser (const Settings& settingsToUse)
    : settings (settingsToUse)
{
    // Chunk sizing in analyse divides by the block size, so it is kept at least 1.
    settings.blockSize = std::max (1, settings.blockSize);

    // setParameter takes plain values; each is mapped through its parameter's range to 0..1.
    setParameter (ParameterIDs::res, (float) settings.resolution);
    setParameter (ParameterIDs::time, settings.averagingMs);
    setParameter (ParameterIDs::level, settings.levelOffsetDb);

    // The processor's own route to the engine; on the message thread the parameters have
    // already taken it, elsewhere nothing would wait for the processor's timer.
    processor.applyAnalysisSettings();

    // The channel is a view of the processor's, handed to the engine as the graph's menu does.
    auto view = processor.getViewSettings();
    view.channel = settings.channel;
    view.filters = settings.filters;
    processor.setViewSettings (view);
}

OfflineAnalyser::~OfflineAnalyser() = default;

void OfflineAnalyser::setParameter (const char* id, float value)
{
    // An id with no parameter is passed over without effect.
    if (auto* parameter = processor.parameters.getParameter (id))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::vector<float> OfflineAnalyser::getLevels() const
{
    const auto numBands = (size_t) processor.getEngine()->getNumBands();
    // The engine's call fills both vectors; only the levels are returned.
    std::vector<float> levels (numBands), changes (numBands);
    processor.getEngine()->getLevels (levels, changes);
    return levels;
}

void OfflineAnalyser::prepare (double sampleRate, int numFileChannels)
{
    // A 6-channel file is fed as 2 channels, and a count of 0 is raised to 1.
    const auto channels = juce::jlimit (1, maxChannels, numFileChannels);

    // The layout a host sets up on a mono or a stereo track.
    const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout buses;
    buses.inputBuses.add (layout);
    buses.outputBuses.add (layout);
    processor.setBusesLayout (buses);

    // The rate and block size are set on the processor before prepareToPlay, so its own getters
    // agree with what it was prepared for.
    processor.setRateAndBufferSizeDetails (sampleRate, settings.blockSize);
    processor.prepareToPlay (sampleRate, settings.blockSize);
    // These two values let analyse skip preparing when nothing changed.
    preparedRate = sampleRate;
    numAnalysedChannels = channels;
}

void OfflineAnalyser::checkSamples (const juce::AudioBuffer<float>& chunk, int numSamples, juce::int64 position) noexcept
{
    for (int c = 0; c < chunk.getNumChannels(); ++c)
    {
        const auto* samples = chunk.getReadPointer (c);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto magnitude = std::abs (samples[i]);

            // NaN and the infinities fail this comparison, so only finite magnitudes reach
            // largest.
            if (magnitude <= std::numeric_limits<float>::max())
            {
                damage.largest = std::max (damage.largest, magnitude);
                continue;
            }

            // The first non-finite sample sets the index, and later ones only lower it. For
            // example, channel 0 bad at 900 and channel 1 bad at 500 in the same chunk leave 500.
            if (damage.numNonFinite++ == 0 || position + i < damage.firstNonFinite)
                damage.firstNonFinite = position + i;
        }
    }
}

bool OfflineAnalyser::analyse (juce::AudioFormatReader& reader, juce::int64 endSample, double stepMs,
                               const StepCallback& onStep, const ProgressCallback& onProgress, juce::String& error)
{
    const auto sampleRate = reader.sampleRate;

    // The negated comparison also refuses a NaN rate.
    if (reader.numChannels == 0 || ! (sampleRate > 0.0))
    {
        error = "the file has no channels or no sample rate";
        return false;
    }

    const auto channels = std::min (maxChannels, (int) reader.numChannels);

    if (preparedRate != sampleRate || numAnalysedChannels != channels)
        prepare (sampleRate, channels);

    // A negative endSample gives 0, and the loop then does not run.
    const auto total = std::max ((juce::int64) 0, std::min (endSample, reader.lengthInSamples));
    const auto blockSize = settings.blockSize;
    // The chunk is a whole number of blocks. A block of 512 gives 65536, a block of 1000 gives 65
    // * 1000 = 65000, and a block larger than 65536 gives one block per chunk.
    const auto chunkSize = blockSize * std::max (1, samplesPerChunk / blockSize);
    juce::AudioBuffer<float> chunk (channels, chunkSize);
    juce::MidiBuffer midi;

    const auto numBands = (size_t) processor.getEngine()->getNumBands();
    std::vector<float> levels (numBands), changes (numBands);

    const bool stepping = settings.display && onStep != nullptr && stepMs > 0.0;
    // The step may be fractional in samples: 10 ms at 44100 Hz is 441 samples.
    const auto stepSamples = stepMs * sampleRate / 1000.0;
    double nextStep = stepSamples;
    numAnalysedSamples = 0;
    damage = {};

    if (settings.spanAverage)
    {
        spanAverage = std::make_unique<SpanAverage> (settings.resolution, settings.channel, settings.averagingMs, settings.filters);
        // The span's start is rounded up to a whole sample.
        spanAverage->prepare (sampleRate, channels, (juce::int64) std::ceil (settings.spanStartSeconds * sampleRate));
    }

    for (juce::int64 position = 0; position < total;)
    {
        auto n = (int) std::min ((juce::int64) chunkSize, total - position);

        if (! reader.read (chunk.getArrayOfWritePointers(), channels, position, n))
        {
            error = "reading the file failed at sample " + juce::String (position);
            return false;
        }

        // A reader that finds its input cut short lowers its length: the analysis ends there.
        const auto held = std::max ((juce::int64) 0, std::min ((juce::int64) n, reader.lengthInSamples - position));

        if (held == 0)
            break;

        n = (int) held;
        checkSamples (chunk, n, position);

        if (spanAverage != nullptr)
            spanAverage->process (chunk.getArrayOfReadPointers(), n);

        if (! settings.display)
            numAnalysedSamples = position + n;

        for (int offset = 0; settings.display && offset < n; offset += blockSize)
        {
            const auto length = std::min (blockSize, n - offset);
            // This buffer refers to the chunk's memory at the offset rather than copying it.
            juce::AudioBuffer<float> block (chunk.getArrayOfWritePointers(), channels, offset, length);
            processor.processBlock (block, midi);

            const auto end = position + offset + length;
            numAnalysedSamples = end;

            if (stepping && (double) end >= nextStep)
            {
                processor.getEngine()->getLevels (levels, changes);

                if (! onStep ((double) end / sampleRate, levels))
                {
                    error = "the analysis was stopped";
                    return false;
                }

                // The next multiple of the step after this block; a long block may pass several.
                nextStep = (std::floor ((double) end / stepSamples) + 1.0) * stepSamples;
            }
        }

        position += n;

        // Progress is reported once per chunk, in samples actually held.
        if (onProgress != nullptr)
            onProgress (position, total);
    }

    return true;
}
