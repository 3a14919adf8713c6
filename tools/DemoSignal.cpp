#include "tools/DemoSignal.h"

#include "tools/PinkNoise.h"

#include <cmath>

namespace
{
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
