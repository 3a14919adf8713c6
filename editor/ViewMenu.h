#pragma once

#include "display/CompareSelection.h"
#include "display/ViewSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>
#include <vector>

/**
    The view menu a right-click on the graph opens, with ticks on the current choices: Peak
    hold, Tilt and Channel submenus, Note names, Capture/Clear reference, Reset peaks, the
    Weighting and Range submenus, the Spectrogram submenu (its modes and a History submenu),
    "Zoom: whole range" (enabled while zoomed), the Compare submenu (None, the other instances,
    Masking and Rename this track, these only while there are others to compare with) and, last,
    the Filters submenu. Each submenu reads one table of choices. A picked item becomes an Action: new view
    settings, or one of the commands the graph carries out. Message thread.
*/
class ViewMenu
{
public:
    /** What the menu shows besides the views. */
    struct State
    {
        ViewSettings views;
        bool hasReference = false;
        bool holdingPeaks = false;

        /** The Compare submenu's rows; none: no Compare submenu. */
        std::optional<std::vector<CompareSelection::MenuEntry>> compare;
    };

    /** What a picked item asks for. */
    struct Action
    {
        enum class Kind
        {
            none,
            views, ///< new view settings (in views)
            captureReference,
            clearReference,
            resetPeaks,
            rename
        };

        Kind kind = Kind::none;
        ViewSettings views;
    };

    /** The menu for that state; remembers its Compare rows for actionFor(). */
    juce::PopupMenu create (const State& state);

    /** What item itemId (0: none) of the last menu made asks for, given the current views. A
        choice that changes no view is no action. */
    Action actionFor (int itemId, const ViewSettings& current) const;

private:
    std::vector<std::string> compareNames; ///< the Compare menu's rows when it was made
};
