#pragma once

#include <juce_core/juce_core.h>

/**
    What an unfinished run of ostrel-render would leave behind, and its removal: the temporary
    files being written and the folders the run created. A failing run removes them itself
    (SafeOutputFile and removeCreatedFolders()); a signal that stops the program removes them in
    the handler installed by installSignalHandlers().

    The handler may only make async-signal-safe calls, so everything it removes is kept ready in
    fixed-size tables of paths filled in before the file or folder is created: it only calls
    unlink, rmdir and write, then stops the program with the same signal.

    Process-wide state; the functions other than the handler are for the main thread.
*/
class RunCleanup
{
public:
    /** Installs the handler for SIGINT, SIGTERM, SIGHUP and SIGPIPE (a signal the program was
        started with ignored stays ignored) and ignores SIGXFSZ, so a file-size limit makes the
        write fail with an error the program reports and cleans up after. Call once, at start. */
    static void installSignalHandlers();

    /** Registers a file to delete if a signal stops the program; call before creating it.
        Returns the slot to pass to forgetFile(), or -1 if the table is full or the path too long. */
    static int addFile (const juce::File& file);

    /** Forgets a file registered by addFile() (it was renamed into place or deleted). */
    static void forgetFile (int slot);

    /** Creates the folder and any missing folders above it, one level at a time, remembering
        the ones this call created; false with error set if one cannot be created (the ones
        created are removed again). */
    static bool createFolders (const juce::File& folder, juce::String& error);

    /** Removes the folders createFolders() made, deepest first, as far as they are empty. */
    static void removeCreatedFolders();

    /** Keeps the folders createFolders() made: the run succeeded. */
    static void keepCreatedFolders();
};
