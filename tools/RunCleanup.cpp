#include "tools/RunCleanup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int maxFiles = 8;
constexpr size_t maxPathBytes = PATH_MAX;
constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP, SIGPIPE };

struct FileSlot
{
    char path[maxPathBytes] {};
    std::atomic<bool> used { false };
};

FileSlot files[maxFiles];

// The deepest folder createFolders() was asked for, how many levels of it were missing, and how
// many of those (from the top) it has created so far.
char deepestFolder[maxPathBytes] {};
std::atomic<int> missingLevels { 0 };
std::atomic<int> createdLevels { 0 };

bool errorsOnTerminal = false;

static_assert (std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
               "the signal handler reads these");

bool copyPath (const juce::String& path, char* destination) noexcept
{
    const auto* text = path.toRawUTF8();
    const auto length = std::strlen (text);

    if (length >= maxPathBytes)
        return false;

    std::memcpy (destination, text, length + 1);
    return true;
}

/** Async-signal-safe: works on a copy of the recorded path with rmdir only. */
void removeFolders() noexcept
{
    const auto missing = missingLevels.exchange (0);
    const auto created = createdLevels.exchange (0);
    char path[maxPathBytes];
    std::memcpy (path, deepestFolder, maxPathBytes);
    auto length = std::strlen (path);

    auto dropLastLevel = [&path, &length] {
        while (length > 1 && path[length - 1] != '/')
            --length;

        if (length > 1)
            --length;

        path[length] = '\0';
    };

    for (int i = created; i < missing; ++i)
        dropLastLevel();

    for (int i = 0; i < created; ++i)
    {
        // A folder that is not empty holds something that is not this run's, and so do the
        // ones above it. One not made yet (a signal between counting it and mkdir) is passed.
        if (rmdir (path) != 0 && errno != ENOENT)
            break;

        dropLastLevel();
    }
}

void writeError (const char* text) noexcept
{
    // Clears a progress line the message would otherwise be appended to.
    // clang-format off
    if (errorsOnTerminal)
        [[maybe_unused]] const auto cleared = write (STDERR_FILENO, "\r\033[K", 4);
    // clang-format on

    [[maybe_unused]] const auto written = write (STDERR_FILENO, text, std::strlen (text));
}

extern "C" void onSignal (int signalNumber)
{
    for (auto& slot : files)
        if (slot.used.load())
            unlink (slot.path);

    removeFolders();

    // A closed pipe on standard output ends the program quietly, as it ends any filter.
    if (signalNumber == SIGINT)
        writeError ("ostrel-render: error: interrupted (SIGINT); unfinished outputs removed\n");
    else if (signalNumber == SIGTERM)
        writeError ("ostrel-render: error: terminated (SIGTERM); unfinished outputs removed\n");
    else if (signalNumber == SIGHUP)
        writeError ("ostrel-render: error: the terminal hung up (SIGHUP); unfinished outputs removed\n");

    // Ends with the signal itself, so a calling shell or script sees what stopped the program.
    signal (signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset (&only);
    sigaddset (&only, signalNumber);
    sigprocmask (SIG_UNBLOCK, &only, nullptr);
    raise (signalNumber);
    _exit (128 + signalNumber);
}
} // namespace

void RunCleanup::installSignalHandlers()
{
    errorsOnTerminal = isatty (STDERR_FILENO) != 0;

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigfillset (&action.sa_mask);

    for (const auto signalNumber : handledSignals)
    {
        struct sigaction previous = {};

        if (sigaction (signalNumber, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;

        sigaction (signalNumber, &action, nullptr);
    }

    signal (SIGXFSZ, SIG_IGN);
}

int RunCleanup::addFile (const juce::File& file)
{
    for (int i = 0; i < maxFiles; ++i)
    {
        if (files[i].used.load())
            continue;

        if (! copyPath (file.getFullPathName(), files[i].path))
            return -1;

        files[i].used.store (true);
        return i;
    }

    return -1;
}

void RunCleanup::forgetFile (int slot)
{
    if (slot >= 0 && slot < maxFiles)
        files[slot].used.store (false);
}

bool RunCleanup::createFolders (const juce::File& folder, juce::String& error)
{
    int missing = 0;

    for (auto level = folder; ! level.exists() && level.getParentDirectory() != level; level = level.getParentDirectory())
        ++missing;

    if (missing == 0)
        return true;

    auto fail = [&] (int errorNumber) {
        error = "cannot create the output folder '" + folder.getFullPathName() + "': "
                + juce::String (std::strerror (errorNumber));
        removeFolders();
        return false;
    };

    if (! copyPath (folder.getFullPathName(), deepestFolder))
        return fail (ENAMETOOLONG);

    missingLevels.store (missing);

    for (int i = missing - 1; i >= 0; --i)
    {
        auto level = folder;

        for (int up = 0; up < i; ++up)
            level = level.getParentDirectory();

        // Counted before it exists, so that a signal right after mkdir removes it too (the
        // removal passes over a folder that is not there yet).
        createdLevels.fetch_add (1);

        if (mkdir (level.getFullPathName().toRawUTF8(), 0777) != 0)
        {
            const auto errorNumber = errno;
            createdLevels.fetch_sub (1);
            return fail (errorNumber);
        }
    }

    return true;
}

void RunCleanup::removeCreatedFolders()
{
    removeFolders();
}

void RunCleanup::keepCreatedFolders()
{
    createdLevels.store (0);
    missingLevels.store (0);
}
