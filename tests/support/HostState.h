#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

/** The state a host stores for a plug-in whose saved-state blob holds that XML text: the blob
    (magic, length, text, a zero byte) as the component's state, in the framework's hosting
    container around it, ready for setStateInformation() on a hosted instance. */
inline juce::MemoryBlock hostState (const std::string& text)
{
    juce::MemoryOutputStream component;
    component.writeInt (0x21324356);
    component.writeInt ((int) text.size());
    component.write (text.data(), text.size());
    component.writeByte (0);

    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (component.getMemoryBlock().toBase64Encoding());
    juce::MemoryBlock data;
    juce::AudioProcessor::copyXmlToBinary (state, data);
    return data;
}

/** The XML text of the plug-in's own state inside what the host stores (the component's state,
    in the framework's form of base 64, holds the blob somewhere after a header). */
inline juce::String savedText (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock data;
    plugin.getStateInformation (data);
    const auto state = juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    const auto* component = state != nullptr ? state->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock block;

    if (component == nullptr || ! block.fromBase64Encoding (component->getAllSubText().trim()))
        return {};

    const std::string bytes ((const char*) block.getData(), block.getSize());
    const auto start = bytes.find ("<OstrelSettings");
    return start == std::string::npos ? juce::String() : juce::String::fromUTF8 (bytes.c_str() + start);
}
