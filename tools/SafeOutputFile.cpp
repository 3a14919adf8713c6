/*
 * Writes one output through a file descriptor so that a replaced regular file changes only once
 * the whole output is on the disk. open() asks inspect() what the target is. Standard output, and
 * a file it already writes to, share descriptor 1 without owning it. Devices and FIFOs are opened
 * in place. A regular or missing file gets a hidden sibling temporary file, registered with
 * RunCleanup before it is created. Writes go through DescriptorStream, which buffers and keeps the
 * first errno; finish() syncs and closes, and commit() renames the temporary over the resolved
 * target. Failure paths and the destructor unlink the temporary and forget its cleanup slot.
 */
#include "tools/SafeOutputFile.h"

#include "tools/RunCleanup.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// 16 KiB: a write that would overflow the buffer flushes it first, and a write of at least this
// size goes straight to the descriptor.
constexpr size_t bufferBytes = 1 << 14;
// Each attempt draws a new random name, and only EEXIST moves on to the next, so 16 collisions in
// a row end open() with an error.
constexpr int temporaryNameAttempts = 16;

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

juce::String systemError (int errorNumber)
{
    return juce::String (std::strerror (errorNumber));
}
} // namespace

/** A buffered stream into a file descriptor that keeps the first error the system reported. */
class SafeOutputFile::DescriptorStream : public juce::OutputStream
{
public:
    // closeWhenDone is false for standard output, whose descriptor must stay open after this
    // stream is gone.
    DescriptorStream (int fileDescriptor, bool closeWhenDone) : descriptor (fileDescriptor), owned (closeWhenDone)
    {
        buffer.reserve (bufferBytes);
    }

    // Closes only if still owned, since finish() clears owned after its own close; bytes still in
    // the buffer are not flushed here.
    ~DescriptorStream() override
    {
        if (owned)
            ::close (descriptor);
    }

    // Once an error is kept, writeOut() writes nothing, yet the buffer is still cleared.
    void flush() override
    {
        writeOut (buffer.data(), buffer.size());
        buffer.clear();
    }

    // Seeking is refused; output is only appended, which also suits FIFOs and devices that cannot
    // seek.
    bool setPosition (juce::int64) override { return false; }

    // Counts every byte write() accepted, including those still in the buffer.
    juce::int64 getPosition() override { return position; }

    // After the first error every call returns false without buffering. Example: with 16000 bytes
    // buffered, a 1000-byte write makes 17000 > 16384, so the 16000 are flushed and the 1000
    // buffered; a 20000-byte write is flushed past and written directly.
    bool write (const void* data, size_t numBytes) override
    {
        if (errorNumber != 0)
            return false;

        if (buffer.size() + numBytes > bufferBytes)
            flush();

        if (numBytes >= bufferBytes)
            writeOut (data, numBytes);
        else
            buffer.insert (buffer.end(), static_cast<const char*> (data), static_cast<const char*> (data) + numBytes);

        position += (juce::int64) numBytes;
        return errorNumber == 0;
    }

    /** Writes out the buffer and has the system put it on the disk, so that a file renamed into
        place afterwards is there whole after a crash too; false if any write or that failed. */
    bool sync()
    {
        flush();

        // fsync is skipped after an earlier error, since the result is false anyway.
        if (errorNumber == 0 && ::fsync (descriptor) != 0)
            errorNumber = errno;

        return errorNumber == 0;
    }

    /** Writes out the buffer and closes the descriptor if this stream owns it; false if any
        write or the close failed. */
    bool finish()
    {
        flush();

        if (owned)
        {
            // Cleared before closing so the destructor never closes the descriptor a second time,
            // even when this close fails.
            owned = false;

            if (::close (descriptor) != 0 && errorNumber == 0)
                errorNumber = errno;
        }

        return errorNumber == 0;
    }

