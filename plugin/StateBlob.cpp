#include "plugin/StateBlob.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

void StateBlob::write (const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    dest.reset();

    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) magic);
        out.writeInt (0);
        xml.writeTo (out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
        out.writeByte (0);
    }

    // n, the length of the text, as a little-endian 32-bit integer at offset 4.
    const auto textLength = (juce::uint32) dest.getSize() - 9;
    auto* lengthBytes = static_cast<juce::uint8*> (dest.getData()) + 4;

    for (int i = 0; i < 4; ++i)
        lengthBytes[i] = (juce::uint8) (textLength >> (8 * i));
}

namespace
{
/** A stretch of the text, from begin up to end. */
struct TextRange
{
    int begin, end;
};

/** Where a name is in the text and how long it is. */
struct NameAt
{
    int start, length;
};

/** A strict reader for the plain XML that saved states hold: one element tree with quoted
    attributes, character data and character references; no declarations, comments, CDATA or
    processing instructions other than a leading XML declaration. */
class PlainXmlChecker
{
public:
    /** When unholdable is given, the position of each numeric reference to a character that text
        cannot hold is added to it; when cuts is given, an element below the root that breaks a
        limit is added to it instead of refusing the text. */
    PlainXmlChecker (const char* textToCheck, int numBytes, std::vector<int>* unholdable = nullptr,
                     std::vector<TextRange>* cutElements = nullptr)
        : text (textToCheck), end (numBytes), unholdableReferences (unholdable), cuts (cutElements)
    {
    }

    bool check()
    {
        skipSpace();

        if (startsWith ("<?xml") && ! skipDeclaration())
            return false;

        skipSpace();

        if (! element (0))
            return false;

        // The text ends at a zero byte, as it does for the parser.
        skipSpace();
        return pos == end || text[pos] == 0;
    }

private:
    const char* text;
    int end;
    std::vector<int>* unholdableReferences;
    std::vector<TextRange>* cuts;
    int pos = 0;

    char peek (int offset = 0) const { return pos + offset < end ? text[pos + offset] : 0; }

    bool startsWith (const char* s) const
    {
        for (int i = 0; s[i] != 0; ++i)
            if (peek (i) != s[i])
                return false;

        return true;
    }

