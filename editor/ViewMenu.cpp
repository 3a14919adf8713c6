/*
 * Builds the graph's right-click view menu from the current views and turns a picked item ID back
 * into an Action. Each group's item IDs are a base plus an index into that group's table, so
 * create() and actionFor() agree by reading the same tables. The Compare rows are the exception:
 * create() stores their names in compareNames, and actionFor() maps a row back to a source name
 * from that list. A Compare row therefore resolves only against the last menu create() made. Ticks
 * test each stored setting for exact equality with the table values, so a value outside a table
 * ticks no row.
 */
#include "editor/ViewMenu.h"

#include <iterator>

namespace
{
/** The choices of the view menu's submenus: one table each, in menu order. */
struct HoldChoice
{
    const char* name;
    float seconds;
};

// Item 100 plus the index; for example, item 102 picks index 2, which is 3 s. "Infinite" stores
// ViewSettings::holdForever rather than a count of seconds.
constexpr HoldChoice holdChoices[] = {
    { "Off", 0.0f }, { "1 s", 1.0f }, { "3 s", 3.0f }, { "10 s", 10.0f }, { "Infinite", ViewSettings::holdForever },
};

struct TiltChoice
{
    const char* name;
    float dbPerOctave;
};

// Item 200 plus the index; for example, item 202 sets +3 dB/oct.
constexpr TiltChoice tiltChoices[] = {
    { "0 dB/oct", 0.0f },
    { "+1.5 dB/oct", 1.5f },
    { "+3 dB/oct", 3.0f },
    { "+4.5 dB/oct", 4.5f },
    { "-3 dB/oct (white noise flat)", -3.0f },
};

// Menu item IDs: a base per submenu plus the index into its table.
enum MenuItem
{
    // The unnamed enumerators follow the one before them: captureItem is 401, clearItem 402,
    // resetPeaksItem 403, compareMaskingItem 5001 and renameItem 5002. Each table has to fit below
    // the next base; for example, spectrogramModes may hold at most 10 entries before it would
    // reach historyItems at 1010.
    holdItems = 100,
    tiltItems = 200,
    channelItems = 300,
    noteNamesItem = 400,
    captureItem,
    clearItem,
    resetPeaksItem,
    weightingItems = 800,
    rangeItems = 900,
    spectrogramItems = 1000,
    historyItems = 1010,
    wholeRangeItem = 1100,
    filterItems = 1200,
    compareNoneItem = 5000,
    compareMaskingItem,
    renameItem,
    compareSourceItems = 5100 ///< plus the row among the sources
};

// Returns the offset of itemId from base when it indexes the table, or -1 otherwise. For example,
// with base 1200 and a 4-entry table, item 1203 gives 3, while 1204 and 1199 both give -1.
template <typename Table>
int indexInRange (int itemId, int base, const Table& table)
{
    const auto index = itemId - base;
    return index >= 0 && index < (int) std::size (table) ? index : -1;
}
} // namespace

