#pragma once

#include "display/CompareRegistry.h"
#include "display/GraphContent.h"
#include "display/ViewSettings.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <string>
#include <vector>

/**
    One graph's side of comparing tracks: the other instances the user ticked (by name, up to
    ViewLimits::maxComparedTracks), each read from its CompareSource into a ComparedTrack the graph draws.
    A ticked name is looked up among the present sources other than this graph's own; one not
    present (a project restored before that track exists) stays ticked and shows nothing until a
    source of that name appears. A source that was shown and goes away is dropped from the
    choices at once; one that is renamed keeps its tick under its new name. Either way
    takeChoicesChanged() then says the choices the owner saves have changed.
    While a source is shown this selection counts as one of its viewers, so its owner publishes.
    update() reads what was published; the tracks only change there, so what the tests read is
    what is drawn. Message thread (or a thread holding its lock).
*/
class CompareSelection
{
public:
    /** A row of the Compare menu. */
    struct MenuEntry
    {
        juce::String name;
        juce::Colour colour;
        bool ticked = false;
        bool present = false; ///< false: a ticked name no present source has (greyed)
    };

    /** A selection for the graph of the own source (left out of everything; may be null). */
    explicit CompareSelection (std::shared_ptr<CompareSource> ownSource);
    ~CompareSelection();

    /** The name of this graph's own source (empty without one). */
    juce::String getOwnName() const { return own != nullptr ? own->getName() : juce::String(); }

    /** The ticked names, in order; excess names (past the limit) and repeats are left out. */
    void setChoices (const std::vector<std::string>& names);
    const std::vector<std::string>& getChoices() const noexcept { return choiceNames; }

    /** True once after the choices changed by themselves (a shown source went away or was
        renamed). */
    bool takeChoicesChanged() noexcept;

    /** Follows the registry (sources coming, going, renamed) and reads the shown sources' new
        levels. True when something drawn changed. */
    bool update();

    /** The other present sources in the registry's order, ticked or not, then the ticked names
        no present source has. */
    std::vector<MenuEntry> menuEntries() const;

    /** The choices with that name ticked or unticked: appended when absent (unless the most are
        ticked already), taken out when present. */
    static std::vector<std::string> toggled (const std::vector<std::string>& names, const std::string& name);

    /** The shown sources as the graph draws them (ticked and present, in the order of the
        choices), with their latest levels. */
    const std::vector<ComparedTrack>& getTracks() const noexcept { return tracks; }

private:
    void resolve();

    juce::SharedResourcePointer<CompareRegistry> registry;
    std::shared_ptr<CompareSource> own;
    std::vector<std::string> choiceNames;
    std::vector<std::shared_ptr<CompareSource>> sources; ///< the shown ones, one per track
    std::vector<ComparedTrack> tracks;
    std::vector<juce::uint32> sequences;                 ///< the last publication read of each
    SpectrumCurve incoming;
    juce::uint32 seenVersion = 0;
    juce::uint32 nextRevision = 1;
    bool choicesChanged = false;
};