    int getErrorNumber() const noexcept { return errorNumber; }

private:
    // Loops because write() may take fewer bytes than asked. EINTR is retried; a zero-byte write
    // counts as EIO so the loop cannot spin.
    void writeOut (const void* data, size_t numBytes)
    {
        const auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0 && errorNumber == 0)
        {
            const auto written = ::write (descriptor, bytes, numBytes);

            if (written < 0 && errno == EINTR)
                continue;

            if (written <= 0)
            {
                errorNumber = written < 0 ? errno : EIO;
                return;
            }

            bytes += written;
            numBytes -= (size_t) written;
        }
    }

    int descriptor;
    bool owned;
    std::vector<char> buffer;
    juce::int64 position = 0;
    int errorNumber = 0;
};

SafeOutputFile::SafeOutputFile (const juce::File& targetFile) : target (targetFile)
{
}

SafeOutputFile::SafeOutputFile (StandardOutput) : toStandardOutput (true)
{
}

// Resetting the stream first closes an owned descriptor before the temporary is unlinked.
SafeOutputFile::~SafeOutputFile()
{
    stream.reset();
    discardTemporary();
}

// Clears the temporary's name so a later call unlinks nothing.
void SafeOutputFile::discardTemporary()
{
    if (temporary != juce::File())
        ::unlink (temporary.getFullPathName().toRawUTF8());

    RunCleanup::forgetFile (cleanupSlot);
    cleanupSlot = -1;
    temporary = juce::File();
}

juce::String SafeOutputFile::getName() const
{
    return toStandardOutput ? juce::String ("standard output") : target.getFullPathName();
}

// stat follows links. An existing file is known by its own device and inode with an empty name. A
// missing one gets its folder's device and inode plus its file name, so two paths to the same new
// file compare equal.
std::optional<SafeOutputFile::Identity> SafeOutputFile::identify (const juce::File& file)
{
    struct stat info = {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0)
        return Identity { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino, {} };

    if (::stat (file.getParentDirectory().getFullPathName().toRawUTF8(), &info) == 0)
        return Identity { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino, file.getFileName() };

    return std::nullopt;
}

// fstat on descriptor 1 describes whatever standard output is connected to, file or not.
std::optional<SafeOutputFile::Identity> SafeOutputFile::standardOutputIdentity()
{
    struct stat info = {};

    if (::fstat (STDOUT_FILENO, &info) != 0)
        return std::nullopt;

    return Identity { (juce::uint64) info.st_dev, (juce::uint64) info.st_ino, {} };
}

std::optional<SafeOutputFile::Identity> SafeOutputFile::getIdentity() const
{
    return toStandardOutput ? standardOutputIdentity() : identify (target);
}

