#pragma once

#include <iterator>

/** Which bank of band filters the engine runs. */
enum class FilterKind
{
    standard = 0, ///< the plan's band-pass biquads at the input rate, the default
    class1        ///< sixth-order bands meeting IEC 61260-1 class 1, at rates halved octave by octave
};

/** A filter kind and its names. */
struct FilterKindName
{
    FilterKind kind;
    const char* menuText;   ///< as the view menu shows it
    const char* optionName; ///< as the command line takes it
    const char* stateName;  ///< as the saved state holds it; empty for the default, never written
};

/** Every filter kind in the enum's order: the one table that the view menu, the command line and
    the saved state read. */
inline constexpr FilterKindName filterKinds[] = {
    { FilterKind::standard, "Standard (default)", "biquad", "" },
    { FilterKind::class1, "Class 1", "class1", "class1" },
};

inline constexpr int numFilterKinds = (int) std::size (filterKinds);
