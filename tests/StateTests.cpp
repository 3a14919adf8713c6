/*
 * Tests how OstrelAudioProcessor saves and restores its state. The blob the tests build and expect
 * has four parts: a four-byte magic, a four-byte text length n, n bytes of XML text, then one zero
 * byte, so a blob is n + 9 bytes. Helpers assemble such blobs from text or raw bytes, so any part
 * can be corrupted. One table-driven test then restores each blob into an instance whose
 * parameters, views and reference were moved off their defaults, and compares all of them and the
 * engine with what the case expects. Other tests check the StateBlob gatekeepers directly and
 * check the form of the next save after any accepted restore. They also check that unknown
 * elements survive a round trip unless the size limit forbids it, and that restored views reach
 * the engine and change listeners.
 */
#include "plugin/OstrelAudioProcessor.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"
#include "plugin/ViewStateXml.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
float valueOf (OstrelAudioProcessor& p, const char* id)
{
    // getRawParameterValue gives the parameter's value in its own range, not the normalised 0 to 1
    // form, so expectations can be written as 50 or -12.5 directly.
    return p.parameters.getRawParameterValue (id)->load();
}

/** A blob around text given as bytes, which need not be UTF-8. */
juce::MemoryBlock blobFromBytes (const std::string& text, juce::uint32 magic = StateBlob::magic)
{
    // Lays the blob out in the expected order: magic, byte count of the text, the text, then one
    // zero byte. The total is text.size() + 9, and the count excludes the zero: 17 bytes of text
    // give a blob of 4 + 4 + 17 + 1 = 26 bytes.
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    // OutputStream::writeInt writes little-endian, which is how the tests read the header back
    // with ByteOrder::littleEndianInt.
    out.writeInt ((int) magic);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    // Trims the external block to exactly the bytes written before it is returned, since the
    // stream's own destructor runs only after the return value has been made.
    out.flush();
    return blob;
}

juce::MemoryBlock blobFromText (const juce::String& xmlText, juce::uint32 magic = StateBlob::magic)
{
    // Converts to UTF-8 bytes through toStdString; blobFromBytes is the one to use for byte
    // sequences a juce::String would not hold as given.
    return blobFromBytes (xmlText.toStdString(), magic);
}

/** An ASCII character spelt in numBytes (2 to 4) bytes, the overlong way strict UTF-8 forbids. */
std::string overlong (char c, int numBytes)
{
    // Splits the 7-bit character into a continuation byte with its low six bits and the rest. For
    // '<' (0x3c), low is 0xbc and high is 0, so the results are c0 bc, e0 80 bc or f0 80 80 bc,
    // the same sequences the UTF-8 table lists as overlong.
    const auto low = (char) (0x80 | (c & 0x3f)), high = (char) (c >> 6);

    // Any numBytes other than 2 or 3 falls to the four-byte form.
    switch (numBytes)
    {
        case 2: return { (char) (0xc0 | high), low };
        case 3: return { (char) 0xe0, (char) (0x80 | high), low };
        default: return { (char) 0xf0, (char) 0x80, (char) (0x80 | high), low };
    }
}

void restore (OstrelAudioProcessor& p, const juce::MemoryBlock& blob)
{
    // Hands the blob over the way a host would, as a raw pointer and a size in bytes.
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

void setValue (OstrelAudioProcessor& p, const char* id, float realValue)
{
    // The real value is converted to the parameter's normalised form, then set through the
    // host-notifying path, as an automation change would be.
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

struct ParameterValues
{
    // The five parameter values in creation order, each in its own range.
    float time, res, level, showSettings, showLogo;
};

ParameterValues valuesOf (OstrelAudioProcessor& p)
{
    // The ids as the processor's parameters use them, all lower case.
    return { valueOf (p, "time"), valueOf (p, "res"), valueOf (p, "level"), valueOf (p, "showsettings"), valueOf (p, "showlogo") };
}

void expectValues (OstrelAudioProcessor& p, ParameterValues expected)
{
    // Each value gets its own float check, so one wrong value does not hide the others.
    const auto actual = valuesOf (p);
    EXPECT_FLOAT_EQ (actual.time, expected.time);
    EXPECT_FLOAT_EQ (actual.res, expected.res);
    EXPECT_FLOAT_EQ (actual.level, expected.level);
    EXPECT_FLOAT_EQ (actual.showSettings, expected.showSettings);
    EXPECT_FLOAT_EQ (actual.showLogo, expected.showLogo);
}
} // namespace

// Checks the exact bytes a fresh instance saves: header, one-line XML without declaration, and
// five PARAM children in creation order holding the defaults.
TEST (StateBlob, FreshInstanceWritesFiveParamsInOrderWithDefaults)
{
    OstrelAudioProcessor p;
    juce::MemoryBlock blob;
    p.getStateInformation (blob);

    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // At least the 8 header bytes, the zero and one byte of text, so the reads below stay inside
    // the block.
    ASSERT_GT (blob.getSize(), 9u);
    // The first four bytes, read little-endian, must be the fixed magic.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length field counts only the text: the blob size minus the 8 header bytes and the
    // trailing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // Decodes exactly the counted bytes from offset 8, leaving the terminating zero out.
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8), blob.getSize() - 9);
    EXPECT_FALSE (text.startsWith ("<?xml")) << "no XML declaration";
    EXPECT_FALSE (text.containsAnyOf ("\r\n")) << "one line";
    EXPECT_TRUE (text.startsWith ("<OstrelSettings>")) << text;

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    const char* ids[] = { "time", "res", "level", "showsettings", "showlogo" };
    // The defaults in the order of ids: time 50, res 1, level 0, and both show switches at 1.
    const double values[] = { 50, 1, 0, 1, 1 };
    ASSERT_EQ (xml->getNumChildElements(), 5);

    for (int i = 0; i < 5; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        // Attribute order is part of the format: id must be first and value second, not just
        // present.
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        EXPECT_EQ (child->getStringAttribute ("id"), ids[i]);
        EXPECT_DOUBLE_EQ (child->getDoubleAttribute ("value"), values[i]);
    }
}

TEST (StateBlob, SavedValuesRoundTripIntoASecondInstance)
{
    OstrelAudioProcessor a;
    // Every value differs from its default, so a restore that fell back to defaults would fail the
    // final check.
    setValue (a, "time", 230.0f);
    setValue (a, "res", 6.0f);
    setValue (a, "level", -12.5f);
    setValue (a, "showsettings", 0.0f);
    setValue (a, "showlogo", 0.0f);

    juce::MemoryBlock blob;
    a.getStateInformation (blob);
    // The length field still counts the text exactly when the values are not the defaults.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt ((const char*) blob.getData() + 4), (juce::uint32) blob.getSize() - 9);

    OstrelAudioProcessor b;
    // A second instance makes sure the values come from the blob and not from state left in the
    // first.
    restore (b, blob);
    expectValues (b, { 230.0f, 6.0f, -12.5f, 0.0f, 0.0f });
}

// Each case restores one blob into an instance whose parameters were first moved away from the
// defaults, and states the values the parameters must hold afterwards.
struct RestoreCase
{
    // Also the source of the gtest parameter name, after the filter at the instantiation.
    const char* name;
    // Called when the case runs, so the cases that overwrite header bytes edit a freshly built
    // block each time.
    std::function<juce::MemoryBlock()> makeBlob;
    // For a refused blob these are the moved values; for an accepted one, any parameter the blob
    // omits is back at its default.
    ParameterValues expected;
    ViewSettings view {}; ///< the views expected afterwards (a blob without them: the defaults)
    // The reference curve expected afterwards; left empty when the blob has none or its reference
    // is dropped.
    SpectrumCurve reference {};
};

// Set before each restore; every value differs from its default, so a refused blob, which must
// change nothing, is told apart from an accepted one.
static const ParameterValues moved { 120.0f, 5.0f, -7.0f, 0.0f, 0.0f };
static const ViewSettings movedView { 3.0f, 1.5f, ChannelMode::left, true };
// A two-point reference set before each restore; a refused blob leaves it, and an accepted one
// without a valid reference clears it.
static const SpectrumCurve movedReference { 2, { 100.0, 200.0 }, { -20.0f, -30.5f } };

// A state with "res" at 3 and the given view element.
static juce::MemoryBlock withViews (const juce::String& views)
{
    // Only res is given, so the other four parameters go back to their defaults (resThree) while
    // the view element alone decides the views.
    return blobFromText (R"(<OstrelSettings><PARAM id="res" value="3"/>)" + views + "</OstrelSettings>");
}

// The defaults for all but res, which withViews sets to 3.
static const ParameterValues resThree { 50.0f, 3.0f, 0.0f, 1.0f, 1.0f };

// What the cases of a dropped reference keep: channel="1".
static const ViewSettings leftChannel { 0.0f, 0.0f, ChannelMode::left, false };

