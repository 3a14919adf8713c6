#pragma once

/**
    How a band's measured level becomes the level the plug-in shows: the band weight of its
    resolution, the conversion to dB and the gain of the level offset. Pure functions, shared by
    the graph and the render tool's level table; any thread.
*/
struct LevelScaling
{
    /** Factor applied to every level before conversion to dB: the square root of the bands per
        octave of a resolution index 0..7 (1 outside that range). A band of 1/b octave catches
        1/b of the energy of broadband noise, so this brings every resolution to one level. */
    static float bandWeight (int resolution) noexcept;

    /** A linear level times the band weight in dB, floored at -100 dB (non-positive: -100). */
    static float levelToDb (float level, float weight) noexcept;

    /** Gain of the level offset: 10^(levelOffset / 20), or 0 at -100 dB and below. */
    static float offsetGain (int levelOffset) noexcept;

    /** The lowest level shown, in dB. */
    static constexpr float floorDb = -100.0f;
};
