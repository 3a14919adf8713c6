#include "display/NoteName.h"

#include <cmath>

juce::String NoteName::text (double frequency)
{
    if (! (frequency > 0.0) || ! std::isfinite (frequency))
        return {};

    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    const auto semitones = 12.0 * std::log2 (frequency / 440.0);
    const auto nearest = std::round (semitones);
    const auto cents = (int) std::lround ((semitones - nearest) * 100.0);
    const auto midiNote = 69 + (int) nearest; // C4 (middle C) is note 60
    const auto octave = (int) std::floor (midiNote / 12.0);
    const auto name = names[midiNote - 12 * octave];

    // The read-out writes negative numbers with the plain hyphen-minus; so does the offset.
    return juce::String (name) + juce::String (octave - 1) + (cents < 0 ? " -" : " +") + juce::String (std::abs (cents))
           + " ct";
}
