/*
 * Turns ViewSettings and a reference SpectrumCurve into one XML element and back. write emits only
 * values that differ from a default-constructed ViewSettings, then adds the parts unknownParts
 * kept from a later version, then puts one COMPARE child per compared track in front. read first
 * resets both outputs, then takes each attribute only when it passes a plain-number, whole-number,
 * exact-name or limit check, so a refused value leaves the default. unknownParts and write share
 * knownAttributes: a name this version writes but leaves off that list would be carried along as
 * unknown, and its old value could come back whenever the new one is at its default.
 */
#include "plugin/ViewStateXml.h"

#include "display/CompareName.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"
#include "engine/Resolution.h"
#include "plugin/StateBlob.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace
{
// The names as saved states spell them; read looks each up by exact name, so renaming one makes
// states saved before lose that value.
constexpr const char* holdAttribute = "hold";
constexpr const char* tiltAttribute = "tilt";
constexpr const char* channelAttribute = "channel";
constexpr const char* notesAttribute = "notes";
constexpr const char* weightingAttribute = "weighting";
constexpr const char* rangeAttribute = "range";
constexpr const char* zoomLowAttribute = "zoomLow";
constexpr const char* zoomHighAttribute = "zoomHigh";
constexpr const char* spectrogramAttribute = "spectrogram";
constexpr const char* spectrogramSecondsAttribute = "spectrosecs";
constexpr const char* splitAttribute = "split";
constexpr const char* filtersAttribute = "filters";

// The three reference attributes are written together, and read looks at the reference only when
// refres is present.
constexpr const char* referenceResolutionAttribute = "refres";
constexpr const char* referenceFrequenciesAttribute = "reffreqs";
constexpr const char* referenceLevelsAttribute = "reflevels";
constexpr const char* compareMaskingAttribute = "comparemask";
// Both name attributes are "name" but live on different elements: this one on the view element,
// the other on each COMPARE child.
constexpr const char* instanceNameAttribute = "name";
constexpr const char* compareTagName = "COMPARE";
constexpr const char* compareNameAttribute = "name";

/** Every attribute of the element this version reads and writes; any other is a later version's,
    kept as it was. */
constexpr const char* knownAttributes[] = { holdAttribute, tiltAttribute, channelAttribute, notesAttribute,
                                            weightingAttribute, rangeAttribute, zoomLowAttribute, zoomHighAttribute,
                                            spectrogramAttribute, spectrogramSecondsAttribute, splitAttribute,
                                            referenceResolutionAttribute, referenceFrequenciesAttribute,
                                            referenceLevelsAttribute, compareMaskingAttribute, instanceNameAttribute,
                                            filtersAttribute };

// read accepts channel numbers from 0 to this one and casts them straight to ChannelMode.
constexpr int lastChannel = numChannelModes - 1;

/** Puts copies of the elements in front of the parent's children, in their order; from the end,
    as adding a child at the end of a long list walks the whole list. */
void prependCopies (juce::XmlElement& parent, const std::vector<const juce::XmlElement*>& elements)
{
    // Prepending from the last element keeps their order: for [a, b], b goes in front, then a in
    // front of b, giving a, b ahead of the children already there.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it)
        parent.prependChildElement (new juce::XmlElement (**it));
}

/** The values in their shortest exact forms, separated by spaces. */
template <typename Number>
juce::String numberList (const std::vector<Number>& values)
{
    juce::String text;
    // About 20 bytes per number is only a reservation; longer text still grows as needed.
    text.preallocateBytes (values.size() * 20);

    for (size_t i = 0; i < values.size(); ++i)
    {
        // A space only between values, none leading or trailing, so numberListOf splits back into
        // exactly these values.
        if (i > 0)
            text += ' ';

        text += NumberText::shortest (values[i]);
    }

    return text;
}

/** The text as a number if it is a plain one that the type holds finite, read back exactly as
    NumberText::shortest wrote it. */
template <typename Number = double>
std::optional<Number> plainNumber (const juce::String& text)
{
    // Only text isPlainNumber accepts reaches the number parser, so words, hex and overlong text
    // give nothing rather than a parser's partial reading.
    if (! StateBlob::isPlainNumber (text))
        return std::nullopt;

    const auto s = text.toStdString();

    // Levels are floats: reading them as float gives the exact float NumberText::shortest wrote
    // for one.
    if constexpr (std::is_same_v<Number, float>)
        return NumberText::toFloat (s);
    else
        return NumberText::toDouble (s);
}

std::optional<double> attributeNumber (const juce::XmlElement& element, const char* name)
{
    // A missing attribute and a refused one both give nothing, so callers keep the default either
    // way.
    return element.hasAttribute (name) ? plainNumber (element.getStringAttribute (name)) : std::nullopt;
}

/** A whole number from low to high, or nothing. */
std::optional<int> wholeNumber (const juce::XmlElement& element, const char* name, int low, int high)
{
    const auto value = attributeNumber (element, name);

    // Fractions and out-of-range values are refused before the cast, so the cast only sees
    // low..high; "3.0" reads as 3, "2.5" gives nothing.
    if (! value || *value != std::floor (*value) || *value < low || *value > high)
        return std::nullopt;

    return (int) *value;
}

/** Space-separated plain numbers, at most SpectrumCurve::maxValues of them; empty on any fault. */
template <typename Number>
std::vector<Number> numberListOf (const juce::String& text)
{
    // Any token that is not a plain number empties the whole list.
    const auto tokens = juce::StringArray::fromTokens (text, " ", "");

    // The count is checked before any token is parsed, so an oversized list costs no number
    // parsing.
    if (tokens.size() > SpectrumCurve::maxValues)
        return {};

    std::vector<Number> values;
    values.reserve ((size_t) tokens.size());

    for (const auto& token : tokens)
    {
        const auto value = plainNumber<Number> (token);

        if (! value)
            return {};

        values.push_back (*value);
    }

    return values;
}

SpectrumCurve readReference (const juce::XmlElement& element)
{
    SpectrumCurve reference;
    // Without a valid resolution index the whole reference is dropped, whatever the lists hold.
    const auto resolution = wholeNumber (element, referenceResolutionAttribute, 0, numResolutions - 1);

    if (! resolution)
        return {};

    reference.resolution = *resolution;
    // Frequencies are doubles and levels floats; lists of different lengths are caught by
    // isValidReference, not here.
    reference.frequencies = numberListOf<double> (element.getStringAttribute (referenceFrequenciesAttribute));
    reference.levelsDb = numberListOf<float> (element.getStringAttribute (referenceLevelsAttribute));
    // Any fault gives an empty curve, never a partial one.
    return ViewStateXml::isValidReference (reference) ? reference : SpectrumCurve {};
}
} // namespace