SafeOutputFile::Kind SafeOutputFile::inspect (juce::File& resolved, juce::String& problem) const
{
    if (toStandardOutput)
    {
        struct stat info = {};

        if (::fstat (STDOUT_FILENO, &info) != 0)
        {
            problem = "cannot write to standard output: it is closed";
            return Kind::refused;
        }

        return Kind::direct;
    }

    const auto path = target.getFullPathName();
    struct stat link = {};

    // lstat does not follow links, so a link to nothing passes here and is caught by stat below.
    if (::lstat (path.toRawUTF8(), &link) != 0)
    {
        const auto lookupError = errno;
        const auto folder = target.getParentDirectory();

        if (! folder.exists())
            problem = "cannot write " + quoted (target) + ": the folder " + quoted (folder) + " does not exist";
        else if (! folder.isDirectory())
            problem = "cannot write " + quoted (target) + ": " + quoted (folder) + " is not a folder";
        else if (! folder.hasWriteAccess())
            problem = "cannot write " + quoted (target) + ": no permission to write in " + quoted (folder);
        else if (lookupError != ENOENT)
            problem = "cannot write " + quoted (target) + ": " + systemError (lookupError);

        // A missing target with no problem found becomes Kind::missing; its temporary goes in the
        // target's own folder, since there is no link to follow.
        resolved = target;
        return problem.isEmpty() ? Kind::missing : Kind::refused;
    }

    struct stat info = {};

    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        // ENOENT when following a name that lstat found means the name is a link to nothing.
        const auto followError = errno;
        problem = "cannot write " + quoted (target) + ": "
                  + (S_ISLNK (link.st_mode) && followError == ENOENT ? juce::String ("it is a link to a file that does not exist")
                                                                     : systemError (followError));
        return Kind::refused;
    }

    if (S_ISDIR (info.st_mode))
    {
        problem = "cannot write " + quoted (target) + ": it is a folder";
        return Kind::refused;
    }

    if (S_ISCHR (info.st_mode) || S_ISFIFO (info.st_mode))
    {
        // Devices and FIFOs are written in place through the path as given.
        resolved = target;
        return Kind::direct;
    }

    if (! S_ISREG (info.st_mode))
    {
        problem = "cannot write " + quoted (target) + ": it is not a regular file, a character device or a FIFO";
        return Kind::refused;
    }

    // The file standard output already writes to (named /dev/stdout or /dev/fd/1, or by its
    // path while the shell redirects into it) is written through that descriptor, as "-" is:
    // replacing it would undo the redirection, such as the earlier lines of a log opened for
    // appending.
    if (const auto out = standardOutputIdentity();
        out && out->device == (juce::uint64) info.st_dev && out->inode == (juce::uint64) info.st_ino)
    {
        return Kind::standardOutput;
    }

    // The file at the end of any links is the one replaced, from within its own folder.
    char real[PATH_MAX];

    // realpath resolves every link and relative part, so the temporary is made beside the real
    // file and the rename replaces that file, leaving links as links.
    if (::realpath (path.toRawUTF8(), real) == nullptr)
    {
        problem = "cannot write " + quoted (target) + ": " + systemError (errno);
        return Kind::refused;
    }

    resolved = juce::File (juce::String::fromUTF8 (real));
    const auto folder = resolved.getParentDirectory();

    // Creating and renaming the temporary needs write access to the folder; the file's own
    // permission is not checked, since it is replaced rather than opened.
    if (! folder.hasWriteAccess())
    {
        problem = "cannot write " + quoted (target) + ": no permission to write in " + quoted (folder);
        return Kind::refused;
    }

    return Kind::regular;
}

// Runs inspect() and keeps only the problem; nothing is opened or created.
juce::String SafeOutputFile::check() const
{
    juce::File resolved;
    juce::String problem;
    inspect (resolved, problem);
    return problem;
}