    static bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // No ':' in names: a prefixed attribute such as "base64:value" is one the framework converts
    // on its own terms, so names with prefixes are refused.
    static bool isNameStart (char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
    static bool isNameChar (char c) { return isNameStart (c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

    void skipSpace()
    {
        while (pos < end && isSpace (text[pos]))
            ++pos;
    }

    bool skipDeclaration()
    {
        for (pos += 5; pos + 1 < end; ++pos)
        {
            if (text[pos] == '<' || text[pos] == '>')
                return false;

            if (text[pos] == '?' && text[pos + 1] == '>')
            {
                pos += 2;
                return true;
            }
        }

        return false;
    }

    bool name (int& start, int& length)
    {
        start = pos;

        if (! isNameStart (peek()))
            return false;

        while (pos < end && isNameChar (text[pos]))
            ++pos;

        length = pos - start;
        return true;
    }

    bool sameName (int startA, int lengthA, int startB, int lengthB) const
    {
        return lengthA == lengthB && std::memcmp (text + startA, text + startB, (size_t) lengthA) == 0;
    }

    /** A character reference: one of the five predefined names or a numeric reference. */
    bool reference()
    {
        const int start = pos;
        ++pos; // '&'

        for (const char* entity : { "lt;", "gt;", "amp;", "quot;", "apos;" })
        {
            if (startsWith (entity))
            {
                pos += (int) std::strlen (entity);
                return true;
            }
        }

        if (peek() != '#')
            return false;

        ++pos;
        const bool hex = peek() == 'x';
        pos += hex ? 1 : 0;
        int digits = 0;
        juce::uint32 code = 0;

        while (pos < end && digits <= 8)
        {
            const int value = digitValue (text[pos], hex);

            if (value < 0)
                break;

            code = code * (hex ? 16u : 10u) + (juce::uint32) value;
            ++pos;
            ++digits;
        }

        if (digits == 0 || digits > 8 || peek() != ';')
            return false;

        ++pos;

        // The framework's strings cannot hold these: code 0 would vanish from the text, and the
        // others would become bytes that are not UTF-8.
        const bool holdable = code != 0 && code <= 0x10ffff && ! (code >= 0xd800 && code <= 0xdfff);

        if (! holdable && unholdableReferences != nullptr)
            unholdableReferences->push_back (start);

        return true;
    }

    static int digitValue (char c, bool hex)
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if (hex && c >= 'a' && c <= 'f')
            return c - 'a' + 10;

        if (hex && c >= 'A' && c <= 'F')
            return c - 'A' + 10;

        return -1;
    }

    bool attributeValue()
    {
        const char quote = peek();

        if (quote != '"' && quote != '\'')
            return false;

        ++pos;

        while (pos < end && text[pos] != quote)
        {
            if (text[pos] == '<' || text[pos] == 0)
                return false;

            if (text[pos] == '&')
            {
                if (! reference())
                    return false;
            }
            else
            {
                ++pos;
            }
        }

        if (pos >= end)
            return false;

        ++pos; // closing quote
        return true;
    }

    /** The rest of a start tag after its name: attributes, then ">" or "/>". Each attribute's
        name goes to onAttribute, which may refuse it. */
    template <typename OnAttribute>
    bool startTagRest (bool& empty, OnAttribute&& onAttribute)
    {
        for (;;)
        {
            const bool hadSpace = pos < end && isSpace (text[pos]);
            skipSpace();

            if (startsWith ("/>"))
            {
                pos += 2;
                empty = true;
                return true;
            }

            if (peek() == '>')
            {
                ++pos;
                empty = false;
                return true;
            }

            int attributeStart = 0, attributeLength = 0;

            if (! hadSpace || ! name (attributeStart, attributeLength) || ! onAttribute (attributeStart, attributeLength))
                return false;

            skipSpace();

            if (peek() != '=')
                return false;

            ++pos;
            skipSpace();

            if (! attributeValue())
                return false;
        }
    }

    /** An end tag "</name>" for the element whose name starts at nameStart; pos is at its '<'. */
    bool endTag (int nameStart, int nameLength)
    {
        pos += 2;
        int closeStart = 0, closeLength = 0;

        if (! name (closeStart, closeLength) || ! sameName (closeStart, closeLength, nameStart, nameLength))
            return false;

        skipSpace();

        if (peek() != '>')
            return false;

        ++pos;
        return true;
    }

    bool element (int depth)
    {
        const int start = pos;

        if (peek() != '<')
            return false;

        if (depth >= StateBlob::maxNestingDepth)
            return leaveOut (start, depth);

        ++pos;
        int nameStart = 0, nameLength = 0;

        if (! name (nameStart, nameLength))
            return false;

        // Where and how long each attribute name is, to refuse a name given twice: the framework
        // keeps every copy, and a check of the first would let another one through.
        int attributeStarts[StateBlob::maxAttributesPerElement], attributeLengths[StateBlob::maxAttributesPerElement];
        int numAttributes = 0;
        bool overLimit = false;
        bool empty = false;

        const bool wellFormed = startTagRest (empty, [&] (int attributeStart, int attributeLength) {
            if (numAttributes == StateBlob::maxAttributesPerElement)
            {
                overLimit = true;
                return false;
            }

            for (int i = 0; i < numAttributes; ++i)
                if (sameName (attributeStarts[i], attributeLengths[i], attributeStart, attributeLength))
                    return false;

            attributeStarts[numAttributes] = attributeStart;
            attributeLengths[numAttributes] = attributeLength;
            ++numAttributes;
            return true;
        });

        if (overLimit)
            return leaveOut (start, depth);

        if (! wellFormed)
            return false;

        if (empty)
            return true;

        // Content: character data, references and child elements, up to the matching end tag.
        while (pos < end)
        {
            const char c = text[pos];

            if (c == 0)
                return false;

            if (c == '&')
            {
                if (! reference())
                    return false;

                continue;
            }

            if (c != '<')
            {
                ++pos;
                continue;
            }

            if (peek (1) != '/')
            {
                if (! element (depth + 1))
                    return false;

                continue;
            }

            return endTag (nameStart, nameLength);
        }

        return false;
    }

    /** An element from start that breaks a limit (depth, number of attributes): below the root
        it is checked for well-formedness alone and added to the cuts, the root refuses the text. */
    bool leaveOut (int start, int depth)
    {
        if (depth == 0 || cuts == nullptr)
            return false;

        pos = start;

        if (! skipElement())
            return false;

        // Nothing inside it reaches the parser, its references included (those in the start
        // tag were counted before the limit was found).
        if (unholdableReferences != nullptr)
            unholdableReferences->erase (std::lower_bound (unholdableReferences->begin(), unholdableReferences->end(), start),
                                         unholdableReferences->end());

        cuts->push_back ({ start, pos });
        return true;
    }

    /** An element and everything in it, checked as element() does but without its limits, with
        the open elements on a list rather than on the call stack, so any depth is safe. */
    bool skipElement()
    {
        std::vector<NameAt> open; // the elements not yet closed
        std::vector<NameAt> attributes;

        const auto lessThan = [this] (const NameAt& a, const NameAt& b) {
            const auto order = std::memcmp (text + a.start, text + b.start, (size_t) std::min (a.length, b.length));
            return order != 0 ? order < 0 : a.length < b.length;
        };

        for (;;)
        {
            // pos is at the '<' of a start tag.
            ++pos;
            int nameStart = 0, nameLength = 0;
            bool empty = false;
            attributes.clear();

            if (! name (nameStart, nameLength) || ! startTagRest (empty, [&attributes] (int start, int length) {
                    attributes.push_back ({ start, length });
                    return true;
                }))
                return false;

            // A name given twice, found in sorted order however many attributes there are.
            std::sort (attributes.begin(), attributes.end(), lessThan);

            for (size_t i = 1; i < attributes.size(); ++i)
                if (sameName (attributes[i - 1].start, attributes[i - 1].length, attributes[i].start, attributes[i].length))
                    return false;

            if (empty && open.empty())
                return true;

            if (! empty)
                open.push_back ({ nameStart, nameLength });

            // Content up to the next start tag, closing elements on the way.
            for (;;)
            {
                if (pos >= end || text[pos] == 0)
                    return false;

                if (text[pos] == '&')
                {
                    if (! reference())
                        return false;

                    continue;
                }

                if (text[pos] != '<')
                {
                    ++pos;
                    continue;
                }

                if (peek (1) != '/')
                    break;

                if (! endTag (open.back().start, open.back().length))
                    return false;

                open.pop_back();

                if (open.empty())
                    return true;
            }
        }
    }
};
} // namespace

bool StateBlob::isPlainNumber (const juce::String& text) noexcept
{
    if (text.isEmpty() || text.length() > 64)
        return false;

    auto p = text.getCharPointer();

    auto skipSign = [&p] {
        if (*p == '+' || *p == '-')
            ++p;
    };

    auto skipDigits = [&p] {
        int count = 0;

        for (; *p >= '0' && *p <= '9'; ++p)
            ++count;

        return count;
    };

    skipSign();
    int digits = skipDigits();

    if (*p == '.')
    {
        ++p;
        digits += skipDigits();
    }

    if (digits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        skipSign();
        const int exponentDigits = skipDigits();

        if (exponentDigits == 0 || exponentDigits > 3)
            return false;
    }

    return p.isEmpty();
}

bool StateBlob::isPlainXml (const char* text, int numBytes) noexcept
{
    std::vector<TextRange> cuts;
    return text != nullptr && numBytes > 0 && PlainXmlChecker (text, numBytes, nullptr, &cuts).check();
}

bool StateBlob::isStrictUtf8 (const char* text, int numBytes) noexcept
{
    if (text == nullptr)
        return false;

    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);
    int i = 0;

