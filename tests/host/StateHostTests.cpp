// Hostile saved states handed to the built VST3 bundle as a host hands over a project's component
// state: the host process must survive and the plug-in's settings must stay as they were.

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include "tests/support/HostState.h"

namespace
{
// Encodes an ASCII character as a two-byte overlong UTF-8 sequence: '<' (0x3c) gives 0xc0 then
// 0xbc, which a strict decoder rejects rather than reading as '<'.
std::string overlong (char c)
{
    return { (char) (0xc0 | (c >> 6)), (char) (0x80 | (c & 0x3f)) };
}
} // namespace

TEST (HostState, OverlongMarkupNeitherCrashesTheHostNorReachesAParameter)
{
    const auto lt = overlong ('<'), gt = overlong ('>');
    std::string deep = "<OstrelSettings>";

    // Repeats an overlong "<a>" 100000 times, so a parser that decoded the overlong bytes as
    // markup would face deep nesting.
    for (int i = 0; i < 100000; ++i)
        deep += lt + "a" + gt;

    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        { "a hundred thousand overlong element starts", deep + "</OstrelSettings>" },
        { "an overlong element", "<OstrelSettings>" + lt + R"(PARAM id="time" value="70"/)" + gt + "</OstrelSettings>" },
        { "an overlong document type with an entity",
          R"(<?xml version="1.0")" + overlong ('?') + gt + lt + "!DOCTYPE a [" + lt + R"(!ENTITY t "321")" + gt
              + R"(] ?><OstrelSettings><PARAM id="time" value=")" + overlong ('&') + R"(t;"/></OstrelSettings>)" },
    };

    const juce::ScopedJuceInitialiser_GUI framework;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, OSTREL_VST3_BUNDLE);
    ASSERT_EQ (types.size(), 1) << OSTREL_VST3_BUNDLE;

    for (const auto& c : cases)
    {
        juce::String error;
        // Each case gets a fresh instance, so state loaded by one case cannot carry over into the
        // next.
        auto plugin = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        ASSERT_NE (plugin, nullptr) << error;
        auto* time = plugin->getParameters()[0];
        ASSERT_EQ (time->getName (100), "Time");
        // A known value set before loading; after loading, the parameter must still read 0.25.
        time->setValueNotifyingHost (0.25f);

        const auto state = hostState (c.text);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        // Runs the message loop for 100 ms, so that updates the loaded state posts asynchronously
        // arrive before the check.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_FLOAT_EQ (time->getValue(), 0.25f) << c.name;
    }
}
