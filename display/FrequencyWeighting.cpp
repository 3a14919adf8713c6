/*
 * Computes the A and C weighting gains from the four pole frequencies and turns them into dB
 * relative to 1 kHz; it also maps modes to their table entries and names back to modes.
 */
#include "display/FrequencyWeighting.h"

#include <cmath>

namespace
{
/** The A and C responses before normalisation, as gains. */
double aGain (double f) noexcept
{
    using W = FrequencyWeighting;
    const auto f2sq = f * f;
    // The A response is f4 squared times f to the fourth, over the f1 pair, the square root of the
    // f2 and f3 pairs, and the f4 pair; dbAt divides by the gain at 1 kHz, so constant factors
    // cancel.
    return W::f4 * W::f4 * f2sq * f2sq
           / ((f2sq + W::f1 * W::f1) * std::sqrt ((f2sq + W::f2 * W::f2) * (f2sq + W::f3 * W::f3)) * (f2sq + W::f4 * W::f4));
}

double cGain (double f) noexcept
{
    using W = FrequencyWeighting;
    const auto f2sq = f * f;
    return W::f4 * W::f4 * f2sq / ((f2sq + W::f1 * W::f1) * (f2sq + W::f4 * W::f4));
}
} // namespace

const FrequencyWeighting::Info& FrequencyWeighting::info (Mode mode) noexcept
{
    for (const auto& m : modes)
        if (m.mode == mode)
            return m;

    // A mode missing from the table falls back to the first entry, Z.
    return modes[0];
}

std::optional<FrequencyWeighting::Mode> FrequencyWeighting::fromName (std::string_view name) noexcept
{
    for (const auto& m : modes)
        if (name == m.name)
            return m.mode;

    return std::nullopt;
}

float FrequencyWeighting::dbAt (double frequency, Mode mode) noexcept
{
    // Z, and a frequency that is zero, negative or NaN, return 0 before any ratio or logarithm is
    // taken.
    if (mode == Mode::z || ! (frequency > 0.0))
        return 0.0f;

    // Normalised by the gain at 1 kHz itself (the standard's A1000 and C1000), so 1 kHz is 0 dB.
    const auto gain = mode == Mode::a ? aGain (frequency) / aGain (1000.0) : cGain (frequency) / cGain (1000.0);
    return (float) (20.0 * std::log10 (gain));
}

void FrequencyWeighting::forBands (const BandPlan& plan, size_t numValues, Mode mode, std::vector<float>& weightingDb)
{
    weightingDb.resize (numValues);

    for (size_t i = 0; i < numValues; ++i)
        weightingDb[i] = i < plan.bands.size() ? dbAt (plan.bands[i].frequency, mode) : 0.0f;
}
