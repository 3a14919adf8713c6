#include "plugin/StateBlob.h"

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

std::unique_ptr<juce::XmlElement> StateBlob::read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return {};

    const auto declaredLength = (int) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (declaredLength <= 0)
        return {};

    const int length = std::min (declaredLength, sizeInBytes - 8);
    const char* text = bytes + 8;

    if (length > maxXmlBytes
        || ! juce::CharPointer_UTF8::isValidString (text, length)
        || ! hasSafeStructure (text, length))
        return {};

    return juce::parseXML (juce::String::fromUTF8 (text, length));
}

bool StateBlob::hasSafeStructure (const char* text, int numBytes) noexcept
{
    enum class Tag { none, opening, closing, instruction };

    int depth = 0;
    char quote = 0;
    Tag tag = Tag::none;

    for (int i = 0; i < numBytes && text[i] != 0; ++i)
    {
        const char c = text[i];

        if (tag != Tag::none)
        {
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '>')
            {
                const bool selfClosing = text[i - 1] == '/';

                if (tag == Tag::closing || (tag == Tag::opening && selfClosing))
                    --depth;

                tag = Tag::none;
            }

            continue;
        }

        if (c != '<')
            continue;

        const char next = i + 1 < numBytes ? text[i + 1] : 0;

        if (next == '!')
            return false;

        if (next == '/')
            tag = Tag::closing;
        else if (next == '?')
            tag = Tag::instruction;
        else
            tag = Tag::opening;

        if (tag == Tag::opening && ++depth > maxNestingDepth)
            return false;
    }

    return true;
}
