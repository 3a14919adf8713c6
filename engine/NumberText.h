#pragma once

#include <optional>
#include <string_view>

/**
    Reads a number written as text: the whole text, in the C locale's form (an optional sign,
    digits, a point, an exponent), correctly rounded, so that the shortest text written for a
    value reads back as exactly that value. Anything else, or a value that is not finite in the
    type, gives nothing. Independent of the process locale; any thread.
*/
struct NumberText
{
    static std::optional<double> toDouble (std::string_view text) noexcept;
    static std::optional<float> toFloat (std::string_view text) noexcept;
};
