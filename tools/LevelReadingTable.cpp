/*
 * Measures what the analyser displays for known test signals at each band resolution and formats
 * the readings as a Markdown table. measure() finds the band nearest 1 kHz and reads a full-scale
 * and a -20 dBFS sine at its centre, taking the highest band level. It also reads pink noise of
 * -20 dBFS RMS over 20 Hz to 20 kHz, averaging power over the octave around 1 kHz after the levels
 * settle. Each signal passes through a 32-bit float WAV in memory before the analyser sees it, and
 * a failed run gives NaN for that reading.
 */
#include "tools/LevelReadingTable.h"

#include "engine/BandPlan.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"
#include "tools/LevelTableWriter.h"
#include "tools/OfflineAnalyser.h"
#include "tools/PinkNoise.h"
#include "tools/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr double sineSeconds = 1.5;
constexpr double noiseSeconds = 4.5;
constexpr double noiseSettleSeconds = 0.5;
constexpr double stepMs = 10.0;
constexpr float quietSineDb = -20.0f;
constexpr double noiseRmsDb = -20.0;
constexpr double noiseLowHz = 20.0;
constexpr double noiseHighHz = 20000.0;
constexpr double referenceHz = 1000.0;
constexpr juce::int64 noiseSeed = 0x70696e6b;

/** Runs a mono signal through the analyser as a 32-bit float WAV would be read. */
bool analyse (OfflineAnalyser& analyser, const std::vector<float>& samples, const OfflineAnalyser::StepCallback& onStep)
{
    juce::MemoryBlock data;
    juce::WavAudioFormat wav;

    {
        // The writer is scoped so that its destructor completes the WAV data in the block before
        // the reader opens it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::MemoryOutputStream (data, false), LevelReadingTable::sampleRate, 1, 32, {}, 0));
        const float* channels[] = { samples.data() };

        if (writer == nullptr || ! writer->writeFromFloatArrays (channels, 1, (int) samples.size()))
            return false;
    }

    // The reader owns the memory stream; passing true deletes the stream also if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::MemoryInputStream (data, false), true));
    juce::String error;
    // Steps are reported every 10 ms only when a callback is given; the analyser's error text is
    // not used.
    return reader != nullptr
           && analyser.analyse (*reader, reader->lengthInSamples, onStep != nullptr ? stepMs : 0.0, onStep, {}, error);
}

OfflineAnalyser::Settings settingsFor (int resolution)
{
    OfflineAnalyser::Settings settings;
    settings.resolution = resolution;
    return settings;
}

float sineReading (int resolution, double frequency, float amplitude)
{
    std::vector<float> samples ((size_t) (LevelReadingTable::sampleRate * sineSeconds));

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude
                     * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) i
                                         / LevelReadingTable::sampleRate);

    OfflineAnalyser analyser (settingsFor (resolution));

    if (! analyse (analyser, samples, {}))
        return std::numeric_limits<float>::quiet_NaN();

    const auto levels = analyser.getLevels();
    // The loudest band is the reading, converted to the level displayed at this resolution.
    return LevelTableWriter::displayedDb (*std::max_element (levels.begin(), levels.end()), resolution);
}

/** Pink noise scaled so that its spectrum, taken as an exact 1/f one, holds the wanted RMS
    between the two frequencies: each octave then holds that power divided by the octaves. */
std::vector<float> pinkNoise (double seconds)
{
    const auto rate = LevelReadingTable::sampleRate;
    // log2 (20000 / 20) is about 9.97 octaves, so each octave gets 0.01 / 9.97, about 0.001, of
    // the -20 dB power.
    const auto octaves = std::log2 (noiseHighHz / noiseLowHz);
    const auto octavePower = std::pow (10.0, noiseRmsDb / 10.0) / octaves;

    // Uniform white noise on -1 .. 1 has a variance of 1/3, spread over 0 .. rate / 2. A 1/f
    // density S(f) = S(f0) * f0 / f holds S(f0) * f0 * ln 2 in every octave.
    const auto whiteDensity = (1.0 / 3.0) / (rate / 2.0);
    const auto density = whiteDensity * std::norm (PinkNoise::response (referenceHz, rate));
    // Solves gain² · density · f0 · ln 2 = octavePower, where density is the white density shaped
    // by the pink filter's power response at 1 kHz.
    const auto gain = (float) std::sqrt (octavePower / (density * referenceHz * std::log (2.0)));

    PinkNoise noise (noiseSeed);
    std::vector<float> samples ((size_t) (rate * seconds));

    for (auto& s : samples)
        s = gain * noise.next();

    return samples;
}

