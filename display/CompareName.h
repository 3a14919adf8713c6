#pragma once

#include <juce_core/juce_core.h>

/**
    The names instances go by when they compare tracks (a host's track name, a name the user
    gives, a name saved in a state) are trimmed of white space as Unicode defines it, not only of
    ASCII's: the framework's trim() follows the C library's locale, in which an em space, a
    no-break space or an ideographic space is no space, so a name made only of them would count
    as a name while one of spaces is blank. Any thread.
*/
struct CompareName
{
    /** True for the characters with Unicode's White_Space property: tab to carriage return, space,
        U+0085, no-break space, U+1680, the spaces U+2000 to U+200A, the line and paragraph
        separators, the narrow no-break space, U+205F and the ideographic space. */
    static bool isWhiteSpace (juce::juce_wchar c) noexcept;

    /** The name without white space at either end; empty for a blank name. */
    static juce::String trimmed (const juce::String& name);
};