bool ViewStateXml::isValidReference (const SpectrumCurve& reference) noexcept
{
    // The level count is the reference's size; the frequency list must match it exactly.
    const auto size = reference.levelsDb.size();

    if (reference.resolution < 0 || reference.resolution >= numResolutions || size == 0
        || size > (size_t) SpectrumCurve::maxValues || reference.frequencies.size() != size)
        return false;

    for (size_t i = 0; i < size; ++i)
    {
        const auto f = reference.frequencies[i];
        const auto level = reference.levelsDb[i];

        // Written as negated conditions so a NaN, for which every comparison is false, is refused
        // too. Frequencies must rise strictly from above 0 Hz: 24.803 then 31.25 passes, 31.25
        // then 31.25 fails.
        if (! (std::isfinite (f) && f > (i > 0 ? reference.frequencies[i - 1] : 0.0))
            || ! (level >= LevelScaling::floorDb && level <= ViewLimits::maxReferenceDb))
            return false;
    }

    return true;
}

std::unique_ptr<juce::XmlElement> ViewStateXml::unknownParts (const juce::XmlElement& element)
{
    // Same tag name as the source, so the result can go straight back to write as its unknown.
    auto unknown = std::make_unique<juce::XmlElement> (element.getTagName());

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);

        // The attributes keep their order, each kept only when it matches none of this version's
        // names.
        if (std::none_of (std::begin (knownAttributes), std::end (knownAttributes), [&name] (const char* known) { return name == known; }))
            unknown->setAttribute (name, element.getAttributeValue (i));
    }

    // Character data is not a part: this version writes none.
    std::vector<const juce::XmlElement*> children;

    // COMPARE children are left out because write rebuilds them from compareSources; keeping them
    // would save each twice.
    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement() && child->getTagName() != compareTagName)
            children.push_back (child);

    prependCopies (*unknown, children);

    // Null when nothing is unknown, so write can still leave out the element for a default state.
    if (unknown->getNumAttributes() == 0 && unknown->getNumChildElements() == 0)
        return nullptr;

    return unknown;
}

