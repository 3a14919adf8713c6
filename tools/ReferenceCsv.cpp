/*
 * Reads a band table written by LevelTableWriter::writeLevels back as a SpectrumCurve for
 * comparison. read checks the path, kind and size of the file and its bytes, then hands the text
 * to parse. parse checks the header, each row's band index, frequency and dB level, and infers the
 * resolution from the frequency spacing. On any refusal both return a default SpectrumCurve with
 * error set, and a time series is refused by its first column in both.
 */
#include "tools/ReferenceCsv.h"

#include "engine/BandPlan.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"
#include "plugin/ViewStateXml.h"
#include "tools/LevelTableWriter.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

namespace
{
/** Why a time series of the tool (its first line starts with its time column) is refused. */
constexpr const char* seriesRefusal = "a --series table cannot be a reference";
} // namespace

// Bands per octave come from the count and the ends: 31 frequencies from 20 Hz to 20480 Hz span
// log2 (1024) = 10 octaves, giving 30 / 10 = 3. The lowest resolution within 2% of that is taken.
int ReferenceCsv::resolutionOf (const std::vector<double>& frequencies)
{
    // Fewer than two frequencies, a first one not above 0, or a last one not above the first give
    // -1.
    if (frequencies.size() < 2 || ! (frequencies.front() > 0.0) || ! (frequencies.back() > frequencies.front()))
        return -1;

    // Across the whole table, so that the rounding of each frequency hardly matters.
    const auto bandsPerOctave = (double) (frequencies.size() - 1) / std::log2 (frequencies.back() / frequencies.front());

    for (int r = 0; r <= BandPlan::maxResolution; ++r)
        if (std::abs (bandsPerOctave / BandPlan::bandsPerOctave (r) - 1.0) < 0.02)
            return r;

    return -1;
}

SpectrumCurve ReferenceCsv::parse (const juce::String& text, juce::String& error)
{
    auto refuse = [&error] (const juce::String& why) {
        error = why;
        return SpectrumCurve {};
    };

    // trimEnd drops trailing line breaks, so a final newline does not count as a band.
    const auto lines = juce::StringArray::fromLines (text.trimEnd());
    const juce::String header (LevelTableWriter::levelColumns);

    // A series is checked before the header, so it gets its own reason rather than the generic
    // one.
    if (! lines.isEmpty() && lines[0].startsWith (juce::String (LevelTableWriter::timeColumn) + ","))
        return refuse (seriesRefusal);

    // Extra columns after the level ones (peak, compared curves, note) are allowed and ignored.
    if (lines.isEmpty() || ! (lines[0] == header || lines[0].startsWith (header + ",")))
        return refuse ("it is not a band table written by ostrel-render (its first line must start with '" + header
                       + "')");

    const auto numBands = lines.size() - 1;

    if (numBands < 2 || numBands > SpectrumCurve::maxValues)
        return refuse ("it holds " + juce::String (numBands) + (numBands == 1 ? " band" : " bands") + "; a reference needs 2 to "
                       + juce::String (SpectrumCurve::maxValues));

    const auto levelRange = "from " + juce::String ((int) LevelScaling::floorDb) + " to "
                            + juce::String ((int) ViewLimits::maxReferenceDb) + " dB";
    SpectrumCurve reference;

    for (int i = 1; i < lines.size(); ++i)
    {
        const auto cells = juce::StringArray::fromTokens (lines[i], ",", "");
        // Four cells are required, although the rms cell is not read.
        const bool complete = cells.size() >= 4;
        const auto band = complete ? NumberText::toDouble (cells[0].toStdString()) : std::nullopt;
        const auto frequency = complete ? NumberText::toDouble (cells[1].toStdString()) : std::nullopt;
        const auto level = complete ? NumberText::toDouble (cells[2].toStdString()) : std::nullopt;

        if (! band || *band != i - 1 || ! frequency || ! level)
            return refuse ("line " + juce::String (i + 1) + " is not band " + juce::String (i - 1)
                           + " with a frequency and a level in dB");

        // Written this way, the comparison also refuses a NaN level.
        if (! (*level >= LevelScaling::floorDb && *level <= ViewLimits::maxReferenceDb))
            return refuse ("line " + juce::String (i + 1) + " has a level outside " + levelRange);

        reference.frequencies.push_back (*frequency);
        reference.levelsDb.push_back ((float) *level);
    }

    reference.resolution = resolutionOf (reference.frequencies);

    if (reference.resolution < 0)
        return refuse ("its frequencies do not ascend from above 0 Hz at the spacing of one of the resolutions");

    // Spacing right on average can still hide a frequency out of order inside the table, so the
    // view state's own check runs as well.
    if (! ViewStateXml::isValidReference (reference))
        return refuse ("its frequencies must ascend from above 0 Hz");

    return reference;
}

SpectrumCurve ReferenceCsv::read (const juce::File& file, juce::String& error)
{
    auto refuse = [&error] (const juce::String& why) {
        error = why;
        return SpectrumCurve {};
    };

    std::error_code ignored;
    // Errors are not read here: a path whose status cannot be found fails the checks that follow.
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), ignored);

    if (std::filesystem::is_directory (status))
        return refuse ("it is a folder, not a file");

    if (! std::filesystem::exists (status))
        return refuse ("no such file");

    // A device or a FIFO could block or never end; a table is always a file.
    if (! std::filesystem::is_regular_file (status))
        return refuse ("it is not a regular file (a device, FIFO or socket)");

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return refuse (in.getStatus().getErrorMessage());

    // At most one byte more than a table may hold, whatever size the file reports.
    juce::MemoryBlock bytes;
    // Reading stops one byte past the limit, so a file that reports a wrong size is still bounded
    // and an oversized one is still seen.
    in.readIntoMemoryBlock (bytes, maxFileBytes + 1);
    const auto* data = static_cast<const char*> (bytes.getData());
    const auto size = bytes.getSize();

    // A time series is told apart by its first line, however long it is.
    if (juce::String (data, std::min (size, (size_t) 16)).startsWith (juce::String (LevelTableWriter::timeColumn) + ","))
        return refuse (seriesRefusal);

    if ((juce::int64) size > maxFileBytes)
        return refuse ("it is larger than a band table can be");

    // A NUL byte marks the bytes as binary, and its offset goes into the reason.
    if (const auto* nul = static_cast<const char*> (std::memchr (data, 0, size)))
        return refuse ("it holds a NUL byte (at byte " + juce::String ((juce::int64) (nul - data)) + "), so it is not a text table");

    // The size fits in an int here because it was checked against maxFileBytes.
    return parse (juce::String::fromUTF8 (data, (int) size), error);
}
