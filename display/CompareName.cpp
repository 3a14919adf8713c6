/*
 * Trims Unicode white space from both ends of a name in a single pass over its characters.
 */
#include "display/CompareName.h"

bool CompareName::isWhiteSpace (juce::juce_wchar c) noexcept
{
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a)
           || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

juce::String CompareName::trimmed (const juce::String& name)
{
    auto start = name.getCharPointer();

    while (! start.isEmpty() && isWhiteSpace (*start))
        ++start;

    // The end of the last character that is not white space.
    auto end = start;

    // end follows the last non-space character seen; for an all-space name it stays at start, so
    // the result is empty.
    for (auto p = start; ! p.isEmpty();)
        if (! isWhiteSpace (p.getAndAdvance()))
            end = p;

    return juce::String (start, end);
}