    while (i < numBytes && bytes[i] != 0)
    {
        const auto lead = bytes[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The lead byte gives the length; the second byte's range is narrowed where the lead
        // alone would allow an overlong form (E0, F0), a surrogate (ED) or more than U+10FFFF (F4).
        int length = 0;
        juce::uint8 low = 0x80, high = 0xbf;

        if (lead >= 0xc2 && lead <= 0xdf)
        {
            length = 2;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : low;
            high = lead == 0xed ? 0x9f : high;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : low;
            high = lead == 0xf4 ? 0x8f : high;
        }
        else
        {
            return false;
        }

        if (numBytes - i < length || bytes[i + 1] < low || bytes[i + 1] > high)
            return false;

        for (int k = 2; k < length; ++k)
            if ((bytes[i + k] & 0xc0) != 0x80)
                return false;

        i += length;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> StateBlob::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    // All n bytes of text must be there: a blob cut short is damaged. Bytes after them are
    // allowed, as some hosts pad what they store.
    const auto length = (int) juce::ByteOrder::littleEndianInt (bytes + 4);
    const char* text = bytes + 8;
    std::vector<int> unholdable;
    std::vector<TextRange> cuts;

    if (length <= 0 || length > sizeInBytes - 8 || length > maxXmlBytes
        || ! isStrictUtf8 (text, length)
        || ! PlainXmlChecker (text, length, &unholdable, &cuts).check())
        return {};

    if (unholdable.empty() && cuts.empty())
        return juce::parseXML (juce::String::fromUTF8 (text, length));

    // The elements that break a limit are left out, and each reference to a character text
    // cannot hold becomes one to U+FFFD: still a character where it was, so a value holding one
    // is not read as the digits around it. Both lists are in text order and never overlap.
    std::vector<TextRange> edits;
    edits.reserve (unholdable.size() + cuts.size());

    for (const auto start : unholdable)
        edits.push_back ({ start, (int) (std::strchr (text + start, ';') - text) + 1 });

    const auto numReferences = (std::ptrdiff_t) edits.size();
    edits.insert (edits.end(), cuts.begin(), cuts.end());
    std::inplace_merge (edits.begin(), edits.begin() + numReferences, edits.end(),
                        [] (const TextRange& a, const TextRange& b) { return a.begin < b.begin; });

    std::string held;
    held.reserve ((size_t) length + 8 * unholdable.size());
    int copied = 0;

    for (const auto& edit : edits)
    {
        held.append (text + copied, (size_t) (edit.begin - copied));

        if (text[edit.begin] == '&')
            held += "&#xFFFD;";

        copied = edit.end;
    }

    held.append (text + copied, (size_t) (length - copied));
    return juce::parseXML (juce::String::fromUTF8 (held.data(), (int) held.size()));
}