// A reference element's attributes with count values: frequencies from 20 Hz up in steps of
// 1.5, levels from -10 dB down in steps of 1/32.
static juce::String referenceAttributes (int count, int resolution = 7)
{
    // With count 3 this writes reffreqs "20.0 21.5 23.0" and reflevels "-10.00000 -10.03125
    // -10.06250". One decimal place holds each frequency step of 1.5 exactly, and five places hold
    // each level step of 1/32 exactly, so referenceOf can be compared with ==.
    juce::StringArray frequencies, levels;

    for (int i = 0; i < count; ++i)
    {
        frequencies.add (juce::String (20.0 + 1.5 * i, 1));
        levels.add (juce::String (-10.0 - 0.03125 * i, 5));
    }

    return " refres=\"" + juce::String (resolution) + "\" reffreqs=\"" + frequencies.joinIntoString (" ") + "\" reflevels=\""
           + levels.joinIntoString (" ") + "\"";
}

// Builds the curve the attributes of referenceAttributes should restore to, using the same steps,
// so the restored values compare equal.
static SpectrumCurve referenceOf (int count, int resolution = 7)
{
    SpectrumCurve reference;
    reference.resolution = resolution;

    for (int i = 0; i < count; ++i)
    {
        reference.frequencies.push_back (20.0 + 1.5 * i);
        // Each level step of 0.03125 is exact in float, so the level computed here in float
        // matches the value read back from its five-decimal text.
        reference.levelsDb.push_back (-10.0f - 0.03125f * (float) i);
    }

    return reference;
}

