#pragma once

#include "standalone/OstrelStandaloneWindow.h"

/**
    The Standalone application: one OstrelStandaloneWindow, with the settings (audio device,
    plug-in state, window position and size) in the user's "Ostrel.settings" file, which on Linux
    lives in ~/.config.

    The framework calls every function on the message thread.
*/
class OstrelStandaloneApp final : public juce::JUCEApplication
{
public:
    OstrelStandaloneApp();

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** Opens the window. */
    void initialise (const juce::String& commandLine) override;

    /** Closes the window and writes the settings. */
    void shutdown() override;

    /** Saves the plug-in state; quits once no modal dialog is left open. */
    void systemRequestedQuit() override;

private:
    juce::ApplicationProperties properties;
    std::unique_ptr<OstrelStandaloneWindow> window;
};
