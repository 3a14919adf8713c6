// Feeds arbitrary bytes to the state restore of the processor a plug-in host gets. It must never
// crash, hang or read outside the data; a rejected blob must leave every parameter and view as it
// was. An accepted one must be UTF-8 by the C library's own converter and parse to no more depth
// and attributes than the checker allows; afterwards the engine follows the parameters and the
// channel, the views are within their limits, the next save lists each parameter once, in order,
// then at most the one view element, then only elements this version does not read (an element
// that breaks the checker's limits is left out, the rest kept); and restoring
// that save gives the same settings, after which saving is a fixed point.

#include "plugin/OstrelAudioProcessor.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"
#include "plugin/ViewStateXml.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace
{
std::array<float, std::size (parameterSpecs)> parameterValues (OstrelAudioProcessor& p)
{
    std::array<float, std::size (parameterSpecs)> values {};

    for (size_t i = 0; i < values.size(); ++i)
        values[i] = p.parameters.getRawParameterValue (parameterSpecs[i].id)->load();

    return values;
}

bool withinRanges (OstrelAudioProcessor& p)
{
    const auto values = parameterValues (p);

    for (size_t i = 0; i < values.size(); ++i)
        if (! (values[i] >= parameterSpecs[i].minimum && values[i] <= parameterSpecs[i].maximum))
            return false;

    return true;
}

/** Whether glibc's converter, which knows nothing of ours, reads the bytes as UTF-8. */
bool isUtf8ByTheCLibrary (const char* text, size_t numBytes)
{
    static const auto converter = iconv_open ("UTF-32LE", "UTF-8");
    iconv (converter, nullptr, nullptr, nullptr, nullptr);
    std::array<char, 4096> out;

    for (auto* in = const_cast<char*> (text); numBytes > 0;)
    {
        auto* o = out.data();
        auto outLeft = out.size();

        if (iconv (converter, &in, &numBytes, &o, &outLeft) == (size_t) -1 && errno != E2BIG)
            return false;
    }

    return true;
}

/** Whether a parsed tree keeps to the nesting, attribute count and unique attribute names the
    checker counted on the bytes. */
bool withinCheckedLimits (const juce::XmlElement& element, int depth = 0)
{
    const auto numAttributes = element.getNumAttributes();

    if (depth >= StateBlob::maxNestingDepth || numAttributes > StateBlob::maxAttributesPerElement)
        return false;

    for (int i = 0; i < numAttributes; ++i)
        for (int j = 0; j < i; ++j)
            if (element.getAttributeName (i) == element.getAttributeName (j))
                return false;

    for (const auto* child : element.getChildIterator())
        if (! child->isTextElement() && ! withinCheckedLimits (*child, depth + 1))
            return false;

    return true;
}

struct Settings
{
    std::array<float, std::size (parameterSpecs)> parameters;
    ViewSettings views;
    SpectrumCurve reference;

    bool operator== (const Settings& other) const
    {
        return parameters == other.parameters && views == other.views && reference == other.reference;
    }
};

Settings settingsOf (OstrelAudioProcessor& p)
{
    return { parameterValues (p), p.getViewSettings(), p.getReferenceCurve() };
}

juce::MemoryBlock saved (OstrelAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    return blob;
}

void restore (OstrelAudioProcessor& p, const juce::MemoryBlock& blob)
{
    p.setStateInformation (blob.getData(), (int) blob.getSize());
}

bool viewsWithinLimits (const OstrelAudioProcessor& p)
{
    const auto views = p.getViewSettings();
    const auto hold = views.peakHoldSeconds;
    const auto tilt = views.tiltDbPerOctave;

    return (hold == 0.0f || hold == ViewSettings::holdForever
            || (hold >= ViewLimits::minSavedHoldSeconds && hold <= ViewLimits::maxSavedHoldSeconds))
           && std::abs (tilt) <= ViewLimits::maxTiltDbPerOctave
           && (int) views.channel >= 0 && (int) views.channel <= (int) ChannelMode::side
           && (p.getReferenceCurve().empty() || ViewStateXml::isValidReference (p.getReferenceCurve()));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Created once and deliberately never destroyed: the fuzzer ends with exit(), and the
    // framework's singletons must not be torn down by static destructors in arbitrary order.
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* processorInstance = [] {
        // Made by the factory function the plug-in formats call, as a host gets it.
        auto* p = dynamic_cast<OstrelAudioProcessor*> (createPluginFilter());
        p->prepareToPlay (44100.0, 512);
        return p;
    }();
    (void) framework;
    auto& processor = *processorInstance;

    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    // Bytes exactly as given, in their own allocation, so that any read past the end is caught.
    std::unique_ptr<uint8_t[]> copy (new uint8_t[size]);
    std::memcpy (copy.get(), data, size);

    const auto before = settingsOf (processor);
    const auto xml = OstrelAudioProcessor::readState (copy.get(), (int) size);
    const bool accepted = xml != nullptr;

    if (accepted)
    {
        // Accepted text is all there, up to its first zero byte.
        const auto* text = reinterpret_cast<const char*> (copy.get()) + 8;
        const auto length = ::strnlen (text, juce::ByteOrder::littleEndianInt (copy.get() + 4));

        if (! isUtf8ByTheCLibrary (text, length) || ! withinCheckedLimits (*xml))
            std::abort();
    }

    processor.setStateInformation (copy.get(), (int) size);

    if (! accepted && ! (settingsOf (processor) == before))
        std::abort();

    if (! viewsWithinLimits (processor) || processor.getEngine()->getChannelMode() != processor.getViewSettings().channel)
        std::abort();

    if (! withinRanges (processor))
        std::abort();

    // The engine follows the parameters, and the next save is in the usual form.
    if (processor.getEngine()->getResolution() != (int) processor.parameters.getRawParameterValue (ParameterIDs::res)->load())
        std::abort();

    if (accepted)
    {
        const auto restored = settingsOf (processor);
        const auto first = saved (processor);
        const auto state = StateBlob::read (first.getData(), (int) first.getSize());

        if (state == nullptr)
            std::abort();

        // In order: each parameter once; the one view element, which must be there when a view
        // is not at its default (it may also be there to keep a later version's parts of it);
        // then only elements this version neither reads nor writes. One pass, as a state may
        // hold a great many elements.
        const auto numParameters = (int) std::size (parameterSpecs);
        auto numKnown = numParameters + (restored.views == ViewSettings {} && restored.reference.empty() ? 0 : 1);
        int index = 0;

        for (const auto* child : state->getChildIterator())
        {
            const auto tag = child->getTagName();
            const auto id = child->getStringAttribute ("id");

            if (index == numParameters && tag == ViewStateXml::tagName)
                numKnown = numParameters + 1;

            if (index < numParameters)
            {
                if (tag != "PARAM" || id != parameterSpecs[index].id || child->getNumAttributes() != 2)
                    std::abort();
            }
            else if (index < numKnown)
            {
                if (tag != ViewStateXml::tagName)
                    std::abort();
            }
            else if (tag.equalsIgnoreCase (ViewStateXml::tagName)
                     || (tag == "PARAM" && std::any_of (std::begin (parameterSpecs), std::end (parameterSpecs), [&id] (const auto& spec) { return id == spec.id; })))
            {
                std::abort();
            }

            ++index;
        }

        if (index < numKnown)
            std::abort();

        // The save restores to the same settings. Its next save is a fixed point: the first may
        // still differ where the framework's parser normalises text (a carriage return in
        // character data becomes a line feed).
        restore (processor, first);

        if (! (settingsOf (processor) == restored))
            std::abort();

        const auto second = saved (processor);
        restore (processor, second);

        if (saved (processor) != second || ! (settingsOf (processor) == restored))
            std::abort();
    }

    return 0;
}
