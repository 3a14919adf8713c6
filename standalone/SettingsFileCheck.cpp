#include "standalone/SettingsFileCheck.h"

#include "plugin/OstrelAudioProcessor.h"
#include "plugin/StateBlob.h"

namespace
{
/** True when the text passes the saved-state reader: the text is framed as a state blob (magic,
    length, text, zero byte), so exactly the rules that guard the processor's state guard the
    file before any XML parser sees it. */
bool passesStateReader (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream blob;
    blob.writeInt ((int) StateBlob::magic);
    blob.writeInt ((int) text.getSize());
    blob.write (text.getData(), text.getSize());
    blob.writeByte (0);
    return StateBlob::read (blob.getData(), (int) blob.getDataSize()) != nullptr;
}
} // namespace

juce::String SettingsFileCheck::findDamage (const juce::File& file, const juce::PropertiesFile::Options& options)
{
    if (! file.existsAsFile())
        return {};

    if (file.getSize() > StateBlob::maxXmlBytes)
        return "it is larger than any settings file Ostrel writes";

    juce::MemoryBlock text;

    if (! file.loadFileAsData (text) || ! passesStateReader (text))
        return "it is not plain XML";

    // Only now may the framework parse it.
    const juce::PropertiesFile settings (file, options);

    if (! settings.isValidFile())
        return "it holds no settings";

    const auto storedState = settings.getValue (pluginStateKey);

    if (storedState.isEmpty())
        return {};

    juce::MemoryBlock state;

    if (! state.fromBase64Encoding (storedState)
        || OstrelAudioProcessor::readState (state.getData(), (int) state.getSize()) == nullptr)
        return "its stored analyser state is refused";

    return {};
}

juce::File SettingsFileCheck::keepAside (const juce::File& file)
{
    for (int n = 1; n < 1000; ++n)
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".damaged" + (n > 1 ? "-" + juce::String (n) : juce::String()));

        if (! aside.exists())
            return file.moveFileTo (aside) ? aside : juce::File();
    }

    return {};
}
