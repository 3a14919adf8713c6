#include "engine/NumberText.h"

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
} // namespace

std::optional<double> NumberText::toDouble (std::string_view text) noexcept
{
    return read<double> (text);
}

std::optional<float> NumberText::toFloat (std::string_view text) noexcept
{
    return read<float> (text);
}