std::unique_ptr<juce::XmlElement> ViewStateXml::write (const ViewSettings& settings, const SpectrumCurve& reference,
                                                       const juce::XmlElement* unknown)
{
    // The default-constructed settings decide what is left out, and read starts from them too, so
    // a changed default also changes what states saved without that attribute mean.
    const ViewSettings defaults;

    // Null lets a state without views save no view element at all.
    if (settings == defaults && reference.empty() && unknown == nullptr)
        return nullptr;

    auto element = std::make_unique<juce::XmlElement> (tagName);

    // Held-until-reset is stored as holdForeverValue; read maps that value back to
    // ViewSettings::holdForever.
    if (settings.peakHoldSeconds != defaults.peakHoldSeconds)
        element->setAttribute (holdAttribute, std::isinf (settings.peakHoldSeconds) ? NumberText::shortest (holdForeverValue)
                                                                                    : NumberText::shortest (settings.peakHoldSeconds));

    if (settings.tiltDbPerOctave != defaults.tiltDbPerOctave)
        element->setAttribute (tiltAttribute, NumberText::shortest (settings.tiltDbPerOctave));

    // Saved as the mode's number; read takes only whole numbers 0..lastChannel.
    if (settings.channel != defaults.channel)
        element->setAttribute (channelAttribute, (int) settings.channel);

    if (settings.noteNames != defaults.noteNames)
        element->setAttribute (notesAttribute, settings.noteNames ? 1 : 0);

    if (settings.weighting != defaults.weighting)
        element->setAttribute (weightingAttribute, FrequencyWeighting::info (settings.weighting).name);

    if (settings.levelRangeDb != defaults.levelRangeDb)
        element->setAttribute (rangeAttribute, settings.levelRangeDb);

    // Both edges or none, matching read, which needs both.
    if (! settings.zoom.isWhole())
    {
        element->setAttribute (zoomLowAttribute, NumberText::shortest (settings.zoom.low));
        element->setAttribute (zoomHighAttribute, NumberText::shortest (settings.zoom.high));
    }

    // The mode's name comes from spectrogramModes; a mode missing from that list is not written
    // and reads back as the default.
    if (settings.spectrogram != defaults.spectrogram)
        for (const auto& named : ViewSettings::spectrogramModes)
            if (named.mode == settings.spectrogram)
                element->setAttribute (spectrogramAttribute, named.name);

    if (settings.spectrogramSeconds != defaults.spectrogramSeconds)
        element->setAttribute (spectrogramSecondsAttribute, NumberText::shortest (settings.spectrogramSeconds));

    if (settings.spectrogramSplit != defaults.spectrogramSplit)
        element->setAttribute (splitAttribute, NumberText::shortest (settings.spectrogramSplit));

    // The reference is written as given; read drops it whole if isValidReference refuses it.
    if (! reference.empty())
    {
        element->setAttribute (referenceResolutionAttribute, reference.resolution);
        element->setAttribute (referenceFrequenciesAttribute, numberList (reference.frequencies));
        element->setAttribute (referenceLevelsAttribute, numberList (reference.levelsDb));
    }

    if (settings.compareMasking != defaults.compareMasking)
        element->setAttribute (compareMaskingAttribute, settings.compareMasking ? 1 : 0);

    // The name is held as UTF-8 bytes, converted here and turned back into UTF-8 by toStdString on
    // read.
    if (! settings.instanceName.empty())
        element->setAttribute (instanceNameAttribute, juce::String::fromUTF8 (settings.instanceName.c_str()));

    // filterKinds is indexed by the enum's number, so its entries must stay in the enum's order.
    if (settings.filters != defaults.filters)
        element->setAttribute (filtersAttribute, filterKinds[(int) settings.filters].stateName);

    // A later version's parts after this version's, in their order; a name this version wrote
    // keeps its value.
    std::vector<const juce::XmlElement*> children;

    if (unknown != nullptr)
    {
        // On a clash this version's value wins: an unknown attribute is added only under a name
        // not yet written.
        for (int i = 0; i < unknown->getNumAttributes(); ++i)
            if (! element->hasAttribute (unknown->getAttributeName (i)))
                element->setAttribute (unknown->getAttributeName (i), unknown->getAttributeValue (i));

        for (const auto* child : unknown->getChildIterator())
            children.push_back (child);
    }

    // The element has no children yet, so this puts the unknown children in their saved order.
    prependCopies (*element, children);

    // One child per compared track, in order, in front of those: a name is free text, and the
    // element's attributes are limited in number.
    for (auto name = settings.compareSources.rbegin(); name != settings.compareSources.rend(); ++name)
    {
        // Walking the names backwards while prepending leaves the first compared track first, in
        // front of the unknown children.
        auto compare = std::make_unique<juce::XmlElement> (compareTagName);
        compare->setAttribute (compareNameAttribute, juce::String::fromUTF8 (name->c_str()));
        element->prependChildElement (compare.release());
    }

    return element;
}

