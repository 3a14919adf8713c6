#include "tools/SafeOutputFile.h"

namespace
{
juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}
} // namespace

SafeOutputFile::SafeOutputFile (const juce::File& targetFile)
    : target (targetFile),
      temporary (targetFile, juce::TemporaryFile::useHiddenFile)
{
}

SafeOutputFile::~SafeOutputFile()
{
    stream.reset();
    temporary.deleteTemporaryFile();
}

juce::String SafeOutputFile::checkTarget (const juce::File& file)
{
    const auto folder = file.getParentDirectory();

    if (file.isDirectory())
        return "cannot write " + quoted (file) + ": it is a folder";

    if (! folder.exists())
        return "cannot write " + quoted (file) + ": the folder " + quoted (folder) + " does not exist";

    if (! folder.isDirectory())
        return "cannot write " + quoted (file) + ": " + quoted (folder) + " is not a folder";

    if (! folder.hasWriteAccess())
        return "cannot write " + quoted (file) + ": no permission to write in " + quoted (folder);

    return {};
}

juce::String SafeOutputFile::describeFailure (const juce::Result& status) const
{
    // A short write sets no error status: the system only refuses the next one.
    return "writing " + quoted (target) + " failed: "
           + (status.failed() ? status.getErrorMessage()
                              : juce::String ("not all data could be written (disk full or file too large?)"));
}

juce::String SafeOutputFile::getWriteError() const
{
    return describeFailure (stream != nullptr ? stream->getStatus() : juce::Result::ok());
}

bool SafeOutputFile::open (juce::String& error)
{
    error = checkTarget (target);

    if (error.isNotEmpty())
        return false;

    stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
    {
        error = "cannot write " + quoted (target) + ": " + stream->getStatus().getErrorMessage();
        stream.reset();
        return false;
    }

    return true;
}

bool SafeOutputFile::commit (juce::String& error)
{
    if (stream == nullptr)
    {
        error = "cannot write " + quoted (target) + ": the file was never opened";
        return false;
    }

    // A short write (a full disk, a file-size limit) leaves the status untouched but keeps
    // bytes in the buffer, so the position and the file's size disagree.
    stream->flush();
    const auto status = stream->getStatus();
    const auto expectedSize = stream->getPosition();
    stream.reset();

    if (status.failed() || temporary.getFile().getSize() != expectedSize)
    {
        error = describeFailure (status);
        temporary.deleteTemporaryFile();
        return false;
    }

    if (! temporary.overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + quoted (target) + ": renaming the finished file into place failed";
        temporary.deleteTemporaryFile();
        return false;
    }

    return true;
}
