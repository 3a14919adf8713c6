// Feeds arbitrary bytes to the processor's state restore. It must never crash, hang or read
// outside the data; a rejected blob must leave every parameter and view as it was, and after an
// accepted one the engine follows the parameters and the channel, the views are within their
// limits, and the next save lists each parameter once, in order, then at most the one view
// element.

#include "plugin/OstrelAudioProcessor.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"
#include "plugin/ViewStateXml.h"

#include <array>
#include <cstdlib>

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

bool viewsWithinLimits (const OstrelAudioProcessor& p)
{
    const auto views = p.getViewSettings();
    const auto hold = views.peakHoldSeconds;
    const auto tilt = views.tiltDbPerOctave;

    return (hold == 0.0f || hold == ViewSettings::holdForever
            || (hold >= ViewStateXml::minHoldSeconds && hold <= ViewStateXml::maxHoldSeconds))
           && std::abs (tilt) <= ViewStateXml::maxTiltDbPerOctave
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
        auto* p = new OstrelAudioProcessor();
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

    const auto before = parameterValues (processor);
    const auto viewsBefore = processor.getViewSettings();
    const auto referenceBefore = processor.getReferenceCurve();
    const auto xml = StateBlob::read (copy.get(), (int) size);
    const bool accepted = xml != nullptr && xml->getTagName().equalsIgnoreCase (parameterTreeType);

    processor.setStateInformation (copy.get(), (int) size);

    if (! accepted
        && (parameterValues (processor) != before || processor.getViewSettings() != viewsBefore
            || ! (processor.getReferenceCurve() == referenceBefore)))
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
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        const auto state = StateBlob::read (saved.getData(), (int) saved.getSize());

        const auto numParameters = (int) std::size (parameterSpecs);

        if (state == nullptr || state->getNumChildElements() < numParameters
            || state->getNumChildElements() > numParameters + 1)
            std::abort();

        for (int i = 0; i < numParameters; ++i)
            if (state->getChildElement (i)->getStringAttribute ("id") != parameterSpecs[i].id
                || state->getChildElement (i)->getNumAttributes() != 2)
                std::abort();

        // The views follow the parameters only when one is not at its default.
        const auto* views = state->getChildElement (numParameters);
        const bool viewsAtDefaults = processor.getViewSettings() == ViewSettings {} && processor.getReferenceCurve().empty();

        if ((views == nullptr) != viewsAtDefaults
            || (views != nullptr && (views->getTagName() != ViewStateXml::tagName || views->getNumChildElements() != 0)))
            std::abort();
    }

    return 0;
}
