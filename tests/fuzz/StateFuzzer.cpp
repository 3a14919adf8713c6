// Feeds arbitrary bytes to the processor's state restore. It must never crash, hang or read
// outside the data; a rejected blob must leave every parameter as it was, and after an accepted
// one the engine follows the parameters and the next save lists each parameter once, in order.

#include "plugin/OstrelAudioProcessor.h"
#include "plugin/ParameterLayout.h"
#include "plugin/StateBlob.h"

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
    const auto xml = StateBlob::read (copy.get(), (int) size);
    const bool accepted = xml != nullptr && xml->getTagName().equalsIgnoreCase (parameterTreeType);

    processor.setStateInformation (copy.get(), (int) size);

    if (! accepted && parameterValues (processor) != before)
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

        if (state == nullptr || state->getNumChildElements() != (int) std::size (parameterSpecs))
            std::abort();

        for (int i = 0; i < state->getNumChildElements(); ++i)
            if (state->getChildElement (i)->getStringAttribute ("id") != parameterSpecs[i].id
                || state->getChildElement (i)->getNumAttributes() != 2)
                std::abort();
    }

    return 0;
}
