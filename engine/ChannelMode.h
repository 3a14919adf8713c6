#pragma once

#include <iterator>

/** What the filter bank analyses of a stereo input. Mono input is analysed as it is. */
enum class ChannelMode
{
    sum = 0, ///< L+R: (L + R) / 2, the default
    left,
    right,
    mid,     ///< (L + R) / 2, the same analysis as sum
    side     ///< (L - R) / 2
};

/** A channel mode and its names. */
struct ChannelModeName
{
    ChannelMode mode;
    const char* name;        ///< as the view menu shows it: "L+R", "Left", ...
    const char* shortName;   ///< as the command line takes it: "L+R", "L", ...
    const char* writtenName; ///< in a line of text (the render tool's title): "L", "M (mid)", ...
};

/** Every channel mode in the enum's order with its names: the one table that the view menu, the
    command line, the render tool's texts and the saved state's range read. */
inline constexpr ChannelModeName channelModes[] = {
    { ChannelMode::sum, "L+R", "L+R", "L+R" },       { ChannelMode::left, "Left", "L", "L" },
    { ChannelMode::right, "Right", "R", "R" },       { ChannelMode::mid, "Mid", "M", "M (mid)" },
    { ChannelMode::side, "Side", "S", "S (side)" },
};

inline constexpr int numChannelModes = (int) std::size (channelModes);

static_assert (
    [] {
        for (int i = 0; i < numChannelModes; ++i)
            if ((int) channelModes[i].mode != i)
                return false;

        return true;
    }(),
    "channelModes lists the modes in the enum's order");