// Each entry has a name, a blob maker, the expected parameters and, where given, the expected
// views and reference. Entries ending in moved, movedView, movedReference expect the blob to be
// refused whole, with nothing changed.
static const std::vector<RestoreCase> restoreCases = {
    { "lower-case root restores",
      [] { return blobFromText (R"(<ostrelsettings><PARAM id="time" value="300"/><PARAM id="res" value="3"/><PARAM id="level" value="4"/><PARAM id="showsettings" value="1"/><PARAM id="showlogo" value="1"/></ostrelsettings>)"); },
      { 300.0f, 3.0f, 4.0f, 1.0f, 1.0f } },
    { "only level resets the other four",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="level" value="-2.7"/></OstrelSettings>)"); },
      { 50.0f, 1.0f, -2.7f, 1.0f, 1.0f } },
    { "values are limited and stepped",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="1000"/><PARAM id="res" value="2.6"/><PARAM id="level" value="-99"/><PARAM id="showsettings" value="7"/><PARAM id="showlogo" value="0.2"/></OstrelSettings>)"); },
      { 500.0f, 3.0f, -30.0f, 1.0f, 0.0f } },
    { "unknown children are ignored",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="colour" value="9"/><EXTRA/><PARAM id="time" value="20"/></OstrelSettings>)"); },
      { 20.0f, 1.0f, 0.0f, 1.0f, 1.0f } },
    { "non-numeric or non-finite values fall back to the default",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="nan"/><PARAM id="res" value="inf"/><PARAM id="level" value="abc"/></OstrelSettings>)"); },
      { 50.0f, 1.0f, 0.0f, 1.0f, 1.0f } },
    { "values that are not plain numbers fall back to the default",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="53.e6666666666666666666666666666666660"/><PARAM id="res" value="0x5"/><PARAM id="level" value="-4.5"/><PARAM id="showsettings" value=" 0"/></OstrelSettings>)"); },
      { 50.0f, 1.0f, -4.5f, 1.0f, 1.0f } },
    { "character references are read before the number check",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="res" value="&#110;an"/><PARAM id="level" value="&#45;3"/></OstrelSettings>)"); },
      { 50.0f, 1.0f, -3.0f, 1.0f, 1.0f } },
    { "the last entry of a parameter counts",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="res" value="3"/><PARAM id="res" value="6"/><PARAM id="time" value="80"/><PARAM id="time" value="nan"/></OstrelSettings>)"); },
      { 50.0f, 6.0f, 0.0f, 1.0f, 1.0f } },
    { "an entry without a value gives the default",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="res"/><PARAM id="level" valeu="5"/></OstrelSettings>)"); },
      { 50.0f, 1.0f, 0.0f, 1.0f, 1.0f } },
    { "numbers beyond the float range are limited",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="1e300"/><PARAM id="level" value="-1e300"/></OstrelSettings>)"); },
      { 500.0f, 1.0f, -30.0f, 1.0f, 1.0f } },
    { "n larger than the data changes nothing",
      [] {
          // A well-formed state whose length field is overwritten next.
          auto blob = blobFromText (R"(<OstrelSettings><PARAM id="time" value="70"/></OstrelSettings>)");
          // Points at the four length bytes after the magic. Writing ff ff ff 0f makes n =
          // 0x0fffffff read little-endian, far more than the block holds, so the restore must
          // refuse rather than read past its end.
          auto* n = static_cast<juce::uint8*> (blob.getData()) + 4;
          // clang-format off
          n[0] = 0xff; n[1] = 0xff; n[2] = 0xff; n[3] = 0x0f;
          // clang-format on
          return blob;
      },
      moved, movedView, movedReference },
    { "bytes after the terminating zero are allowed",
      [] {
          auto blob = blobFromText (R"(<OstrelSettings><PARAM id="time" value="70"/></OstrelSettings>)");
          // Six bytes are added after the terminating zero but n is unchanged, so the text read is
          // still exactly n bytes and what trails it is not looked at.
          blob.append ("\0\0\0pad", 6);
          return blob;
      },
      { 70.0f, 1.0f, 0.0f, 1.0f, 1.0f } },
    { "an element other than PARAM sets no parameter",
      [] { return blobFromText (R"(<OstrelSettings><FOO id="time" value="300"/><param id="res" value="6"/><PARAM id="level" value="4"/></OstrelSettings>)"); },
      { 50.0f, 1.0f, 4.0f, 1.0f, 1.0f } },
    { "a reference to a character text cannot hold leaves a value that is not a number",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="1&#0;00"/><PARAM id="res" value="&#x0;3"/><PARAM id="level" value="-&#xD800;3"/><PARAM id="showsettings" value="0&#1114112;"/><PARAM id="showlogo" value="0"/></OstrelSettings>)"); },
      { 50.0f, 1.0f, 0.0f, 1.0f, 0.0f } },
    { "an element spelt with two-byte overlong forms changes nothing",
      [] { return blobFromBytes ("<OstrelSettings>" + overlong ('<', 2) + R"(PARAM id="time" value="70"/)" + overlong ('>', 2) + "</OstrelSettings>"); },
      moved, movedView, movedReference },
    { "an element spelt with three-byte overlong forms changes nothing",
      [] { return blobFromBytes ("<OstrelSettings>" + overlong ('<', 3) + R"(PARAM id="time" value="70"/)" + overlong ('>', 3) + "</OstrelSettings>"); },
      moved, movedView, movedReference },
    { "an element spelt with four-byte overlong forms changes nothing",
      [] { return blobFromBytes ("<OstrelSettings>" + overlong ('<', 4) + R"(PARAM id="time" value="70"/)" + overlong ('>', 4) + "</OstrelSettings>"); },
      moved, movedView, movedReference },
    { "a document type and entity spelt with overlong forms change nothing",
      [] {
          // The parser would end the declaration at the overlong "?>", read the document type up
          // to the plain ">" and expand the overlong "&t;" from it.
          const auto lt = overlong ('<', 2), gt = overlong ('>', 2);
          // Each overlong pair makes the text invalid UTF-8, so the case expects the whole blob to
          // be refused. The entity is then never expanded into time's value.
          return blobFromBytes ("<?xml version=\"1.0\"" + overlong ('?', 2) + gt + lt + "!DOCTYPE a [" + lt + "!ENTITY t \"321\"" + gt
                                + "] ?><OstrelSettings><PARAM id=\"time\" value=\"" + overlong ('&', 2) + "t;\"/></OstrelSettings>");
      },
      moved, movedView, movedReference },
    { "a hundred thousand overlong element starts change nothing",
      [] {
          // Each round adds five bytes, so about 500,000 bytes in all, each starting an overlong
          // pair; the expected result is the same refusal as with one.
          std::string text = "<OstrelSettings>";

          // One hundred thousand rounds, each an overlong '<', the letter a, then an overlong '>'.
          for (int i = 0; i < 100000; ++i)
              text += overlong ('<', 2) + "a" + overlong ('>', 2);

          return blobFromBytes (text + "</OstrelSettings>");
      },
      moved, movedView, movedReference },
    { "a surrogate changes nothing",
      [] { return blobFromBytes (R"(<OstrelSettings><PARAM id="time" value="70"/>)"
                                 "\xed\xa0\x80</OstrelSettings>"); },
      moved, movedView, movedReference },
    { "empty blob changes nothing", [] { return juce::MemoryBlock(); }, moved, movedView, movedReference },
    { "eight bytes change nothing", [] { return juce::MemoryBlock (8, true); }, moved, movedView, movedReference },
    { "wrong magic changes nothing",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="70"/></OstrelSettings>)", 0x12345678); },
      moved, movedView, movedReference },
    { "n of zero changes nothing",
      [] {
          auto blob = blobFromText ("<OstrelSettings/>");
          // Zeroes the four length bytes: n = 0 means no text, and the case expects refusal rather
          // than an empty state.
          std::memset (static_cast<char*> (blob.getData()) + 4, 0, 4);
          return blob;
      },
      moved, movedView, movedReference },
    { "negative n changes nothing",
      [] {
          auto blob = blobFromText ("<OstrelSettings/>");
          // Sets all four length bytes to 0xff: as an unsigned count that is 0xffffffff, as a
          // signed 32-bit count it is -1.
          std::memset (static_cast<char*> (blob.getData()) + 4, 0xff, 4);
          return blob;
      },
      moved, movedView, movedReference },
    { "another root name changes nothing", [] { return blobFromText (R"(<Other><PARAM id="time" value="70"/></Other>)"); }, moved, movedView, movedReference },
    { "malformed XML changes nothing", [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="70")"); }, moved, movedView, movedReference },
    { "invalid UTF-8 changes nothing",
      [] { return blobFromText (juce::String::fromUTF8 ("<OstrelSettings><PARAM id=\"time\" value=\"70\"/></OstrelSettings>") + "\xff\xfe"); },
      moved, movedView, movedReference },
    { "a document type changes nothing",
      [] { return blobFromText (R"(<!DOCTYPE a [<!ENTITY x "y">]><OstrelSettings><PARAM id="time" value="70"/></OstrelSettings>)"); },
      moved, movedView, movedReference },
    { "a repeated value attribute changes nothing",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="70"/><PARAM id="res" value="x" value="nan"/></OstrelSettings>)"); },
      moved, movedView, movedReference },
    { "a repeated value after a valid one changes nothing",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="res" value="3" value="inf"/></OstrelSettings>)"); },
      moved, movedView, movedReference },
    { "a repeated value with an over-long exponent changes nothing",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" value="1" value="53.e6666666666666666666666666666666660"/></OstrelSettings>)"); },
      moved, movedView, movedReference },
    { "a repeated id changes nothing",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="time" id="res" value="3"/></OstrelSettings>)"); },
      moved, movedView, movedReference },
    { "a prefixed value attribute changes nothing",
      [] { return blobFromText (R"(<OstrelSettings><PARAM id="res" base64:value="AAAA"/><PARAM id="time" value="70"/></OstrelSettings>)"); },
      moved, movedView, movedReference },
    { "a prefixed element changes nothing",
      [] { return blobFromText (R"(<OstrelSettings><x:PARAM id="time" value="70"/></OstrelSettings>)"); },
      moved, movedView, movedReference },
    { "deep nesting changes nothing",
      [] { return blobFromText ("<OstrelSettings>" + juce::String::repeatedString ("<a>", 100000)); },
      moved, movedView, movedReference },
    { "a view element restores every view",
      [] { return withViews (R"(<VIEW hold="3" tilt="-3" channel="4" notes="1" refres="1" reffreqs="31.5 63 125.25" reflevels="-40 -35.5 -100"/>)"); },
      resThree,
      { 3.0f, -3.0f, ChannelMode::side, true },
      { 1, { 31.5, 63.0, 125.25 }, { -40.0f, -35.5f, -100.0f } } },
    { "views are held to their limits",
      [] { return withViews (R"(<VIEW hold="1000" tilt="-40" channel="2"/>)"); },
      resThree,
      { 60.0f, -12.0f, ChannelMode::right, false } },
    { "a hold of -1 lasts until reset",
      [] { return withViews (R"(<VIEW hold="-1" tilt="1e300"/>)"); },
      resThree,
      { ViewSettings::holdForever, 12.0f, ChannelMode::sum, false } },
    { "a hold below a second is a second",
      [] { return withViews (R"(<VIEW hold="0.25" channel="3"/>)"); },
      resThree,
      { 1.0f, 0.0f, ChannelMode::mid, false } },
    { "views that are not plain numbers or not allowed give the defaults",
      [] { return withViews (R"(<VIEW hold="inf" tilt="nan" channel="5" notes="2"/>)"); },
      resThree },
    { "a weighting restores by its name",
      [] { return withViews (R"(<VIEW weighting="C" tilt="3"/>)"); },
      resThree,
      { 0.0f, 3.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::c } },
    { "a weighting named Z is none",
      [] { return withViews (R"(<VIEW weighting="Z" channel="1"/>)"); },
      resThree, leftChannel },
    { "a weighting in lower case gives none",
      [] { return withViews (R"(<VIEW weighting="a" channel="1"/>)"); },
      resThree, leftChannel },
    { "a weighting that is no mode gives none",
      [] { return withViews (R"(<VIEW weighting="B" channel="1"/>)"); },
      resThree, leftChannel },
    { "a weighting with a space gives none",
      [] { return withViews (R"(<VIEW weighting=" A" channel="1"/>)"); },
      resThree, leftChannel },
    { "a range restores by its number",
      [] { return withViews (R"(<VIEW range="120" tilt="3"/>)"); },
      resThree,
      { 0.0f, 3.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, 120 } },
    { "a range of 70 is the default",
      [] { return withViews (R"(<VIEW range="70" channel="1"/>)"); },
      resThree, leftChannel },
    { "a range that is no choice gives the default",
      [] { return withViews (R"(<VIEW range="60" channel="1"/>)"); },
      resThree, leftChannel },
    { "a range written as a fraction gives the default",
      [] { return withViews (R"(<VIEW range="50.0" channel="1"/>)"); },
      resThree, leftChannel },
    { "a range with a space gives the default",
      [] { return withViews (R"(<VIEW range=" 30" channel="1"/>)"); },
      resThree, leftChannel },
    { "a range with a unit gives the default",
      [] { return withViews (R"(<VIEW range="30dB" channel="1"/>)"); },
      resThree, leftChannel },
    { "the spectrogram restores its mode, history and split",
      [] { return withViews (R"(<VIEW spectrogram="below" spectrosecs="30" split="0.25"/>)"); },
      resThree,
      { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::belowBars, 30.0f, 0.25f } },
    { "a full-window spectrogram restores alone",
      [] { return withViews (R"(<VIEW spectrogram="full" channel="1"/>)"); },
      resThree,
      { 0.0f, 0.0f, ChannelMode::left, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::fullWindow } },
    { "spectrogram values that are not allowed give the defaults",
      [] { return withViews (R"(<VIEW spectrogram="Below" spectrosecs="61" split="1" channel="1"/>)"); },
      resThree, leftChannel },
    { "a mode named off, a fractional history or a split of 0 give the defaults",
      [] { return withViews (R"(<VIEW spectrogram="off" spectrosecs="2.5" split="0" channel="1"/>)"); },
      resThree, leftChannel },
    { "a mode with a space, no history or a split that is no plain number give the defaults",
      [] { return withViews (R"(<VIEW spectrogram=" full" spectrosecs="0" split="nan" channel="1"/>)"); },
      resThree, leftChannel },
    { "fractional or negative choices give the defaults",
      [] { return withViews (R"(<VIEW hold="-2" tilt="0x3" channel="1.5" notes="-1"/>)"); },
      resThree },
    { "the last view element counts",
      [] { return withViews (R"(<VIEW channel="1" notes="1"/><VIEW channel="3"/>)"); },
      resThree,
      { 0.0f, 0.0f, ChannelMode::mid, false } },
    { "a reference of the largest size is kept",
      [] { return withViews ("<VIEW" + referenceAttributes (SpectrumCurve::maxValues) + "/>"); },
      resThree,
      {},
      referenceOf (SpectrumCurve::maxValues) },
    { "a reference over the largest size is dropped",
      [] { return withViews ("<VIEW channel=\"1\"" + referenceAttributes (SpectrumCurve::maxValues + 1) + "/>"); },
      resThree, leftChannel },
    { "a reference with frequencies not ascending is dropped, the rest kept",
      [] { return withViews (R"(<VIEW channel="1" refres="1" reffreqs="31.5 63 63" reflevels="-40 -35 -30"/>)"); },
      resThree, leftChannel },
    { "a reference with a frequency of zero is dropped",
      [] { return withViews (R"(<VIEW channel="1" refres="1" reffreqs="0 63" reflevels="-40 -35"/>)"); },
      resThree, leftChannel },
    { "a reference with more levels than frequencies is dropped",
      [] { return withViews (R"(<VIEW channel="1" refres="1" reffreqs="31.5 63" reflevels="-40 -35 -30"/>)"); },
      resThree, leftChannel },
    { "a reference with a level that is not a plain number is dropped",
      [] { return withViews (R"(<VIEW channel="1" refres="1" reffreqs="31.5 63" reflevels="-40 nan"/>)"); },
      resThree, leftChannel },
    { "a reference with two spaces between numbers is dropped",
      [] { return withViews (R"(<VIEW channel="1" refres="1" reffreqs="31.5  63" reflevels="-40 -35"/>)"); },
      resThree, leftChannel },
    { "a reference with a level beyond its limits is dropped",
      [] { return withViews (R"(<VIEW channel="1" refres="1" reffreqs="31.5 63" reflevels="-40 1e30"/>)"); },
      resThree, leftChannel },
    { "a reference with a level below the floor is dropped",
      [] { return withViews (R"(<VIEW channel="1" refres="1" reffreqs="31.5 63" reflevels="-40 -100.5"/>)"); },
      resThree, leftChannel },
    { "a reference with a resolution out of the table is dropped",
      [] { return withViews (R"(<VIEW channel="1" refres="8" reffreqs="31.5 63" reflevels="-40 -35"/>)"); },
      resThree, leftChannel },
    { "a reference without levels is dropped",
      [] { return withViews (R"(<VIEW channel="1" refres="1" reffreqs="31.5 63"/>)"); },
      resThree, leftChannel },
    { "a zoom restores its region in hertz",
      [] { return withViews (R"(<VIEW zoomLow="311.12698050854433" zoomHigh="1000"/>)"); },
      resThree,
      { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, { 311.12698050854433, 1000.0 } } },
    { "a zoom of exactly an octave is kept",
      [] { return withViews (R"(<VIEW zoomLow="5" zoomHigh="10"/>)"); },
      resThree,
      { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, { 5.0, 10.0 } } },
    { "a zoom narrower than an octave is ignored",
      [] { return withViews (R"(<VIEW channel="1" zoomLow="100" zoomHigh="199"/>)"); },
      resThree, leftChannel },
    { "a zoom with edges out of order is ignored",
      [] { return withViews (R"(<VIEW channel="1" zoomLow="1000" zoomHigh="100"/>)"); },
      resThree, leftChannel },
    { "a zoom with one edge only is ignored",
      [] { return withViews (R"(<VIEW channel="1" zoomLow="100"/>)"); },
      resThree, leftChannel },
    { "a zoom from zero or below is ignored",
      [] { return withViews (R"(<VIEW channel="1" zoomLow="0" zoomHigh="100"/>)"); },
      resThree, leftChannel },
    { "a zoom edge that is not a plain finite number is ignored",
      [] { return withViews (R"(<VIEW channel="1" zoomLow="100" zoomHigh="inf"/>)"); },
      resThree, leftChannel },
    { "a zoom edge written as hex is ignored",
      [] { return withViews (R"(<VIEW channel="1" zoomLow="0x10" zoomHigh="1000"/>)"); },
      resThree, leftChannel },
    { "compared tracks restore by name in order with the masking lanes",
      [] { return withViews (R"(<VIEW comparemask="1"><COMPARE name="Bass"/><COMPARE name="Ostrel 2"/></VIEW>)"); },
      resThree, { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, { "Bass", "Ostrel 2" }, true } },
    { "compared names that are empty padded repeated or unnamed are skipped",
      [] { return withViews (R"(<VIEW><COMPARE name=""/><COMPARE name=" Bass"/><COMPARE name="Kick"/><COMPARE name="Kick"/><COMPARE/><COMPARE name="Snare"/></VIEW>)"); },
      resThree, { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, { "Kick", "Snare" }, false } },
    { "names of em, no-break or ideographic spaces, or padded with them, are skipped",
      [] {
          return withViews (juce::String::fromUTF8 ("<VIEW name=\"\xe3\x80\x80\"><COMPARE name=\"\xe2\x80\x83\"/><COMPARE name=\"\xc2\xa0\xc2\xa0\"/>"
                                                    "<COMPARE name=\"Kick\xc2\xa0\"/><COMPARE name=\"Snare\"/></VIEW>"));
      },
      resThree, { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, { "Snare" }, false } },
    { "compared names past eight and an overlong name are ignored",
      [] {
          juce::String children = "<COMPARE name=\"" + juce::String::repeatedString ("x", ViewLimits::maxTrackNameLength + 1) + "\"/>";

          for (int i = 1; i <= 9; ++i)
              children << "<COMPARE name=\"T" << i << "\"/>";

          return withViews ("<VIEW>" + children + "</VIEW>");
      },
      resThree, { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, { "T1", "T2", "T3", "T4", "T5", "T6", "T7", "T8" }, false } },
    { "a padded own name in the last view element is ignored",
      [] { return withViews (R"(<VIEW name="Lead"><COMPARE name="Bass"/></VIEW><VIEW name=" Lead"/>)"); },
      resThree, {} },
    { "the instance's own name restores",
      [] { return withViews (R"(<VIEW name="Lead"><COMPARE name="Bass"/></VIEW>)"); },
      resThree, { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, { "Bass" }, false, "Lead" } },
    { "a masking value other than 0 or 1 is ignored",
      [] { return withViews (R"(<VIEW channel="1" comparemask="2"/>)"); },
      resThree, leftChannel },
};