juce::PopupMenu ViewMenu::create (const State& state)
{
    const auto& settings = state.views;
    juce::PopupMenu hold, tilt, channel, weighting, range, menu;

    for (int k = 0; k < (int) std::size (holdChoices); ++k)
        hold.addItem (holdItems + k, holdChoices[k].name, true, settings.peakHoldSeconds == holdChoices[k].seconds);

    for (int k = 0; k < (int) std::size (tiltChoices); ++k)
        tilt.addItem (tiltItems + k, tiltChoices[k].name, true, settings.tiltDbPerOctave == tiltChoices[k].dbPerOctave);

    for (int k = 0; k < numChannelModes; ++k)
        channel.addItem (channelItems + k, channelModes[k].name, true, settings.channel == channelModes[k].mode);

    menu.addSubMenu ("Peak hold", hold);
    menu.addSubMenu ("Tilt", tilt);
    menu.addSubMenu ("Channel", channel);
    menu.addSeparator();
    menu.addItem (noteNamesItem, "Note names", true, settings.noteNames);
    menu.addSeparator();
    // Capture is always enabled. Clear is enabled only while a reference exists, and Reset peaks
    // only while peaks are held.
    menu.addItem (captureItem, "Capture reference");
    menu.addItem (clearItem, "Clear reference", state.hasReference);
    menu.addItem (resetPeaksItem, "Reset peaks", state.holdingPeaks);

    // Last, so that the rows above keep their places.
    const auto& modes = FrequencyWeighting::modes;

    for (int k = 0; k < (int) std::size (modes); ++k)
        weighting.addItem (weightingItems + k, modes[k].menuText, true, settings.weighting == modes[k].mode);

    menu.addSeparator();
    menu.addSubMenu ("Weighting", weighting);

    for (int k = 0; k < (int) std::size (LevelAxis::ranges); ++k)
        range.addItem (rangeItems + k, juce::String (LevelAxis::ranges[k].rangeDb) + " dB", true,
                       settings.levelRangeDb == LevelAxis::ranges[k].rangeDb);

    menu.addSubMenu ("Range", range);
    juce::PopupMenu spectrogramMenu, history;

    for (int k = 0; k < (int) std::size (ViewSettings::spectrogramModes); ++k)
        spectrogramMenu.addItem (spectrogramItems + k, ViewSettings::spectrogramModes[k].menuText, true,
                                 settings.spectrogram == ViewSettings::spectrogramModes[k].mode);

    // The history table's values are compared after conversion to float, matching the type of
    // spectrogramSeconds.
    for (int k = 0; k < (int) std::size (ViewSettings::spectrogramHistoryChoices); ++k)
        history.addItem (historyItems + k, juce::String (ViewSettings::spectrogramHistoryChoices[k]) + " s", true,
                         settings.spectrogramSeconds == (float) ViewSettings::spectrogramHistoryChoices[k]);

    spectrogramMenu.addSeparator();
    spectrogramMenu.addSubMenu ("History", history);
    menu.addSubMenu ("Spectrogram", spectrogramMenu);
    // Enabled only while the zoom is not the whole range, because picking it there would change
    // nothing.
    menu.addItem (wholeRangeItem, "Zoom: whole range", ! settings.zoom.isWhole());

    // Appended after every other row. In a host that runs each plug-in in a process of its own
    // no other instance is ever present, and only "None" is offered.
    compareNames.clear();

    if (state.compare)
    {
        juce::PopupMenu compare;
        const auto& entries = *state.compare;
        // Once the selection holds the maximum number of compared tracks, unticked rows are
        // disabled. Ticked rows stay enabled so that they can still be unticked.
        const auto full = (int) settings.compareSources.size() >= ViewLimits::maxComparedTracks;

        compare.addItem (compareNoneItem, "None", true, settings.compareSources.empty());

        if (! entries.empty())
            compare.addSeparator();

        for (const auto& entry : entries)
        {
            juce::PopupMenu::Item item (entry.name);
            // The ID is 5100 plus the row; for example, the third entry gets 5102. The row's name
            // is pushed next, so it matches this index.
            item.itemID = compareSourceItems + (int) compareNames.size();
            item.isTicked = entry.ticked;
            item.isEnabled = entry.ticked || ! full;
            // Instances that are not present are drawn grey but can still be picked.
            item.colour = entry.present ? entry.colour : juce::Colours::grey;
            compare.addItem (std::move (item));
            compareNames.push_back (entry.name.toStdString());
        }

        if (! entries.empty())
        {
            compare.addSeparator();
            compare.addItem (compareMaskingItem, "Masking", true, settings.compareMasking);
            compare.addItem (renameItem, "Rename this track...");
        }

        menu.addSeparator();
        menu.addSubMenu ("Compare", compare);
    }

    // The band filters: last, so that no row above moves.
    juce::PopupMenu filters;

    for (int k = 0; k < numFilterKinds; ++k)
        filters.addItem (filterItems + k, filterKinds[k].menuText, true, settings.filters == filterKinds[k].kind);

    menu.addSeparator();
    menu.addSubMenu ("Filters", filters);

    return menu;
}

// Commands return the current views unchanged together with their Kind. Any other item changes one
// field of a copy of the views. An unknown ID, or 0, leaves the copy equal to the current views
// and so gives no action.
ViewMenu::Action ViewMenu::actionFor (int itemId, const ViewSettings& current) const
{
    using Kind = Action::Kind;

    switch (itemId)
    {
        case captureItem: return { Kind::captureReference, current };
        case clearItem: return { Kind::clearReference, current };
        case resetPeaksItem: return { Kind::resetPeaks, current };
        case renameItem: return { Kind::rename, current };
        default: break;
    }

    auto settings = current;

    // The ID ranges do not overlap, so at most one branch matches. The Compare-source range is
    // tested last, against the names stored by the last create().
    if (const auto k = indexInRange (itemId, holdItems, holdChoices); k >= 0)
        settings.peakHoldSeconds = holdChoices[k].seconds;
    else if (const auto t = indexInRange (itemId, tiltItems, tiltChoices); t >= 0)
        settings.tiltDbPerOctave = tiltChoices[t].dbPerOctave;
    else if (const auto c = indexInRange (itemId, channelItems, channelModes); c >= 0)
        settings.channel = channelModes[c].mode;
    else if (itemId == noteNamesItem)
        settings.noteNames = ! settings.noteNames;
    else if (const auto w = indexInRange (itemId, weightingItems, FrequencyWeighting::modes); w >= 0)
        settings.weighting = FrequencyWeighting::modes[w].mode;
    else if (const auto r = indexInRange (itemId, rangeItems, LevelAxis::ranges); r >= 0)
        settings.levelRangeDb = LevelAxis::ranges[r].rangeDb;
    else if (const auto m = indexInRange (itemId, spectrogramItems, ViewSettings::spectrogramModes); m >= 0)
        settings.spectrogram = ViewSettings::spectrogramModes[m].mode;
    else if (const auto h = indexInRange (itemId, historyItems, ViewSettings::spectrogramHistoryChoices); h >= 0)
        settings.spectrogramSeconds = (float) ViewSettings::spectrogramHistoryChoices[h];
    else if (itemId == wholeRangeItem)
        settings.zoom = {};
    else if (itemId == compareNoneItem)
        settings.compareSources.clear();
    else if (itemId == compareMaskingItem)
        settings.compareMasking = ! settings.compareMasking;
    else if (const auto f = indexInRange (itemId, filterItems, filterKinds); f >= 0)
        settings.filters = filterKinds[f].kind;
    else if (const auto row = indexInRange (itemId, compareSourceItems, compareNames); row >= 0)
        settings.compareSources = CompareSelection::toggled (settings.compareSources, compareNames[(size_t) row]);

    // A choice that changes nothing gives no action; for example, picking "3 s" while the hold is
    // already 3 s, or "None" with nothing compared.
    if (settings == current)
        return {};

    return { Kind::views, settings };
}
