#pragma once

/**
    Where a compared track masks this one, band by band. Both levels are as drawn on this graph
    (the same level offset, tilt and weighting), in dB:

        masks  <=>  own > floor  and  other > floor  and  other >= own - marginDb

    with floor = the scale's bottom + quietDb, i.e. the level offset - 60 dB. So the other track
    masks where it is louder than this one or less than 3 dB under it, and neither lies in the
    bottom 10 dB of the scale, where both are too quiet to matter. A NaN level (no value there)
    never masks. Pure; any thread.
*/
struct CompareMasking
{
    static constexpr float marginDb = 3.0f;
    static constexpr float quietDb = 10.0f;

    /** The rule above; bottomDb is the level at the scale's bottom (LevelAxis::bottomDb). */
    static bool masks (float ownDb, float otherDb, float bottomDb) noexcept;
};
