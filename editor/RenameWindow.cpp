#include "editor/RenameWindow.h"

#include "display/CompareName.h"
#include "display/ViewLimits.h"

void RenameWindow::show (juce::Component& parent, const juce::String& shownName, const std::string& givenName,
                         std::function<void (const std::string&)> onRenamed)
{
    auto* window = new juce::AlertWindow ("Rename", "The name other Ostrel windows show this track by (empty: the host's):",
                                          juce::MessageBoxIconType::NoIcon, &parent);
    window->addTextEditor ("name", shownName);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeParent = juce::Component::SafePointer<juce::Component> (&parent), window, shownName, givenName, onRenamed = std::move (onRenamed)] (int result) {
        if (result == 1 && safeParent != nullptr)
            onRenamed (renamedInstanceName (givenName, shownName, window->getTextEditorContents ("name")));
    }), true);

    // Typing replaces the name at once.
    if (auto* field = window->getTextEditor ("name"))
    {
        field->grabKeyboardFocus();
        field->selectAll();
    }
}

std::string RenameWindow::renamedInstanceName (const std::string& givenName, const juce::String& shownName, const juce::String& typed)
{
    const auto name = CompareName::trimmed (typed).substring (0, ViewLimits::maxTrackNameLength);

    // The host's (or the default) name confirmed as it was shown stays the host's, so that it
    // keeps following the track's name in the host.
    if (givenName.empty() && name == shownName)
        return {};

    return name.toStdString();
}
