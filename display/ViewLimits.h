#pragma once

/**
    The limits of the views, each under one name, with where it holds. The window's menus, the
    saved state's reader and the render tool's options all read them from here. Constants only;
    any thread.
*/
struct ViewLimits
{
    /** The most tracks compared at once: ticked in a window's Compare menu, kept in a saved
        state (later names are ignored) and given to ostrel-render --compare. */
    static constexpr int maxComparedTracks = 8;

    /** The longest name a track is compared by, in characters: the rename window cuts a longer
        one, a saved state skips it. */
    static constexpr int maxTrackNameLength = 256;

    /** A saved state's finite peak hold, in seconds, is held to this span (the menu offers
        1, 3 and 10 s and infinite). */
    static constexpr float minSavedHoldSeconds = 1.0f;
    static constexpr float maxSavedHoldSeconds = 60.0f;

    /** The longest finite peak hold ostrel-render takes, in seconds: a file may be hours long,
        and nothing it renders is saved. */
    static constexpr double maxRenderHoldSeconds = 3600.0;

    /** The steepest tilt a saved state or ostrel-render takes, in dB per octave either way
        (the menu offers -3 to +4.5). */
    static constexpr float maxTiltDbPerOctave = 12.0f;

    /** The loudest level a reference may hold, in dB (the quietest is the display's floor). */
    static constexpr float maxReferenceDb = 200.0f;
};