void ViewStateXml::read (const juce::XmlElement* element, ViewSettings& settings, SpectrumCurve& reference)
{
    // Resetting first means nothing from an earlier call survives: every missing or refused value
    // is the default.
    settings = {};
    reference = {};

    if (element == nullptr)
        return;

    // -1 means held until reset; other values at or below 0 are ignored, and positive ones are
    // held to the saved limits, so one above maxSavedHoldSeconds becomes that maximum.
    if (const auto hold = attributeNumber (*element, holdAttribute))
    {
        if (*hold == (double) holdForeverValue)
            settings.peakHoldSeconds = ViewSettings::holdForever;
        else if (*hold > 0.0)
            settings.peakHoldSeconds = (float) juce::jlimit ((double) ViewLimits::minSavedHoldSeconds, (double) ViewLimits::maxSavedHoldSeconds, *hold);
    }

    // Held symmetrically, so a tilt beyond the limit on either side becomes that side's limit.
    if (const auto tilt = attributeNumber (*element, tiltAttribute))
        settings.tiltDbPerOctave = (float) juce::jlimit (-(double) ViewLimits::maxTiltDbPerOctave, (double) ViewLimits::maxTiltDbPerOctave, *tilt);

    if (const auto channel = wholeNumber (*element, channelAttribute, 0, lastChannel))
        settings.channel = (ChannelMode) *channel;

    if (const auto notes = wholeNumber (*element, notesAttribute, 0, 1))
        settings.noteNames = *notes == 1;

    // A missing attribute gives empty text, and fromName decides whether that or any other text
    // names a mode.
    const auto weightingName = element->getStringAttribute (weightingAttribute).toStdString();

    if (const auto weighting = FrequencyWeighting::fromName (weightingName))
        settings.weighting = *weighting;

    // Only a range written exactly as one of the choices ("50", not "50.0" or " 50").
    const auto rangeText = element->getStringAttribute (rangeAttribute);

    for (const auto& range : LevelAxis::ranges)
        if (rangeText == juce::String (range.rangeDb))
            settings.levelRangeDb = range.rangeDb;

    // Both edges or neither; the graph holds the region to the plan it shows, which the state
    // does not know (a region from another rate keeps its frequencies).
    const auto zoomLow = attributeNumber (*element, zoomLowAttribute);
    const auto zoomHigh = attributeNumber (*element, zoomHighAttribute);

    // Besides FrequencyZoom::isValid, the low edge must be above 0 Hz.
    if (zoomLow && zoomHigh && *zoomLow > 0.0 && FrequencyZoom::isValid ({ *zoomLow, *zoomHigh }))
        settings.zoom = { *zoomLow, *zoomHigh };

    const auto spectrogramName = element->getStringAttribute (spectrogramAttribute);

    // Modes with an empty name are skipped, so a missing or empty attribute cannot select one.
    for (const auto& named : ViewSettings::spectrogramModes)
        if (*named.name != 0 && spectrogramName == named.name)
            settings.spectrogram = named.mode;

    // Only whole seconds from 1 to maxSpectrogramSeconds; "2.5" leaves the default.
    if (const auto seconds = wholeNumber (*element, spectrogramSecondsAttribute, 1, ViewSettings::maxSpectrogramSeconds))
        settings.spectrogramSeconds = (float) *seconds;

    // A share strictly between 0 and 1; the graph keeps both parts at their least height.
    if (const auto split = element->hasAttribute (splitAttribute)
                               ? plainNumber<float> (element->getStringAttribute (splitAttribute))
                               : std::nullopt;
        split && *split > 0.0f && *split < 1.0f)
        settings.spectrogramSplit = *split;

    // Without refres the reference stays empty from the reset above.
    if (element->hasAttribute (referenceResolutionAttribute))
        reference = readReference (*element);

    // Only a kind's exact name; the default has none and is never written.
    const auto filtersName = element->getStringAttribute (filtersAttribute);

    for (const auto& kind : filterKinds)
        if (*kind.stateName != 0 && filtersName == kind.stateName)
            settings.filters = kind.kind;

    if (const auto masking = wholeNumber (*element, compareMaskingAttribute, 0, 1))
        settings.compareMasking = *masking == 1;

    // Equality with its trimmed form refuses leading or trailing white space; the length counts
    // JUCE characters.
    const auto isValidName = [] (const juce::String& name) {
        return name.isNotEmpty() && name == CompareName::trimmed (name) && name.length() <= ViewLimits::maxTrackNameLength;
    };

    if (const auto name = element->getStringAttribute (instanceNameAttribute); isValidName (name))
        settings.instanceName = name.toStdString();

    for (const auto* child : element->getChildWithTagNameIterator (compareTagName))
    {
        const auto name = child->getStringAttribute (compareNameAttribute);
        auto& names = settings.compareSources;

        // The cap counts kept names only, so skipped or repeated children take no place.
        if ((int) names.size() >= ViewLimits::maxComparedTracks)
            break;

        if (! isValidName (name))
            continue;

        const auto text = name.toStdString();

        // A name already kept is skipped, so the first of two equal COMPARE children wins.
        if (std::find (names.begin(), names.end(), text) == names.end())
            names.push_back (text);
    }
}