bool SafeOutputFile::open (juce::String& error)
{
    error.clear();
    juce::File resolved;
    const auto kind = inspect (resolved, error);

    if (kind == Kind::refused)
        return false;

    if (toStandardOutput || kind == Kind::standardOutput)
    {
        stream = std::make_unique<DescriptorStream> (STDOUT_FILENO, false);
        return true;
    }

    if (kind == Kind::direct)
    {
        // No O_CREAT or O_TRUNC: the device or FIFO already exists. O_NOCTTY keeps a terminal from
        // becoming the controlling terminal; O_CLOEXEC keeps the descriptor out of child
        // processes.
        const auto descriptor = ::open (resolved.getFullPathName().toRawUTF8(), O_WRONLY | O_NOCTTY | O_CLOEXEC);

        if (descriptor < 0)
        {
            error = "cannot write " + quoted (target) + ": " + systemError (errno);
            return false;
        }

        stream = std::make_unique<DescriptorStream> (descriptor, true);
        return true;
    }

    // An existing file keeps its permissions when it is replaced, as cp keeps them.
    struct stat existing = {};
    // A missing target gives replacing false, so the new file keeps the 0666 mode less the umask.
    const bool replacing = kind == Kind::regular && ::stat (resolved.getFullPathName().toRawUTF8(), &existing) == 0;
    finalFile = resolved;
    juce::Random random;

    for (int attempt = 0; attempt < temporaryNameAttempts; ++attempt)
    {
        // Example: "mix.wav" gives ".mix_temp" plus 16 hex digits plus ".wav" in the same folder,
        // so the final rename stays within one file system.
        const auto name = "." + resolved.getFileNameWithoutExtension() + "_temp"
                          + juce::String::toHexString (random.nextInt64()) + resolved.getFileExtension();
        temporary = resolved.getSiblingFile (name);
        // Registered before the file exists, so a signal that arrives right after the open still
        // finds it.
        cleanupSlot = RunCleanup::addFile (temporary);

        if (cleanupSlot < 0)
        {
            temporary = juce::File();
            error = "cannot write " + quoted (target) + ": its path is too long";
            return false;
        }

        // O_EXCL makes the open fail with EEXIST instead of reusing a file already there.
        const auto descriptor = ::open (temporary.getFullPathName().toRawUTF8(),
                                        O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);

        if (descriptor >= 0)
        {
            // The mask keeps all permission bits, including setuid, setgid and sticky.
            if (replacing)
                ::fchmod (descriptor, existing.st_mode & 07777);

            stream = std::make_unique<DescriptorStream> (descriptor, true);
            return true;
        }

        const auto openError = errno;
        // Each failed attempt releases its slot, so the retries do not fill RunCleanup's table.
        RunCleanup::forgetFile (cleanupSlot);
        cleanupSlot = -1;
        temporary = juce::File();

        if (openError != EEXIST)
        {
            error = "cannot write " + quoted (target) + ": " + systemError (openError);
            return false;
        }
    }

    error = "cannot write " + quoted (target) + ": no unused name for a temporary file";
    return false;
}

juce::OutputStream& SafeOutputFile::getStream() noexcept
{
    jassert (stream != nullptr);
    return *stream;
}

juce::String SafeOutputFile::getWriteError() const
{
    // Error number 0 (no stream, or nothing recorded) gives the generic sentence.
    const auto errorNumber = stream != nullptr ? stream->getErrorNumber() : 0;
    const auto name = toStandardOutput ? getName() : quoted (target);
    return "writing " + name + " failed: "
           + (errorNumber != 0 ? systemError (errorNumber) : juce::String ("not all data could be written"));
}

bool SafeOutputFile::finish (juce::String& error)
{
    // Returns true again after a successful finish; finished is set only on success.
    if (finished)
        return true;

    if (stream == nullptr)
    {
        error = "cannot write " + getName() + ": the file was never opened";
        return false;
    }

    // A temporary file is on the disk before it replaces its target.
    if (! (temporary == juce::File() || stream->sync()) || ! stream->finish())
    {
        // When sync() fails, finish() is skipped, and resetting the stream then closes the
        // descriptor through its destructor before the temporary is unlinked.
        error = getWriteError();
        stream.reset();
        discardTemporary();
        return false;
    }

    stream.reset();
    finished = true;
    return true;
}

bool SafeOutputFile::commit (juce::String& error)
{
    if (! finish (error))
        return false;

    // Direct outputs have no temporary, so finishing them is all.
    if (temporary == juce::File())
        return true;

    // The rename targets finalFile, the resolved path, so a link at the target's path stays a
    // link.
    if (::rename (temporary.getFullPathName().toRawUTF8(), finalFile.getFullPathName().toRawUTF8()) != 0)
    {
        error = "cannot write " + quoted (target) + ": renaming the finished file into place failed: " + systemError (errno);
        // On a failed rename the temporary is removed and the target stays as it was.
        discardTemporary();
        return false;
    }

    // The file is now the target, so forgetting the slot keeps a later signal from deleting it.
    RunCleanup::forgetFile (cleanupSlot);
    cleanupSlot = -1;
    temporary = juce::File();
    return true;
}
