/*
 * Keeps one graph's compared tracks in step with the shared registry. setChoices() stores the
 * ticked names, and resolve() matches them to present sources, adding this selection as a viewer
 * of each source it shows and removing it from each it drops. update() runs resolve() again only
 * when the registry's version moved, then copies each shown source's newest publication into its
 * track. The vectors sources, tracks and sequences run in parallel: index k of each describes the
 * same shown source, and all three are rebuilt together.
 */
#include "display/CompareSelection.h"

#include <algorithm>
#include <utility>

namespace
{
bool contains (const std::vector<std::string>& names, const std::string& name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}
} // namespace

CompareSelection::CompareSelection (std::shared_ptr<CompareSource> ownSource) : own (std::move (ownSource))
{
    resolve();
}

// Gives back every viewer count this selection holds, so sources it showed lose it as a reader.
CompareSelection::~CompareSelection()
{
    for (auto& source : sources)
        if (source != nullptr)
            source->removeViewer();
}

void CompareSelection::setChoices (const std::vector<std::string>& names)
{
    std::vector<std::string> kept;

    // Empty names and repeats are dropped and the list is cut at the limit, so {"A", "", "A", "B"}
    // becomes {"A", "B"}.
    for (const auto& name : names)
        if (! name.empty() && ! contains (kept, name) && (int) kept.size() < ViewLimits::maxComparedTracks)
            kept.push_back (name);

    // The cleaned list is compared, so a call that differs only by repeats or empty names also
    // returns here without resolving.
    if (kept == choiceNames)
        return;

    choiceNames = std::move (kept);
    resolve();
}

bool CompareSelection::takeChoicesChanged() noexcept
{
    return std::exchange (choicesChanged, false);
}

void CompareSelection::resolve()
{
    // The version first: a change after it is found again by the next update().
    seenVersion = registry->getVersion();
    const auto present = registry->getSources();

    const auto isPresent = [&present] (const std::shared_ptr<CompareSource>& source) {
        return std::find (present.begin(), present.end(), source) != present.end();
    };

    // Shown sources that went away leave the choices; renamed ones keep their ticks.
    for (size_t k = 0; k < sources.size(); ++k)
    {
        auto& track = tracks[k];

        // The name removed is the one last seen, so a source renamed and then removed between two
        // looks takes its old name out of the choices.
        if (! isPresent (sources[k]))
        {
            choiceNames.erase (std::remove (choiceNames.begin(), choiceNames.end(), track.name.toStdString()), choiceNames.end());
            sources[k]->removeViewer();
            sources[k] = nullptr;
            choicesChanged = true;
            continue;
        }

        const auto name = sources[k]->getName();

        // The choice is renamed too, so the name match below still finds this track under its new
        // name.
        if (name != track.name)
        {
            std::replace (choiceNames.begin(), choiceNames.end(), track.name.toStdString(), name.toStdString());
            track.name = name;
            choicesChanged = true;
        }

        track.colour = sources[k]->getColour();
    }

    // In the order of the choices: the shown ones kept, the others looked up by name.
    std::vector<std::shared_ptr<CompareSource>> nextSources;
    std::vector<ComparedTrack> nextTracks;
    std::vector<juce::uint32> nextSequences;

    for (const auto& name : choiceNames)
    {
        const auto text = juce::String::fromUTF8 (name.c_str());
        auto kept = false;

        for (size_t k = 0; k < sources.size() && ! kept; ++k)
        {
            if (sources[k] == nullptr || tracks[k].name != text)
                continue;

            // exchange leaves the old slot null, so the removal loop below keeps the viewer that
            // moves with the track, and this track cannot be claimed a second time.
            nextSources.push_back (std::exchange (sources[k], nullptr));
            nextTracks.push_back (std::move (tracks[k]));
            nextSequences.push_back (sequences[k]);
            kept = true;
        }

        for (size_t s = 0; s < present.size() && ! kept; ++s)
        {
            const auto& source = present[s];
            // One source never fills two choices. Among several present sources of one name, the
            // first in registry order that is not yet taken wins.
            const auto taken = std::find (nextSources.begin(), nextSources.end(), source) != nextSources.end();

            if (source == own || taken || source->getName() != text)
                continue;

            source->addViewer();
            nextSources.push_back (source);
            nextTracks.push_back ({ text, source->getColour(), {}, nextRevision++ });
            // A sequence of 0 differs from any finished publication, whose counter is even and at
            // least 2, so the first update() takes whatever was published.
            nextSequences.push_back (0);
            kept = true;
        }
    }

    // The unticked ones; the moved ones hold no source any more.
    for (auto& source : sources)
        if (source != nullptr)
            source->removeViewer();

    sources = std::move (nextSources);
    tracks = std::move (nextTracks);
    sequences = std::move (nextSequences);
}

bool CompareSelection::update()
{
    auto changed = false;

    if (registry->getVersion() != seenVersion)
    {
        resolve();
        changed = true;
    }

    for (size_t k = 0; k < sources.size(); ++k)
    {
        // Reading into the spare incoming keeps a failed or torn copy off the drawn curve. An
        // equal curve is not counted as a change, and the swap keeps both buffers for reuse.
        if (sources[k]->read (incoming, sequences[k]) && incoming != tracks[k].curve)
        {
            std::swap (tracks[k].curve, incoming);
            tracks[k].revision = nextRevision++;
            changed = true;
        }
    }

    return changed;
}

std::vector<CompareSelection::MenuEntry> CompareSelection::menuEntries() const
{
    std::vector<MenuEntry> entries;

    for (const auto& source : registry->getSources())
    {
        if (source == own)
            continue;

        const auto ticked = std::find (sources.begin(), sources.end(), source) != sources.end();
        entries.push_back ({ source->getName(), source->getColour(), ticked, true });
    }

    for (const auto& name : choiceNames)
    {
        const auto text = juce::String::fromUTF8 (name.c_str());

        // A ticked name without a track matches no present source. It is listed greyed, after the
        // present sources.
        if (std::none_of (tracks.begin(), tracks.end(), [&text] (const ComparedTrack& t) { return t.name == text; }))
            entries.push_back ({ text, juce::Colours::grey, true, false });
    }

    return entries;
}

std::vector<std::string> CompareSelection::toggled (const std::vector<std::string>& names, const std::string& name)
{
    auto result = names;
    const auto it = std::find (result.begin(), result.end(), name);

    // Only the first match is taken out. Adding is refused for an empty name or a full list, and
    // the list then comes back unchanged.
    if (it != result.end())
        result.erase (it);
    else if ((int) result.size() < ViewLimits::maxComparedTracks && ! name.empty())
        result.push_back (name);

    return result;
}
