#include "tools/DemoSignal.h"

#include <cmath>

namespace
{
/** White noise through a sum of first-order low-passes whose poles are spread so that the sum
    falls by 3 dB per octave (within about 0.5 dB from 10 Hz to 20 kHz at 48 kHz). */
class PinkNoise
{
public:
    explicit PinkNoise (juce::int64 seed) : random (seed) {}

    float next() noexcept
    {
        const auto white = random.nextFloat() * 2.0f - 1.0f;
        b0 = 0.99886f * b0 + white * 0.0555179f;
        b1 = 0.99332f * b1 + white * 0.0750759f;
        b2 = 0.96900f * b2 + white * 0.1538520f;
        b3 = 0.86650f * b3 + white * 0.3104856f;
        b4 = 0.55000f * b4 + white * 0.5329522f;
        b5 = -0.7616f * b5 - white * 0.0168980f;
        const auto pink = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362f;
        b6 = white * 0.115926f;
        return pink;
    }

private:
    juce::Random random;
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f, b4 = 0.0f, b5 = 0.0f, b6 = 0.0f;
};

constexpr double burstPeriod = 0.375; // seconds between noise bursts
constexpr double burstDecay = 0.12;   // seconds for a burst to fall by 1/e
constexpr double sweepStart = 40.0;   // Hz at the start
constexpr double sweepEnd = 12000.0;  // Hz at the end

float decibelsToGain (float dB) noexcept
{
    return std::pow (10.0f, dB / 20.0f);
}
} // namespace

juce::AudioBuffer<float> DemoSignal::generate()
{
    const auto length = (int) (sampleRate * lengthSeconds);
    juce::AudioBuffer<float> buffer (numChannels, length);

    // The sum above has an RMS of about 2.5 for uniform white noise of RMS 0.577.
    const auto bedGain = decibelsToGain (-34.0f) / 2.5f;
    const auto burstGain = decibelsToGain (-14.0f) / 2.5f;
    const auto twoPi = juce::MathConstants<double>::twoPi;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        PinkNoise bed (seed + channel), bursts (seed + 16 + channel);
        auto* out = buffer.getWritePointer (channel);
        double sweepPhase = 0.0;

        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            const auto sinceBurst = std::fmod (t, burstPeriod);
            const auto burstEnvelope = std::exp (-sinceBurst / burstDecay);
            const auto tremolo = 0.75 + 0.25 * std::sin (twoPi * 1.5 * t);

            // An exponential sweep: equal time per octave.
            const auto sweepFrequency = sweepStart * std::pow (sweepEnd / sweepStart, t / lengthSeconds);
            sweepPhase += twoPi * sweepFrequency / sampleRate;

            auto sample = (double) (bed.next() * bedGain) + burstEnvelope * (double) (bursts.next() * burstGain);
            sample += decibelsToGain (-16.0f) * std::sin (twoPi * 110.0 * t);
            sample += decibelsToGain (-12.0f) * tremolo * std::sin (twoPi * 1000.0 * t);
            sample += channel == 0 ? decibelsToGain (-24.0f) * std::sin (twoPi * 3500.0 * t) : 0.0;
            sample += decibelsToGain (-18.0f) * std::sin (sweepPhase);
            out[i] = (float) sample;
        }
    }

    return buffer;
}