// Parameterised over RestoreCase; no set-up of its own, each run builds its own processor.
class StateRestore : public testing::TestWithParam<RestoreCase>
{};

TEST_P (StateRestore, LeavesTheExpectedValues)
{
    // Prepared as for playback, at 48 kHz with 512-sample blocks, so the restore meets a running
    // engine.
    OstrelAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    // All five parameters, the views and the reference are moved off their defaults first. A
    // refused blob then shows as all moved values remaining, and an accepted one as anything it
    // omits reverting.
    setValue (p, "time", moved.time);
    setValue (p, "res", moved.res);
    setValue (p, "level", moved.level);
    setValue (p, "showsettings", moved.showSettings);
    setValue (p, "showlogo", moved.showLogo);
    p.setViewSettings (movedView);
    p.setReferenceCurve (movedReference);

    // makeBlob runs here, once per test run, so each case gets a fresh block.
    restore (p, GetParam().makeBlob());
    expectValues (p, GetParam().expected);
    // Views and reference are compared with their own ==, covering every field at once.
    EXPECT_TRUE (p.getViewSettings() == GetParam().view);
    EXPECT_TRUE (p.getReferenceCurve() == GetParam().reference);

    // Accepted or not, the engine follows the parameters and the channel afterwards.
    const auto values = valuesOf (p);
    // The engine takes the whole part of each value: res 3.0 gives resolution 3, and level -7.0
    // gives an offset of -7. The channel comes from the expected views, which also holds when the
    // blob was refused.
    EXPECT_EQ (p.getEngine()->getResolution(), (int) values.res);
    EXPECT_EQ (p.getEngine()->getLevelOffset(), (int) values.level);
    EXPECT_EQ (p.getEngine()->getChannelMode(), GetParam().view.channel);
}

