#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    An output file that appears only when it is complete: everything is written to a hidden
    temporary file next to the target, which commit() renames over the target. If commit() is
    not reached, or fails, the temporary file is deleted and the target is left as it was.
    One thread at a time.
*/
class SafeOutputFile
{
public:
    explicit SafeOutputFile (const juce::File& target);

    /** Deletes the temporary file if it still exists. */
    ~SafeOutputFile();

    /** Why the target cannot be written, or an empty string if its folder exists and the target
        is not a folder. Touches nothing. */
    static juce::String checkTarget (const juce::File& target);

    /** Creates the temporary file and opens it for writing; false with error set otherwise. */
    bool open (juce::String& error);

    /** The stream into the temporary file; only valid after a successful open(). */
    juce::FileOutputStream& getStream() noexcept { return *stream; }

    /** Flushes and closes the temporary file and renames it to the target; false with error
        set if anything failed (the temporary file is then deleted). */
    bool commit (juce::String& error);

    /** The sentence for a write into getStream() that returned false. */
    juce::String getWriteError() const;

    const juce::File& getTarget() const noexcept { return target; }

private:
    juce::String describeFailure (const juce::Result& status) const;

    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::FileOutputStream> stream;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeOutputFile)
};
