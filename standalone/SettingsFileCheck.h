#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Looks at the Standalone application's settings file before the framework reads it. A file
    that cannot be used is set aside instead of being read: the framework's XML parser would
    otherwise see text nobody checked, and its next save would silently replace the user's file
    with the defaults.

    A file is usable when it is absent, or when
    - its text passes the reader that saved states go through (StateBlob::read: bounded size,
      valid UTF-8, one plain element tree of limited depth),
    - the framework reads it as a settings file, and
    - the analyser state stored in it, if any, decodes and StateBlob::read accepts it.

    Message thread.
*/
struct SettingsFileCheck
{
    /** Why the file cannot be used as the application's settings, as a phrase for a message
        ("its stored analyser state is refused"); empty when it can, and when there is no
        file. A file larger than StateBlob::maxXmlBytes is not read. */
    static juce::String findDamage (const juce::File& file, const juce::PropertiesFile::Options& options);

    /** Renames the file to "<name>.damaged" in its folder, or "<name>.damaged-2", "-3" and so on
        when earlier ones are there, so no kept file is ever replaced. Returns the new file, or
        File() when it could not be renamed. */
    static juce::File keepAside (const juce::File& file);

    /** Name under which the framework's Standalone window stores the processor's state, in
        base64. */
    static constexpr const char* pluginStateKey = "filterState";
};