// Runs LeavesTheExpectedValues once for each entry of restoreCases.
INSTANTIATE_TEST_SUITE_P (Cases, StateRestore, testing::ValuesIn (restoreCases),
                          [] (const auto& testInfo) {
                              // gtest takes only letters, digits and underscores in parameter
                              // names, so every other character of the case name is dropped: "n of
                              // zero changes nothing" becomes "nofzerochangesnothing".
                              return juce::String (testInfo.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
                          });

// What the engine is given for a parameter value: defined for every float, whatever reached the
// parameter.
TEST (Parameters, WholeValuesAreDefinedForEveryNumber)
{
    // Each case gives a parameter id, a raw value that may be out of range or not finite, and the
    // integer wholeParameterValue must give for it.
    struct Case
    {
        const char* id;
        // Read from the table: values are cut toward zero (2.9 gives 2, -12.5 gives -12) and held
        // to the range (res 100 gives 7, -1e30 gives 0; level 1e300 gives 10). NaN and both
        // infinities give the default instead (res 1, level 0), so -INFINITY is not held to the
        // bottom of the range.
        double value;
        int whole;
    };
    // clang-format off
    const Case cases[] = {
        { "res", 3.0, 3 }, { "res", 2.9, 2 }, { "res", 100.0, 7 }, { "res", -1.0e30, 0 },
        { "res", std::nan (""), 1 }, { "res", INFINITY, 1 }, { "res", -INFINITY, 1 },
        { "level", -12.5, -12 }, { "level", 1.0e300, 10 }, { "level", std::nan (""), 0 },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (wholeParameterValue (c.id, c.value), c.whole) << c.id << " " << c.value;
}

TEST (StateBlob, OnlyPlainNumbersReachTheNumberParser)
{
    // Each case gives a text and whether isPlainNumber accepts it.
    struct Case
    {
        const char* text;
        // Read from the table: a plain number has an optional sign, digits with at most one point
        // (".5" and "5." both count) and an optional exponent with digits. Spaces, a comma, hex,
        // nan, inf, a bare sign or point, and values too large for a double ("1e1000", the long
        // exponent) are not plain, while "1.5E-300" is.
        bool plain;
    };
    // clang-format off
    const Case cases[] = {
        { "50", true }, { "50.0", true }, { "-2.7", true }, { "+1", true }, { ".5", true }, { "5.", true },
        { "1e3", true }, { "1.5E-300", true }, { "1e1000", false }, { "", false }, { "-", false },
        { ".", false }, { "e5", false }, { "1e", false }, { "nan", false }, { "inf", false },
        { "0x10", false }, { " 1", false }, { "1 ", false }, { "1,5", false },
        { "53.e6666666666666666666666666666666660", false },
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (StateBlob::isPlainNumber (c.text), c.plain) << c.text;
}

TEST (StateBlob, OnlyPlainXmlReachesTheParser)
{
    // Each case gives XML text and whether isPlainXml accepts it.
    struct Case
    {
        const char* text;
        bool accepted;
    };
    // Accepted: a declaration, whitespace, predefined entities, numeric character references and a
    // trailing newline. Refused: comments, CDATA, document types, undefined entities, processing
    // instructions, unclosed or mismatched tags, a second root, '<' in a value, unquoted values,
    // attributes with no space between them, and a stray character in a name. Also refused: a
    // repeated attribute name, prefixed names and empty text. The bc, b, c case shows repeats are
    // found by whole name, not by prefix.
    const Case cases[] = {
        { R"(<OstrelSettings><PARAM id="a" value="1"/></OstrelSettings>)", true },
        { R"(<?xml version="1.0" encoding="UTF-8"?> <a b='x &amp; &#60; &#x3c;'>text &lt;</a>)", true },
        { "<a/>\n", true },
        { "<!-- comment --><a/>", false },
        { "<a><![CDATA[x]]></a>", false },
        { R"(<!DOCTYPE a [<!ENTITY x "<a/>">]><a>&x;</a>)", false },
        { "<a>&x;</a>", false },
        { "<a><?pi x?></a>", false },
        { "<a>", false },
        { "<a></b>", false },
        { "<a/><b/>", false },
        { R"(<a b="<"/>)", false },
        { R"(<a b=c/>)", false },
        { R"(<a b="1"c="2"/>)", false },
        { R"(<PAR!AM id="t"/>)", false },
        { R"(<a b="1" c="2" b="3"/>)", false },
        { R"(<a bc="1" b="2" c="3"/>)", true },
        { R"(<a base64:b="AAAA"/>)", false },
        { R"(<x:a/>)", false },
        { R"(<a xmlns:x="u"/>)", false },
        { "", false },
    };

    // The length passed is the text's own, without its terminating zero.
    for (const auto& c : cases)
        EXPECT_EQ (StateBlob::isPlainXml (c.text, (int) std::strlen (c.text)), c.accepted) << c.text;

    juce::String nested, closing;
    // Exactly maxNestingDepth elements nested in one another, the deepest the checker accepts.
    for (int i = 0; i < StateBlob::maxNestingDepth; ++i)
    {
        nested << "<a>";
        closing << "</a>";
    }

    EXPECT_TRUE (StateBlob::isPlainXml ((nested + closing).toRawUTF8(), (nested + closing).length()));

    // Nested one deeper, the innermost element is left out of what is parsed.
    nested << "<deep/>";
    // One element deeper than the limit.
    const auto tooDeep = nested + closing;
    // Depth past the limit is not a refusal on its own: the checker still accepts the text.
    EXPECT_TRUE (StateBlob::isPlainXml (tooDeep.toRawUTF8(), tooDeep.length()));
    // StateBlob::read parses the blob; the element beyond the depth limit is absent from its
    // result, and serialising the result shows no trace of it.
    const auto parsed = StateBlob::read (blobFromText (tooDeep).getData(), (int) blobFromText (tooDeep).getSize());
    ASSERT_NE (parsed, nullptr);
    EXPECT_EQ (parsed->getChildByName ("deep"), nullptr);
    EXPECT_FALSE (parsed->toString().contains ("deep"));

    // What is left out must still be well formed.
    for (const auto* bad : { "<deep x=\"1\" x=\"2\"/>", "<deep><x></deep>", "<deep>&bad;</deep>" })
    {
        // The bad form replaces the too-deep element, so only content past the depth limit is
        // malformed, and the checker must still refuse it.
        const auto withBadDeep = nested.replace ("<deep/>", bad) + closing;
        EXPECT_FALSE (StateBlob::isPlainXml (withBadDeep.toRawUTF8(), withBadDeep.length())) << bad;
    }

    juce::String attributes ("<a");
    // One element with exactly maxAttributesPerElement attributes named a0, a1 and so on, which is
    // accepted; one more attribute gets it refused.
    for (int i = 0; i < StateBlob::maxAttributesPerElement; ++i)
        attributes << " a" << i << "=\"1\"";

    EXPECT_TRUE (StateBlob::isPlainXml ((attributes + "/>").toRawUTF8(), (attributes + "/>").length()));
    attributes << " b=\"1\"/>";
    EXPECT_FALSE (StateBlob::isPlainXml (attributes.toRawUTF8(), attributes.length()));

    // Text ends at a zero byte, whatever follows it.
    const char withZero[] = "<a/>\0garbage<";
    // sizeof includes the bytes after the embedded zero and the final zero too, but only "<a/>" is
    // checked.
    EXPECT_TRUE (StateBlob::isPlainXml (withZero, (int) sizeof (withZero)));
}

// Whatever form an accepted state had, the next save lists every parameter once, in creation
// order, with its id and its current value only; the elements this version does not know follow
// as they were.
TEST (StateBlob, SaveAfterAnIrregularRestoreIsInTheUsualFormAgain)
{
    struct Case
    {
        // An accepted state that differs from the usual form in root case, order, repeats or extra
        // attributes.
        const char* state;
        // Empty when the state holds only known parameters.
        const char* kept; ///< the elements after the parameters, as written
    };
    // Read from the cases: root attributes, extra attributes on known PARAMs and repeated entries
    // do not reappear. Children that are not known parameters (EXTRA, a PARAM with an unknown id
    // or with none) are kept in their order.
    const Case cases[] = {
        { R"(<OstrelSettings><PARAM id="level" value="-2.5"/></OstrelSettings>)", "" },
        { R"(<ostrelsettings><PARAM id="res" value="3"/><PARAM id="res" value="6"/><PARAM id="time" value="80"/></ostrelsettings>)", "" },
        { R"(<OstrelSettings extra="1"><EXTRA/><PARAM id="colour" value="9"/><PARAM id="showlogo" value="0" note="x"/><PARAM value="2"/></OstrelSettings>)",
          R"(<EXTRA/><PARAM id="colour" value="9"/><PARAM value="2"/>)" },
        { R"(<OstrelSettings><PARAM id="showlogo" value="0"/><PARAM id="level" value="4"/><PARAM id="res" value="2.6"/><PARAM id="time"/></OstrelSettings>)", "" },
    };

    for (const auto& c : cases)
    {
        const auto* state = c.state;
        OstrelAudioProcessor p;
        // Each case restores into a fresh instance, so nothing carries over between cases.
        restore (p, blobFromText (state));

        juce::MemoryBlock saved;
        p.getStateInformation (saved);
        const auto xml = StateBlob::read (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr) << state;
        EXPECT_EQ (xml->getTagName(), "OstrelSettings") << state;
        EXPECT_EQ (xml->getNumAttributes(), 0) << state;
        // The known parameters come first, one per entry of parameterSpecs and in its order.
        const auto numParameters = (int) std::size (parameterSpecs);
        ASSERT_GE (xml->getNumChildElements(), numParameters) << state;

        for (int i = 0; i < numParameters; ++i)
        {
            const auto* child = xml->getChildElement (i);
            EXPECT_EQ (child->getTagName(), "PARAM") << state;
            // Exactly id and value, so an attribute read alongside a parameter, like note="x", is
            // not written back.
            ASSERT_EQ (child->getNumAttributes(), 2) << state;
            EXPECT_EQ (child->getAttributeName (0), "id") << state;
            EXPECT_EQ (child->getAttributeName (1), "value") << state;
            EXPECT_EQ (child->getStringAttribute ("id"), parameterSpecs[i].id) << state;
            EXPECT_EQ (child->getNumChildElements(), 0) << state;
            // The written value matches the parameter after the restore, so a stepped or defaulted
            // value is written as it ended up: res 2.6 as 3, and a time with no value as 50.
            EXPECT_FLOAT_EQ ((float) child->getDoubleAttribute ("value"), valueOf (p, parameterSpecs[i].id)) << state;
        }

        juce::String kept;

        // Everything after the parameters is serialised on one line without a header, then
        // compared as text with kept.
        for (int i = numParameters; i < xml->getNumChildElements(); ++i)
            kept << xml->getChildElement (i)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

        EXPECT_EQ (kept, c.kept) << state;
    }
}

namespace
{
// Saves p as a host would; comparing two such blobs compares their bytes.
juce::MemoryBlock savedState (OstrelAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

/** A reference as the display captures it: the band frequencies of a real plan and levels
    with every bit of a float in use. */
SpectrumCurve capturedReference (int resolution, double sampleRate)
{
    // A band plan at the given resolution and sample rate supplies real band frequencies, so the
    // frequencies are whatever build produces, not round numbers.
    BandPlan plan;
    plan.resolution = resolution;
    plan.build (sampleRate);
    SpectrumCurve reference;
    reference.resolution = resolution;
    // A fixed seed gives the same levels on every run. nextFloat lies in [0, 1), so levels lie in
    // [-100, 10) dB and use all of a float's bits, which tests that a save loses none.
    juce::Random random (7);

    for (const auto& band : plan.bands)
    {
        reference.frequencies.push_back (band.frequency);
        reference.levelsDb.push_back (-100.0f + 110.0f * random.nextFloat());
    }

    return reference;
}
} // namespace

// A state saved by a later version keeps that version's elements through a restore and a save
// by this one: written back unchanged after the known ones, never reaching a parameter.
TEST (StateBlob, ElementsItDoesNotKnowAreSavedAgainAfterTheKnownOnes)
{
    // Unknown elements mixed among known ones: FOO carries a parameter's id but is not a PARAM,
    // and the PARAMs with ids "gain" and "TIME" match no parameter, since "TIME" differs from
    // "time" in case.
    const auto later = blobFromText (R"(<OstrelSettings><FUTURE mode="2"><CURVE f="31.5 63" note="a &amp; b">text &lt;</CURVE><CURVE/></FUTURE>)"
                                     R"(<PARAM id="res" value="3"/><FOO id="time" value="300"/><VIEW channel="1"/><PARAM id="res" value="4"/>)"
                                     R"(<PARAM id="gain" value="9"/><PARAM id="TIME" value="300"/></OstrelSettings>)");
    // What the save writes first: all five parameters in the ".0" form, then the view element.
    // time stays at its default 50 because no PARAM with id "time" was given, and res is 4 because
    // its last entry counts.
    const juce::String known = R"(<OstrelSettings><PARAM id="time" value="50.0"/><PARAM id="res" value="4.0"/><PARAM id="level" value="0.0"/>)"
                               R"(<PARAM id="showsettings" value="1.0"/><PARAM id="showlogo" value="1.0"/><VIEW channel="1"/>)";
    // Then the unknown elements in their original order, the nested FUTURE with its text and
    // entity references unchanged.
    const auto expected = blobFromText (known + R"(<FUTURE mode="2"><CURVE f="31.5 63" note="a &amp; b">text &lt;</CURVE><CURVE/></FUTURE>)"
                                                R"(<FOO id="time" value="300"/><PARAM id="gain" value="9"/><PARAM id="TIME" value="300"/></OstrelSettings>)");

    OstrelAudioProcessor a;
    restore (a, later);
    EXPECT_EQ (valueOf (a, "time"), 50.0f);
    EXPECT_EQ (valueOf (a, "res"), 4.0f);
    // The first save already puts the unknown elements after the known ones.
    EXPECT_EQ (savedState (a), expected);

    // Through a second instance the same bytes again; a refused state keeps them, an accepted one
    // without such elements drops them.
    OstrelAudioProcessor b;
    // Restoring that save into a second instance and saving again gives the same bytes.
    restore (b, savedState (a));
    EXPECT_EQ (valueOf (b, "time"), 50.0f);
    EXPECT_EQ (savedState (b), expected);
    // The wrong magic is refused, so b keeps everything it had, including the unknown elements.
    restore (b, blobFromText ("<OstrelSettings/>", 0x12345678));
    EXPECT_EQ (savedState (b), expected);
    // An accepted state replaces the kept elements; this one has none, so the save ends after the
    // view element.
    restore (b, blobFromText (R"(<OstrelSettings><PARAM id="res" value="4"/><VIEW channel="1"/></OstrelSettings>)"));
    EXPECT_EQ (savedState (b), blobFromText (known + "</OstrelSettings>"));
}

// A later version's view element may carry more than this version's attributes and children: they
// are kept and written back after the known ones, and a view element that breaks the checker's
// limits is left out on its own, never with the parameters, which are read from their own elements.
TEST (StateBlob, ALaterVersionsViewElementNeverTakesTheParametersWithIt)
{
    // Parameters given before every view element, so whether they are restored can be checked
    // apart from whether the view is read.
    const juce::String parameters = R"(<PARAM id="time" value="300"/><PARAM id="res" value="5"/><PARAM id="level" value="-7"/>)";
    // Sixteen known view attributes, each with a value the save writes back.
    const juce::String everyView = R"(hold="3" tilt="1.5" channel="1" notes="1" weighting="A" range="50" zoomLow="100" zoomHigh="1000" )"
                                   R"(spectrogram="below" spectrosecs="20" split="0.25" refres="0" reffreqs="31.25 62.5" reflevels="-40 -30" )"
                                   R"(comparemask="1" name="Lead")";
    juce::String manyAttributes;

    // maxAttributesPerElement attributes on top of hold and channel, more than one element may
    // hold.
    for (int i = 0; i < StateBlob::maxAttributesPerElement; ++i)
        manyAttributes << " a" << i << "=\"" << i << "\"";

    // Nested from the view's child level (depth 2) on: the element at the limit's depth goes with
    // what it holds, the 30 above it stay.
    juce::String deepChild, keptOfDeepChild;

    // maxNestingDepth D elements nested in one another, below the view.
    for (int i = 0; i < StateBlob::maxNestingDepth; ++i)
        deepChild << "<D>";

    for (int i = 0; i < StateBlob::maxNestingDepth; ++i)
        deepChild << "</D>";

    // What the save should keep: with the root at depth 0 and the view at 1, the first D is at
    // depth 2. The D at depth maxNestingDepth is the first dropped, taking what it holds, so
    // maxNestingDepth - 2 D elements remain and the innermost of them is now empty.
    for (int i = 0; i < StateBlob::maxNestingDepth - 3; ++i)
        keptOfDeepChild << "<D>";

    keptOfDeepChild << "<D/>";

    for (int i = 0; i < StateBlob::maxNestingDepth - 3; ++i)
        keptOfDeepChild << "</D>";

    struct Case
    {
        const char* name;
        juce::String view;
        // False when the whole view element is left out, which leaves hold at 0 and channel at
        // sum.
        bool viewsRead;            ///< hold="3" and channel="1" are restored
        juce::String savedViewText; ///< the view element as the next save writes it; empty: none
    };
    // In the saved view, known attributes come first in the order this version writes them, then
    // unknown ones as they stood. COMPARE children likewise come before unknown children such as
    // BAND, which keep their own order and content.
    const Case cases[] = {
        { "every view, the filters and an 18th attribute", "<VIEW " + everyView + R"( filters="class1" later="third"/>)", true,
          "<VIEW hold=\"3\" tilt=\"1.5\" channel=\"1\" notes=\"1\" weighting=\"A\" range=\"50\" zoomLow=\"100\" zoomHigh=\"1000\" "
          "spectrogram=\"below\" spectrosecs=\"20\" split=\"0.25\" refres=\"0\" reffreqs=\"31.25 62.5\" reflevels=\"-40 -30\" "
          "comparemask=\"1\" name=\"Lead\" filters=\"class1\" later=\"third\"/>" },
        { "unknown attributes and children kept in their order",
          R"(<VIEW later="a &amp; b" hold="3" channel="1"><COMPARE name="Bass"/><BAND f="31.5"><X/></BAND><COMPARE name="Keys"/><BAND f="63"/></VIEW>)",
          true, R"(<VIEW hold="3" channel="1" later="a &amp; b"><COMPARE name="Bass"/><COMPARE name="Keys"/><BAND f="31.5"><X/></BAND><BAND f="63"/></VIEW>)" },
        { "more attributes than the limit", "<VIEW hold=\"3\" channel=\"1\"" + manyAttributes + "/>", false, "" },
        { "a child nested deeper than the limit", R"(<VIEW hold="3" channel="1"><KEPT/>)" + deepChild + "</VIEW>", true,
          R"(<VIEW hold="3" channel="1"><KEPT/>)" + keptOfDeepChild + "</VIEW>" },
    };

    for (const auto& c : cases)
    {
        OstrelAudioProcessor p;
        // The view element follows the parameters inside one root, so a refused view must not take
        // the parameters with it.
        restore (p, blobFromText ("<OstrelSettings>" + parameters + c.view + "</OstrelSettings>"));
        EXPECT_EQ (valueOf (p, "time"), 300.0f) << c.name;
        EXPECT_EQ (valueOf (p, "res"), 5.0f) << c.name;
        EXPECT_EQ (valueOf (p, "level"), -7.0f) << c.name;
        // A view element that was left out leaves the views at their defaults: hold 0 and channel
        // sum.
        EXPECT_EQ (p.getViewSettings().peakHoldSeconds, c.viewsRead ? 3.0f : 0.0f) << c.name;
        EXPECT_EQ (p.getViewSettings().channel, c.viewsRead ? ChannelMode::left : ChannelMode::sum) << c.name;

        const auto saved = savedState (p);
        // The text between the 8-byte header and the trailing zero.
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
        const auto viewStart = text.indexOf ("<VIEW");
        // From the view element's start up to the root's closing tag, or empty when the save wrote
        // no view element.
        const auto viewText = viewStart < 0 ? juce::String() : text.substring (viewStart, text.lastIndexOf ("</OstrelSettings>"));
        EXPECT_EQ (viewText, c.savedViewText) << c.name;

        // Saved and restored again, the same bytes: a fixed point.
        OstrelAudioProcessor q;
        // Saved and restored into a fresh instance, then saved again, the bytes must not change.
        restore (q, saved);
        EXPECT_EQ (savedState (q), saved) << c.name;
    }
}

// Every attribute this version writes is one it knows: none comes back as a later version's as
// well (which would write a name twice, and a restore refuses such an element).
TEST (StateViews, EveryAttributeWrittenIsKnown)
{
    // Fields are set away from their defaults so that their attributes are written, together with
    // a captured reference.
    ViewSettings all { ViewSettings::holdForever, 1.5f, ChannelMode::side, true, FrequencyWeighting::Mode::a, 50,
                       { 100.0, 1000.0 }, ViewSettings::Spectrogram::belowBars, 20.0f, 0.25f, { "Bass" }, true, "Lead" };
    const auto element = ViewStateXml::write (all, capturedReference (1, 48000.0));
    ASSERT_NE (element, nullptr);
    // The test expects a null result: nothing in a freshly written element counts as unknown, so
    // no name is written twice on the next save.
    EXPECT_EQ (ViewStateXml::unknownParts (*element), nullptr) << element->toString();
}

// A state of exactly the size limit may grow when it is saved again ("300" is written back as
// "300.0"): the save leaves out first the elements this version does not know, then the unknown
// parts of the view element, and keeps the parameters and the views.
TEST (StateBlob, AStateAtTheSizeLimitThatGrowsOnSavingKeepsParametersAndViews)
{
    // Only two parameters are given, in the short form; the save writes all five in the ".0" form,
    // so the text grows beyond the limit it started at.
    const juce::String head = R"(<OstrelSettings><PARAM id="time" value="300"/><PARAM id="res" value="3"/>)";

    /** The text with its one run of 'x' padded so that the whole is exactly the limit. */
    auto atTheLimit = [] (const juce::String& before, const juce::String& after) {
        // As many 'x' as take the UTF-8 bytes of before, padding and after to exactly maxXmlBytes.
        const auto padding = StateBlob::maxXmlBytes - (int) (before.getNumBytesAsUTF8() + after.getNumBytesAsUTF8());
        return before + juce::String::repeatedString ("x", padding) + after;
    };

    struct Case
    {
        const char* name;
        juce::String text;
        bool unknownElementKept, unknownViewPartKept;
    };
    // In the first case, leaving out FUTURE, which holds the padding, frees enough room, so the
    // view's later attribute stays. In the second the padding is in later itself, so FUTURE is
    // left out and then later as well.
    const Case cases[] = {
        { "padding in an unknown element",
          atTheLimit (head + R"(<VIEW hold="3" later="1"/><FUTURE pad=")", R"("/></OstrelSettings>)"), false, true },
        { "padding in an unknown attribute of the view",
          atTheLimit (head + R"(<VIEW hold="3" later=")", R"("/><FUTURE/></OstrelSettings>)"), false, false },
    };

    for (const auto& c : cases)
    {
        const auto blob = blobFromText (c.text);
        // The text is exactly at the limit, so only the save has to shrink.
        ASSERT_EQ ((int) blob.getSize() - 9, StateBlob::maxXmlBytes) << c.name;

        OstrelAudioProcessor p;
        restore (p, blob);
        ASSERT_EQ (valueOf (p, "time"), 300.0f) << c.name;

        const auto saved = savedState (p);
        // The saved text is back within the limit.
        EXPECT_LE ((int) saved.getSize() - 9, StateBlob::maxXmlBytes) << c.name;
        const auto xml = StateBlob::read (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_EQ (xml->getChildByName ("FUTURE") != nullptr, c.unknownElementKept) << c.name;
        const auto* view = xml->getChildByName (ViewStateXml::tagName);
        ASSERT_NE (view, nullptr) << c.name;
        // Only the unknown parts go; the view element itself and its known hold stay.
        EXPECT_EQ (view->hasAttribute ("later"), c.unknownViewPartKept) << c.name;

        // The trimmed save still restores the parameters and the hold in a second instance.
        OstrelAudioProcessor q;
        restore (q, saved);
        EXPECT_EQ (valueOf (q, "time"), 300.0f) << c.name;
        EXPECT_EQ (valueOf (q, "res"), 3.0f) << c.name;
        EXPECT_EQ (q.getViewSettings().peakHoldSeconds, 3.0f) << c.name;
    }
}

// Written again, text outside ASCII grows (each character becomes a reference); a save that would
// outgrow what a restore accepts leaves the unknown elements out and stays readable.
TEST (StateBlob, UnknownElementsThatWouldOutgrowTheLimitAreLeftOut)
{
    // maxXmlBytes / 3 copies of a two-byte character fill about two thirds of the limit as UTF-8,
    // so the restore accepts it. Written back, each character grows into a reference, and the
    // whole would pass the limit.
    const auto wide = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), StateBlob::maxXmlBytes / 3);
    OstrelAudioProcessor p;
    restore (p, blobFromText (R"(<OstrelSettings><PARAM id="res" value="3"/><WIDE a=")" + wide + R"("/></OstrelSettings>)"));
    ASSERT_EQ (valueOf (p, "res"), 3.0f);

    const auto saved = savedState (p);
    const auto xml = StateBlob::read (saved.getData(), (int) saved.getSize());
    // The size is printed on failure to show how large the save grew.
    ASSERT_NE (xml, nullptr) << saved.getSize() << " bytes";
    // Only the parameters are saved: the WIDE element is left out, and with default views there is
    // no view element either.
    EXPECT_EQ (xml->getNumChildElements(), (int) std::size (parameterSpecs));

    OstrelAudioProcessor q;
    restore (q, saved);
    EXPECT_EQ (valueOf (q, "res"), 3.0f);
}

TEST (StateBlob, OnlyStrictUtf8ReachesTheChecker)
{
    // Each case gives bytes and whether isStrictUtf8 accepts them.
    struct Case
    {
        const char* bytes;
        bool valid;
    };
    // clang-format off
    const Case cases[] = {
        { "plain", true }, { "\xc2\x80 \xdf\xbf", true }, { "\xe0\xa0\x80 \xed\x9f\xbf \xee\x80\x80 \xef\xbf\xbf", true },
        { "\xf0\x90\x80\x80 \xf4\x8f\xbf\xbf", true },
        { "\xc0\xbc", false }, { "\xc1\xbf", false },               // overlong two-byte forms
        { "\xe0\x80\xbc", false }, { "\xe0\x9f\xbf", false },      // overlong three-byte forms
        { "\xf0\x80\x80\xbc", false }, { "\xf0\x8f\xbf\xbf", false }, // overlong four-byte forms
        { "\xed\xa0\x80", false }, { "\xed\xbf\xbf", false },      // surrogates
        { "\xf4\x90\x80\x80", false }, { "\xf5\x80\x80\x80", false }, { "\xff", false }, // above U+10FFFF
        { "\x80", false }, { "a\xc3", false }, { "\xe2\x82", false }, { "\xe2\x28\xa1", false }, // stray or cut short
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (StateBlob::isStrictUtf8 (c.bytes, (int) std::strlen (c.bytes)), c.valid) << juce::String::toHexString (c.bytes, (int) std::strlen (c.bytes));

    // Text ends at a zero byte or at the given length; a sequence may not run past either.
    EXPECT_TRUE (StateBlob::isStrictUtf8 ("a\0\xff", 3));
    // A length of 1 cuts the two-byte sequence in half, which counts as invalid even though the
    // next byte would complete it.
    EXPECT_FALSE (StateBlob::isStrictUtf8 ("\xc3\xa9", 1));
}

TEST (StateViews, SaveAfterTheParametersOnlyWhatDiffersAndRestoreExactly)
{
    OstrelAudioProcessor fresh;
    // The save of an untouched instance, compared at the end of each case.
    const auto defaultBlob = savedState (fresh);

    struct Case
    {
        ViewSettings view;
        SpectrumCurve reference;
    };
    // The cases cover a hold that lasts until reset, tilts, channels, weightings, ranges and
    // zooms. They also cover spectrogram modes, histories and splits, compared names with quotes,
    // '<', '&' and non-ASCII, masking and an own name. Each comes with or without a captured
    // reference.
    const Case cases[] = {
        { { ViewSettings::holdForever, 0.0f, ChannelMode::sum, false }, {} },
        { { 10.0f, 4.5f, ChannelMode::side, true }, {} },
        { { 0.0f, -3.0f, ChannelMode::mid, false }, capturedReference (7, 44100.0) },
        { {}, capturedReference (1, 22050.0) },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::a }, {} },
        { { 3.0f, 1.5f, ChannelMode::left, true, FrequencyWeighting::Mode::c }, capturedReference (3, 48000.0) },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, { "Bass", "Ostrel 2" }, true }, {} },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, { "Gesang \xc3\xa4 \"1\" <&>" }, false }, {} },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, {}, true }, capturedReference (2, 48000.0) },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.5f, { "Bass" }, false, "Lead vocal" }, {} },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, 30 }, {} },
        { { 1.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::a, 120 }, capturedReference (2, 48000.0) },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, { 311.12698050854433, 622.25397387123514 } }, {} },
        { { 10.0f, 0.0f, ChannelMode::side, false, FrequencyWeighting::Mode::a, LevelAxis::defaultRangeDb, { 9.7227171366618917, 19912.129220543 } },
          capturedReference (1, 48000.0) },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::fullWindow, 60.0f }, {} },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::off, 10.0f, 0.3071895f }, {} },
        { { 0.0f, 0.0f, ChannelMode::sum, false, FrequencyWeighting::Mode::z, LevelAxis::defaultRangeDb, {}, ViewSettings::Spectrogram::belowBars, 2.0f, 0.75f }, {} },
    };

    for (const auto& c : cases)
    {
        OstrelAudioProcessor a;
        a.setViewSettings (c.view);
        a.setReferenceCurve (c.reference);
        // Only the views and the reference differ from a fresh instance.
        const auto blob = savedState (a);

        // Five PARAMs as before, then the one view element.
        const auto xml = StateBlob::read (blob.getData(), (int) blob.getSize());
        ASSERT_NE (xml, nullptr);
        // One child per parameter, then the view element as the last child.
        ASSERT_EQ (xml->getNumChildElements(), (int) std::size (parameterSpecs) + 1);
        EXPECT_EQ (xml->getChildElement ((int) std::size (parameterSpecs))->getTagName(), ViewStateXml::tagName);

        // The range is written as its number, and only when it is not the default.
        const auto* views = xml->getChildElement ((int) std::size (parameterSpecs));
        // For the default range the attribute is absent, and getStringAttribute then gives an
        // empty string.
        EXPECT_EQ (views->getStringAttribute ("range"),
                   c.view.levelRangeDb == LevelAxis::defaultRangeDb ? juce::String() : juce::String (c.view.levelRangeDb));

        OstrelAudioProcessor b;
        restore (b, blob);
        EXPECT_TRUE (b.getViewSettings() == c.view) << (int) c.view.channel;
        EXPECT_TRUE (b.getReferenceCurve() == c.reference) << c.reference.levelsDb.size();
        // Restored and saved again, the bytes are the same: every field, including each bit of the
        // captured float levels, reads back exactly.
        EXPECT_EQ (savedState (b), blob);

        // Back at the defaults, the state is byte for byte what it was before views existed.
        a.setViewSettings ({});
        a.setReferenceCurve ({});
        // With default views and no reference, no view element is written, so the blob equals the
        // fresh instance's.
        EXPECT_EQ (savedState (a), defaultBlob);
    }
}

