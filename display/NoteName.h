#pragma once

#include <juce_core/juce_core.h>

/**
    The nearest equal-tempered note to a frequency (A4 = 440 Hz, C4 = middle C) and the offset
    from it in cents, as the display's read-out and the render tool's CSV write it. Any thread.
*/
struct NoteName
{
    /** "A4 +0 ct", "C#3 -12 ct"; empty for a frequency that is not finite and above 0. */
    static juce::String text (double frequency);
};
