#include "standalone/SettingsFile.h"

#include "plugin/OstrelAudioProcessor.h"
#include "tools/SafeOutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* fileTag = "PROPERTIES";
constexpr const char* valueTag = "VALUE";

/** What a file of this mode is, for a message: "a FIFO". */
juce::String kindOf (mode_t mode)
{
    if (S_ISFIFO (mode))
        return "a FIFO";

    if (S_ISCHR (mode))
        return "a character device";

    if (S_ISBLK (mode))
        return "a block device";

    if (S_ISSOCK (mode))
        return "a socket";

    return "no regular file";
}

/** The element tree of the text if it passes the saved-state reader: the text is framed as a
    state blob (magic, length, text, zero byte), so exactly the rules that guard the processor's
    state guard the file, and only what that reader gives is parsed. */
std::unique_ptr<juce::XmlElement> readAsState (const juce::MemoryBlock& text)
{
    juce::MemoryOutputStream blob;
    blob.writeInt ((int) StateBlob::magic);
    blob.writeInt ((int) text.getSize());
    blob.write (text.getData(), text.getSize());
    blob.writeByte (0);
    return StateBlob::read (blob.getData(), (int) blob.getDataSize());
}
} // namespace

SettingsFile::SettingsFile (const juce::File& settingsFile) : file (settingsFile)
{
}

SettingsFile::~SettingsFile()
{
    save();
}

juce::String SettingsFile::load()
{
    clear();
    changed = false;

    // Looked at first, so that what is not a regular file is never opened.
    const auto path = file.getFullPathName();
    struct stat info = {};

    if (::stat (path.toRawUTF8(), &info) != 0 || S_ISDIR (info.st_mode))
        return {};

    if (! S_ISREG (info.st_mode))
        return "it is " + kindOf (info.st_mode) + ", not a regular file";

    if (info.st_size > maxFileBytes)
        return "it is larger than any settings file Ostrel writes";

    // Without blocking, in case a FIFO has taken its place since; what was opened is checked again.
    const auto descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

    if (descriptor < 0)
        return "it cannot be read (" + juce::String (std::strerror (errno)) + ")";

    juce::MemoryBlock text;
    juce::String damage;

    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        damage = "it is " + kindOf (info.st_mode) + ", not a regular file";
    }
    else
    {
        // One byte more than the limit, to see a file that has grown past it.
        text.setSize ((size_t) maxFileBytes + 1);
        size_t size = 0;

        while (size < text.getSize())
        {
            const auto got = ::read (descriptor, static_cast<char*> (text.getData()) + size, text.getSize() - size);

            if (got < 0 && errno == EINTR)
                continue;

            if (got < 0)
                damage = "it cannot be read (" + juce::String (std::strerror (errno)) + ")";

            if (got <= 0)
                break;

            size += (size_t) got;
        }

        if (size > (size_t) maxFileBytes)
            damage = "it is larger than any settings file Ostrel writes";

        text.setSize (size);
    }

    ::close (descriptor);

    if (damage.isEmpty())
        damage = take (text);

    if (damage.isNotEmpty())
        clear();

    changed = false;
    return damage;
}

juce::String SettingsFile::take (const juce::MemoryBlock& text)
{
    const auto xml = readAsState (text);

    if (xml == nullptr)
        return "it is not plain XML";

    if (! xml->hasTagName (fileTag))
        return "it holds no settings";

    // The values as the framework's settings file keeps them: text in "val", XML as the child.
    for (const auto* element : xml->getChildWithTagNameIterator (valueTag))
    {
        const auto name = element->getStringAttribute ("name");

        if (name.isEmpty())
            continue;

        const auto* child = element->getFirstChildElement();
        getAllProperties().set (name, child != nullptr && ! child->isTextElement()
                                          ? child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                          : element->getStringAttribute ("val"));
    }

    const auto storedState = getValue (pluginStateKey);

    if (storedState.isEmpty())
        return {};

    juce::MemoryBlock state;

    if (! state.fromBase64Encoding (storedState)
        || OstrelAudioProcessor::readState (state.getData(), (int) state.getSize()) == nullptr)
        return "its stored analyser state is refused";

    return {};
}

juce::File SettingsFile::setAside()
{
    for (int n = 1; n < 1000; ++n)
    {
        const auto aside = file.getSiblingFile (file.getFileName() + ".damaged" + (n > 1 ? "-" + juce::String (n) : juce::String()));
        const auto from = file.getFullPathName(), to = aside.getFullPathName();

        // Never over a name that is taken, by a link to nothing too: the system refuses to
        // replace one where it can, and the name is looked at first where it cannot.
        if (::renameat2 (AT_FDCWD, from.toRawUTF8(), AT_FDCWD, to.toRawUTF8(), RENAME_NOREPLACE) == 0)
            return aside;

        if (errno == EEXIST)
            continue;

        if (errno != EINVAL && errno != ENOSYS)
            return {};

        struct stat taken = {};

        if (::lstat (to.toRawUTF8(), &taken) == 0)
            continue;

        return std::rename (from.toRawUTF8(), to.toRawUTF8()) == 0 ? aside : juce::File();
    }

    return {};
}

bool SettingsFile::save()
{
    stopTimer();

    if (! savingEnabled || ! changed)
        return true;

    const auto text = createXml (fileTag)->toString();
    const auto bytes = text.getNumBytesAsUTF8();

    if (bytes > (size_t) maxFileBytes)
        return fail ("the settings would be larger than the " + juce::String (maxFileBytes) + " bytes a settings file may hold");

    // Only a regular file (or none) is replaced: a FIFO or a device found there is no place for
    // settings, and writing into one could wait for ever.
    struct stat info = {};

    if (::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode) && ! S_ISDIR (info.st_mode))
        return fail ("cannot write '" + file.getFullPathName() + "': it is " + kindOf (info.st_mode));

    // The folder is made when missing, as the framework's settings file does.
    if (const auto folder = file.getParentDirectory(); ! folder.exists())
        folder.createDirectory();

    SafeOutputFile output (file);
    juce::String error;

    if (! output.open (error))
        return fail (error);

    if (! output.getStream().write (text.toRawUTF8(), bytes))
        return fail (output.getWriteError());

    if (! output.commit (error))
        return fail (error);

    changed = false;
    failureTold = false;
    return true;
}

bool SettingsFile::fail (const juce::String& reason)
{
    if (! failureTold && onSaveFailed != nullptr)
        onSaveFailed (reason);

    failureTold = true;
    return false;
}

void SettingsFile::propertyChanged()
{
    changed = true;
    startTimer (saveDelayMs);
}

void SettingsFile::timerCallback()
{
    save();
}