TEST (StateViews, TheFilterKindIsSavedOnlyWhenSetAndReachesTheEngine)
{
    // Class 1 is one attribute of the view element; back at the standard filters nothing is
    // written. A restore hands the kind to the engine on the message thread, a name it does not
    // know gives the standard filters.
    OstrelAudioProcessor a;
    auto views = a.getViewSettings();
    views.filters = FilterKind::class1;
    a.setViewSettings (views);
    // Setting the views hands the filter kind to the engine at once, without waiting for messages.
    EXPECT_EQ (a.getEngine()->getFilterKind(), FilterKind::class1);

    const auto blob = savedState (a);
    const auto xml = StateBlob::read (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* element = xml->getChildByName (ViewStateXml::tagName);
    ASSERT_NE (element, nullptr);
    // Only the filter kind differs from the defaults, so it is the element's only attribute.
    EXPECT_EQ (element->getNumAttributes(), 1);
    EXPECT_EQ (element->getStringAttribute ("filters"), "class1");

    OstrelAudioProcessor b;
    restore (b, blob);
    EXPECT_EQ (b.getViewSettings().filters, FilterKind::class1);
    // The restored kind also reaches b's engine.
    EXPECT_EQ (b.getEngine()->getFilterKind(), FilterKind::class1);
    EXPECT_EQ (savedState (b), blob);

    OstrelAudioProcessor fresh;
    views.filters = FilterKind::standard;
    a.setViewSettings (views);
    EXPECT_EQ (a.getEngine()->getFilterKind(), FilterKind::standard);
    // Back at the standard filters, a's save matches a fresh instance's byte for byte.
    EXPECT_EQ (savedState (a), savedState (fresh));

    for (const auto* name : { "Class1", "class 1", "biquad", "1", "" })
    {
        // A bare view element read through ViewStateXml::read: a different case, an inner space,
        // an unknown name or an empty one all give the standard filters.
        juce::XmlElement view (ViewStateXml::tagName);
        view.setAttribute ("filters", name);
        ViewSettings read;
        SpectrumCurve reference;
        ViewStateXml::read (&view, read, reference);
        EXPECT_EQ (read.filters, FilterKind::standard) << name;
    }
}

TEST (StateViews, OldStatesAndOldReadersKeepWhatTheyHad)
{
    // old -> new -> old: a state without views, as earlier versions wrote it, is saved again
    // byte for byte (its PARAM values have the form this version writes).
    const auto oldBlob = blobFromText (R"(<OstrelSettings><PARAM id="time" value="230.0"/><PARAM id="res" value="6.0"/><PARAM id="level" value="-12.5"/><PARAM id="showsettings" value="0.0"/><PARAM id="showlogo" value="1.0"/></OstrelSettings>)");
    // The views and reference are moved first; restoring a state without a view element resets
    // both.
    OstrelAudioProcessor p;
    p.setViewSettings (movedView);
    p.setReferenceCurve (movedReference);
    restore (p, oldBlob);
    // With both reset, the save writes no view element and matches the old bytes.
    EXPECT_EQ (savedState (p), oldBlob);

    // new -> old: earlier versions read only children with a parameter's id, so the view
    // element (which has none) leaves them the same parameters as the blob without it.
    p.setViewSettings (movedView);
    // With views set again, the save adds the view element.
    const auto newBlob = savedState (p);
    auto xml = StateBlob::read (newBlob.getData(), (int) newBlob.getSize());
    ASSERT_NE (xml, nullptr);
    const auto* views = xml->getChildByName (ViewStateXml::tagName);
    ASSERT_NE (views, nullptr);
    // The view element has no id and no children, so a reader that picks PARAM children by id
    // passes over it.
    EXPECT_FALSE (views->hasAttribute ("id"));
    EXPECT_EQ (views->getNumChildElements(), 0);
    // Removing the view element and writing the rest gives exactly the old blob, so the view
    // element is the only addition.
    xml->removeChildElement (xml->getChildByName (ViewStateXml::tagName), true);
    juce::MemoryBlock withoutViews;
    StateBlob::write (*xml, withoutViews);
    EXPECT_EQ (withoutViews, oldBlob);
}

TEST (StateViews, ARestoreTellsTheViewsAndTheEngineOnTheMessageThread)
{
    // Counts the change messages viewChanges broadcasts.
    struct Counter : juce::ChangeListener
    {
        int count = 0;
        // Each delivered change message adds one.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    };

    OstrelAudioProcessor p;
    // Prepared so the engine's channel can be checked right after each restore.
    p.prepareToPlay (48000.0, 512);
    Counter counter;
    p.viewChanges.addChangeListener (&counter);

    // The engine's channel changes during the restore call itself. Listeners are told through a
    // change message, delivered only when messages run, so the count is checked after runMessages.
    restore (p, withViews (R"(<VIEW channel="4" tilt="3"/>)"));
    EXPECT_EQ (p.getEngine()->getChannelMode(), ChannelMode::side);
    runMessages (50);
    EXPECT_EQ (counter.count, 1);

    // From a host's thread, the restored views wait for the message thread's timer.
    std::thread host ([&p] { restore (p, withViews (R"(<VIEW channel="2"/>)")); });
    // Joined before checking: the restore has returned, yet the views still show side, because
    // from another thread the restored views wait for the timer.
    host.join();
    EXPECT_EQ (p.getViewSettings().channel, ChannelMode::side);

    // Runs the message loop one poll interval at a time, at most 50 times, stopping as soon as the
    // channel has arrived.
    for (int i = 0; i < 50 && p.getViewSettings().channel != ChannelMode::right; ++i)
        runMessages (OstrelAudioProcessor::settingsPollMs);

    EXPECT_EQ (p.getViewSettings().channel, ChannelMode::right);
    // The second element had no tilt, so the tilt goes back to 0 rather than keeping 3.
    EXPECT_EQ (p.getViewSettings().tiltDbPerOctave, 0.0f);
    EXPECT_EQ (p.getEngine()->getChannelMode(), ChannelMode::right);
    runMessages (50);
    // One more change message for the second restore, once messages have run.
    EXPECT_EQ (counter.count, 2);

    // A view changed by a control reaches the engine too.
    p.setViewSettings ({ 0.0f, 0.0f, ChannelMode::left, false });
    // setViewSettings passes the channel to the engine directly.
    EXPECT_EQ (p.getEngine()->getChannelMode(), ChannelMode::left);
    // Removed while counter still exists, since counter is destroyed before p.
    p.viewChanges.removeChangeListener (&counter);
}
