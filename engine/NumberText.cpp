#include "engine/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>

namespace
{
template <typename Number>
std::optional<Number> read (std::string_view text) noexcept
{
    if (text.empty())
        return std::nullopt;

    // from_chars takes a leading '-' but no '+'; a '+' is followed by the number itself.
    const bool plus = text[0] == '+';

    if (plus && (text.size() == 1 || text[1] == '-' || text[1] == '+'))
        return std::nullopt;

    const auto* const start = text.data() + (plus ? 1 : 0);
    const auto* const end = text.data() + text.size();
    Number value {};
    const auto [stop, error] = std::from_chars (start, end, value);

    if (error != std::errc() || stop != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

template <typename... Format>
juce::String write (Format... format)
{
    // Room for any shortest form and for fixed forms of every value the program writes; a text
    // that would not fit (a fixed form of a value beyond 10^60 or so) comes out as "nan".
    std::array<char, 64> text {};
    const auto result = std::to_chars (text.data(), text.data() + text.size(), format...);

    if (result.ec != std::errc())
        return "nan";

    return juce::String (text.data(), (size_t) (result.ptr - text.data()));
}
} // namespace

std::optional<double> NumberText::toDouble (std::string_view text) noexcept
{
    return read<double> (text);
}

std::optional<float> NumberText::toFloat (std::string_view text) noexcept
{
    return read<float> (text);
}

juce::String NumberText::fixed (double value, int decimals)
{
    return write (value, std::chars_format::fixed, decimals);
}

juce::String NumberText::shortest (float value)
{
    return write (value);
}

juce::String NumberText::shortest (double value)
{
    return write (value);
}

juce::String NumberText::plain (double value)
{
    if (value == 0.0)
        return "0"; // also for -0

    return value == std::floor (value) && std::abs (value) < 1.0e15 ? fixed (value, 0) : shortest (value);
}