float noiseReading (int resolution, const std::vector<float>& samples)
{
    OfflineAnalyser analyser (settingsFor (resolution));
    // Prepared here only to learn the band plan at the table's rate before the run.
    analyser.prepare (LevelReadingTable::sampleRate, 1);
    const auto plan = analyser.getBandPlan();

    // The bands whose centres lie in the octave around the reference.
    std::vector<size_t> bands;

    // Band centres from 1000 / sqrt 2, about 707 Hz, up to but not including about 1414 Hz.
    for (size_t b = 0; b < plan.bands.size(); ++b)
        if (const auto f = plan.bands[b].frequency; f >= referenceHz / std::sqrt (2.0) && f < referenceHz * std::sqrt (2.0))
            bands.push_back (b);

    double powerSum = 0.0;
    juce::int64 count = 0;
    const auto weight = LevelScaling::bandWeight (resolution);

    const auto onStep = [&] (double seconds, const std::vector<float>& levels) {
        // Steps in the first 0.5 s are skipped while the levels settle.
        if (seconds > noiseSettleSeconds)
            for (const auto b : bands)
            {
                // Levels are linear; the band weight scales them before squaring, and the mean
                // power over all bands and steps becomes dB.
                const auto v = (double) levels[b] * weight;
                powerSum += v * v;
                ++count;
            }

        return true;
    };

    // No band in the octave, or no step after settling, leaves count at zero and gives NaN.
    if (! analyse (analyser, samples, onStep) || count == 0)
        return std::numeric_limits<float>::quiet_NaN();

    return (float) (10.0 * std::log10 (powerSum / (double) count));
}

juce::String cell (float dB)
{
    // Zero and above get an explicit plus sign; NaN fails the test and gets none.
    return (dB >= 0.0f ? "+" : "") + NumberText::fixed (dB, 1) + " dB";
}
} // namespace

LevelReadingTable::Row LevelReadingTable::measure (int resolution)
{
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (sampleRate);

    // The centre of the band nearest the reference frequency.
    const auto distance = [] (const Band& band) { return std::abs (std::log (band.frequency / referenceHz)); };
    // Distance is the absolute log of the frequency ratio, so 500 Hz and 2 kHz are equally far
    // from 1 kHz.
    const auto nearest = std::min_element (plan.bands.begin(), plan.bands.end(),
                                           [&] (const Band& a, const Band& b) { return distance (a) < distance (b); });
    // An empty plan falls back to 1 kHz itself.
    const auto frequency = nearest != plan.bands.end() ? nearest->frequency : referenceHz;

    Row row;
    row.resolution = resolution;
    row.fullScaleSine = sineReading (resolution, frequency, 1.0f);
    // -20 dB is an amplitude of 0.1.
    row.quietSine = sineReading (resolution, frequency, std::pow (10.0f, quietSineDb / 20.0f));
    row.pinkNoise = noiseReading (resolution, pinkNoise (noiseSeconds));
    return row;
}

std::vector<LevelReadingTable::Row> LevelReadingTable::measureAll()
{
    std::vector<Row> rows;

    // One row for each resolution from 0 through maxResolution inclusive.
    for (int r = 0; r <= BandPlan::maxResolution; ++r)
        rows.push_back (measure (r));

    return rows;
}

juce::String LevelReadingTable::markdown (const std::vector<Row>& rows)
{
    juce::String text;
    text << "| Resolution | Sine, 0 dBFS | Sine, -20 dBFS | Pink noise, -20 dBFS |\n"
         << "|---|---:|---:|---:|\n";

    for (const auto& row : rows)
        text << "| " << RenderOptions::resolutionName (row.resolution) << " | " << cell (row.fullScaleSine) << " | "
             << cell (row.quietSine) << " | " << cell (row.pinkNoise) << " |\n";

    return text;
}
