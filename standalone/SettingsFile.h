#pragma once

#include "plugin/StateBlob.h"

#include <juce_events/juce_events.h>

#include <functional>

/**
    The Standalone application's settings (audio device, plug-in state, window size and place)
    and the file that keeps them, ~/.config/Ostrel.settings on Linux, in the framework's format
    for settings files: a PROPERTIES element with one VALUE element per setting, the value in its
    attribute "val" (or, as the framework also writes, XML as its child element). The framework's
    own settings file class is not used: it reads whatever the path names to its end, and its save
    replaces a link with a plain file and fails without a word.

    Reading trusts nothing:
    - only a regular file is read (a link to one is followed), at most maxFileBytes of it, through
      one descriptor opened without blocking: a FIFO, a device or a link to one is never read, so
      it can neither stop the application nor feed it without end;
    - the text passes the saved-state reader (StateBlob::read: strict UTF-8, one plain element
      tree) and only the tree that reader gives is used;
    - the analyser state stored in it, if any, must decode and be accepted by the processor.
    A file that fails is not used at all (load() says why), and setAside() can rename it.

    Writing goes through SafeOutputFile: the whole text to a temporary file beside the file the
    path finally names, renamed over it once complete; through a link its target is replaced there
    and the link stays. Changes are written saveDelayMs after the last one, and by save(). A save
    that fails (the path is a folder, the folder cannot be written) is told to onSaveFailed, once
    until a save succeeds again.

    Message thread.
*/
class SettingsFile final : public juce::PropertySet, private juce::Timer
{
public:
    /** The largest file read: a settings file's text is read as a saved state's is. */
    static constexpr int maxFileBytes = StateBlob::maxXmlBytes;

    /** How long after a change the settings are written, in ms (the framework's own delay). */
    static constexpr int saveDelayMs = 3000;

    /** Name under which the framework's Standalone window stores the processor's state, in
        base64. */
    static constexpr const char* pluginStateKey = "filterState";

    explicit SettingsFile (const juce::File& file);

    /** Writes what is not written yet. */
    ~SettingsFile() override;

    const juce::File& getFile() const noexcept { return file; }

    /** Reads the settings from the file, replacing those held. Returns why the file cannot be used,
        as a phrase for a message ("it is a FIFO, not a regular file"); empty when it was read,
        and when there is nothing to read (no file, a link to nothing, a folder). */
    juce::String load();

    /** Renames the file (a link itself, not what it names) to "<name>.damaged" in its folder, or
        "<name>.damaged-2", "-3" and so on when that name is taken by anything, a link to nothing
        included, so no kept file is ever replaced. Returns the new file, or File() when it could
        not be renamed. */
    juce::File setAside();

    /** Whether changes are written at all (not where a damaged file could not be set aside). */
    void setSavingEnabled (bool shouldSave) noexcept { savingEnabled = shouldSave; }

    /** Writes the settings now if they changed since they were read or last written. False when
        writing failed (onSaveFailed was told, unless it was already). */
    bool save();

    /** Told why a save failed: a sentence such as "cannot write '...': it is a folder". */
    std::function<void (const juce::String& reason)> onSaveFailed;

private:
    void propertyChanged() override;
    void timerCallback() override;

    /** Why the text cannot be used; empty after its settings were taken. */
    juce::String take (const juce::MemoryBlock& text);

    bool fail (const juce::String& reason);

    const juce::File file;
    bool savingEnabled = true, changed = false, failureTold = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsFile)
};
