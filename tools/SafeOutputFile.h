#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

/**
    An output that appears only when it is complete, whatever the target is:

    - a regular file (or none yet) is written to a hidden temporary file next to it, which
      commit() renames over it; if commit() is not reached, or fails, the temporary file is
      deleted and the target is left as it was;
    - a symbolic link is followed, and the file it finally names is replaced that way (the link
      stays a link); a link to nothing is refused, as cp refuses it;
    - a character device (/dev/null) or a FIFO, and standard output, cannot be replaced: they
      are written directly, and a failure may leave part of the output there; so is a regular
      file that standard output already writes to (a path to it after ">>"), through that
      descriptor;
    - anything else (a folder, a block device, a socket) is refused.

    The temporary file is registered with RunCleanup, so a signal that stops the program removes
    it too. One thread at a time.
*/
class SafeOutputFile
{
public:
    /** Tag for the constructor that writes to standard output. */
    struct StandardOutput
    {
    };

    explicit SafeOutputFile (const juce::File& target);
    explicit SafeOutputFile (StandardOutput);

    /** Deletes the temporary file if it still exists. */
    ~SafeOutputFile();

    /** A file as the system knows it, whatever path names it: its device and inode, following
        links. A file that does not exist yet is known by its folder's device and inode and its
        name. */
    struct Identity
    {
        juce::uint64 device = 0;
        juce::uint64 inode = 0;
        juce::String name;

        bool operator== (const Identity& other) const noexcept
        {
            return device == other.device && inode == other.inode && name == other.name;
        }
    };

    /** The identity of the file a path names; none if neither it nor its folder exists. */
    static std::optional<Identity> identify (const juce::File& file);

    /** The identity of this target (for standard output: what it is connected to). */
    std::optional<Identity> getIdentity() const;

    /** Why the target cannot be written, or an empty string. Touches nothing. */
    juce::String check() const;

    /** Creates the temporary file (or opens the device, FIFO or standard output) for writing;
        false with error set otherwise. */
    bool open (juce::String& error);

    /** The stream into the output; only valid after a successful open(). */
    juce::OutputStream& getStream() noexcept;

    /** Writes out what is buffered and closes the output, but does not put it in place yet, so
        that several outputs can all be complete before any replaces its target. False with
        error set if a write failed (the temporary file is then deleted). */
    bool finish (juce::String& error);

    /** Finishes the output if finish() was not called, and puts it in place: renames the
        temporary file to the target. False with error set if anything failed (the temporary
        file is then deleted). */
    bool commit (juce::String& error);

    /** The sentence for a write into getStream() that returned false. */
    juce::String getWriteError() const;

    /** The target's path, or "standard output". */
    juce::String getName() const;

    bool isStandardOutput() const noexcept { return toStandardOutput; }

private:
    class DescriptorStream;

    enum class Kind
    {
        missing,
        regular,
        direct,
        standardOutput,
        refused
    };

    /** What the target is, the file to write (for a regular file: the one its links lead to),
        and the reason when it is refused. */
    Kind inspect (juce::File& resolved, juce::String& problem) const;

    void discardTemporary();

    /** The file standard output writes to, if it is open. */
    static std::optional<Identity> standardOutputIdentity();

    juce::File target;
    bool toStandardOutput = false;
    juce::File finalFile;
    juce::File temporary;
    int cleanupSlot = -1;
    std::unique_ptr<DescriptorStream> stream;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SafeOutputFile)
};
