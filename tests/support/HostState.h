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
