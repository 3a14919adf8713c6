#pragma once

#include "engine/BandPlan.h"

#include <optional>
#include <string_view>
#include <vector>

/**
    Frequency weighting of the display, as the sound level meter standard defines it: A and C
    from their analogue pole frequencies, each normalised to 0 dB at 1 kHz, and Z (none). Like
    the tilt it is added to everything drawn and never to a measured level. Pure functions; any
    thread.
*/
class FrequencyWeighting
{
public:
    enum class Mode
    {
        z, ///< none: adds exactly 0
        a,
        c
    };

    /** How a mode is written in the state and on the command line, shown in the menu and named
        in the read-out. */
    struct Info
    {
        Mode mode;
        const char* name;     ///< "A"
        const char* menuText; ///< "A"; "Z (none)"
        const char* unit;     ///< "dB(A)"; plain "dB" for Z
    };

    /** The modes in menu order, Z first. */
    static constexpr Info modes[] = {
        { Mode::z, "Z", "Z (none)", "dB" },
        { Mode::a, "A", "A", "dB(A)" },
        { Mode::c, "C", "C", "dB(C)" },
    };

    /** The pole frequencies of the weightings, in Hz. */
    static constexpr double f1 = 20.598997;
    static constexpr double f2 = 107.65265;
    static constexpr double f3 = 737.86223;
    static constexpr double f4 = 12194.217;

    static const Info& info (Mode mode) noexcept;

    /** The mode written exactly as its name ("A", "C" or "Z"); nothing for anything else. */
    static std::optional<Mode> fromName (std::string_view name) noexcept;

    /** The weighting in dB at a frequency: 0 at 1 kHz, and 0 for Z or a frequency that is not
        above 0. */
    static float dbAt (double frequency, Mode mode) noexcept;

    /** The weighting of each band of the plan, numValues of them (0 for values past the plan's
        bands). The vector keeps its capacity. */
    static void forBands (const BandPlan& plan, size_t numValues, Mode mode, std::vector<float>& weightingDb);
};
