#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

/**
    The window in which the user names this track for the other Ostrel windows that compare
    with it: a text field holding the name shown now, selected so that typing replaces it, with
    OK and Cancel. Message thread.
*/
class RenameWindow
{
public:
    /** Opens the window over parent; on OK calls onRenamed (message thread) with the name to
        keep (renamedInstanceName), unless the parent has gone. */
    static void show (juce::Component& parent, const juce::String& shownName, const std::string& givenName,
                      std::function<void (const std::string&)> onRenamed);

    /** The name the user gives this instance (UTF-8; empty: the host's): what was typed,
        trimmed and cut to the longest name saved, except that the name shown (the host's or the
        default) confirmed unchanged while none was given stays empty. */
    static std::string renamedInstanceName (const std::string& givenName, const juce::String& shownName, const juce::String& typed);
};
