#pragma once

#include <iterator>

/**
    One analysis resolution: how many bands share an octave, how many bands its filter bank
    holds (the plan's count at 44.1 kHz and above) and the name the plug-in shows for it.
*/
struct Resolution
{
    int bandsPerOctave;
    int bankSize;
    const char* name;
};

/** The eight resolutions in index order (0 = 1/1 octave), the one table that the band plan, the
    filter bank factory and its instantiations, the display's band weights, the settings list, the
    render tool and the LV2 description read. The build parses the rows of this table for the
    LV2 scale point names (cmake/RewriteLv2ScalePoints.cmake): keep one row per line. */
inline constexpr Resolution resolutions[] = {
    { 1, 11, "1/1 octave" },
    { 3, 33, "1/3 octave" },
    { 6, 67, "1/6 octave" },
    { 12, 135, "1/12 octave" },
    { 24, 271, "1/24 octave" },
    { 48, 543, "1/48 octave" },
    { 96, 1085, "1/96 octave" },
    { 192, 2169, "1/192 octave" },
};

inline constexpr int numResolutions = (int) std::size (resolutions);
