#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

/**
    Numbers as text and back, in the C locale's form (an optional sign, digits, a point, an
    exponent) whatever the process locale: the one reader and the one writer of numbers that the
    plug-in saves, shows and prints, and that the render tool writes. Any thread.

    Reading takes the whole text, correctly rounded, so that the shortest text written for a
    value reads back as exactly that value. Anything else, or a value that is not finite in the
    type, gives nothing.
*/
struct NumberText
{
    static std::optional<double> toDouble (std::string_view text) noexcept;
    static std::optional<float> toFloat (std::string_view text) noexcept;

    /** A number with a fixed count of decimals, correctly rounded: "-12.346", "440.0";
        "inf", "-inf" or "nan" for a value that is not finite. */
    static juce::String fixed (double value, int decimals);

    /** The shortest text that reads back as exactly the same number: "5.07003e-05", "0.1". */
    static juce::String shortest (float value);
    static juce::String shortest (double value);

    /** A whole number below 10^15 written out in full ("3600000", not "3.6e+06"); any other
        number in its shortest exact form. */
    static juce::String plain (double value);
};
