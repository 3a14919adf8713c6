#include "standalone/OstrelStandaloneWindow.h"

#include "style/Palette.h"

OstrelStandaloneWindow::OstrelStandaloneWindow (const juce::String& title, juce::PropertySet& settings)
    : StandaloneFilterWindow (title, juce::Colour (Palette::background), &settings, false)
{
    // The framework mutes the input of any processor with inputs and outputs, and remembers
    // that choice; this one plays nothing, so its input is always heard.
    pluginHolder->getMuteInputValue().setValue (false);

    const auto width = settings.getIntValue (widthSetting, 0);
    const auto height = settings.getIntValue (heightSetting, 0);

    // Through the constrainers, so a remembered size below the editor's minimum or beyond the
    // screen is corrected.
    if (width > 0 && height > 0)
        setBoundsConstrained (getBounds().withSize (width, height));
}

OstrelStandaloneWindow::~OstrelStandaloneWindow() = default;

void OstrelStandaloneWindow::resized()
{
    StandaloneFilterWindow::resized();

    // Resizes while the framework's window is being built reach only its own resized(), so the
    // editor's default size is never taken for the user's.
    auto* settings = pluginHolder != nullptr ? pluginHolder->settings.get() : nullptr;

    if (settings != nullptr && ! isMinimised() && ! isFullScreen())
    {
        settings->setValue (widthSetting, getWidth());
        settings->setValue (heightSetting, getHeight());
    }
}
