#include "tools/PinkNoise.h"

#include <cmath>
#include <iterator>

namespace
{
struct Section
{
    double pole;
    double gain;
};

// b0 .. b5 of next(): y = pole * y + gain * white.
constexpr Section sections[] = {
    { 0.99886, 0.0555179 }, { 0.99332, 0.0750759 }, { 0.96900, 0.1538520 },
    { 0.86650, 0.3104856 }, { 0.55000, 0.5329522 }, { -0.7616, -0.0168980 },
};

constexpr double directGain = 0.5362;   // the white sample itself
constexpr double delayedGain = 0.115926; // b6: the white sample before
} // namespace

float PinkNoise::next() noexcept
{
    const auto white = random.nextFloat() * 2.0f - 1.0f;
    auto pink = 0.0f;

    for (size_t k = 0; k < std::size (sections); ++k)
    {
        state[k] = (float) sections[k].pole * state[k] + white * (float) sections[k].gain;
        pink += state[k];
    }

    // Added one term at a time, in the order the sum has always been taken, so the demo signal
    // stays the same to the last bit.
    pink += delayed;
    pink += white * (float) directGain;
    delayed = white * (float) delayedGain;
    return pink;
}

std::complex<double> PinkNoise::response (double frequency, double sampleRate) noexcept
{
    const auto zInverse = std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency / sampleRate);
    std::complex<double> sum = directGain + delayedGain * zInverse;

    for (const auto& s : sections)
        sum += s.gain / (1.0 - s.pole * zInverse);

    return sum;
}
