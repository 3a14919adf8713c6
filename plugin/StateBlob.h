#pragma once

#include <juce_core/juce_core.h>

/**
    The processor's saved-state blob:
        offset 0      magic 0x21324356, 32-bit little-endian
        offset 4      n = blob size - 9, 32-bit little-endian
        offset 8      n bytes of UTF-8 XML, one line, no XML declaration
        offset 8 + n  a zero byte

    Blobs come from host project files and may be damaged or hostile, so reading is bounded:
    it never reads outside the given bytes, and before any XML parsing it refuses a blob cut
    short of its n bytes, text longer than maxXmlBytes, text that is not strict UTF-8 (see
    isStrictUtf8) and text that is not one plain element tree (see isPlainXml). With strict
    UTF-8 every byte below 0x80 is the character the parser decodes there, so the structure the
    checker counts is the structure the parser builds.

    The limits on one element (its nesting depth, its number of attributes) guard the parser;
    they leave room for elements to grow in later versions. An element inside the root that
    breaks one is still checked for well-formedness, but left out with everything in it before
    the text is parsed, so the rest of the state is read: a view element a later version wrote
    with more attributes does not take the parameters with it. Text that is not well-formed
    (an attribute name given twice included) is refused whole.
*/
struct StateBlob
{
    static constexpr juce::uint32 magic = 0x21324356;
    static constexpr int maxXmlBytes = 1 << 20;
    static constexpr int maxNestingDepth = 32;
    static constexpr int maxAttributesPerElement = 64;

    /** Replaces dest's contents with the blob for xml. */
    static void write (const juce::XmlElement& xml, juce::MemoryBlock& dest);

    /** Parses a blob; null when it is not one or its text is refused. Bytes after the n bytes
        of text (a host's padding) are ignored; fewer than n are refused. An element below the
        root that breaks a limit is left out (see isPlainXml). A numeric character
        reference to a character that text cannot hold (code 0, a surrogate, above U+10FFFF) is
        read as U+FFFD, so it stays visible in the value it was part of. Any thread. */
    static std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);

    /** True when the bytes, up to numBytes or the first zero byte, are UTF-8 as RFC 3629 defines
        it: no C0, C1 or F5 to FF lead bytes, no overlong three- or four-byte forms, no
        surrogates, nothing above U+10FFFF and no sequence cut short. Any thread. */
    static bool isStrictUtf8 (const char* text, int numBytes) noexcept;

    /** True when the text is a plain decimal number as saved states hold it: an optional sign,
        digits with an optional decimal point, and an optional exponent of at most three digits;
        64 characters at most. Anything else is not handed to a number parser. */
    static bool isPlainNumber (const juce::String& text) noexcept;

    /** True when the text is one well-formed element tree of plain XML: matching start and end
        tags nested no deeper than maxNestingDepth, quoted attributes, character data and
        character references, optionally after an XML declaration. Document types, comments,
        CDATA sections, other processing instructions and custom entities are refused, as are
        names with a prefix ("base64:value") and an attribute name given twice in one element.
        An element nested deeper than maxNestingDepth or with more than maxAttributesPerElement
        attributes refuses the text when it is the root; below the root it is only left out by
        read().
        Linear in the text; reads at most numBytes bytes and stops at a zero byte. */
    static bool isPlainXml (const char* text, int numBytes) noexcept;
};
