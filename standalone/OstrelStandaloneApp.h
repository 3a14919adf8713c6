#pragma once

#include "standalone/OstrelStandaloneWindow.h"
#include "standalone/SettingsFile.h"

/**
    The Standalone application: one OstrelStandaloneWindow, with the settings (audio device,
    plug-in state, window position and size) in the user's "Ostrel.settings" file, which on Linux
    lives in ~/.config.

    Before any window is made it answers --help and --version, refuses other arguments, and
    ends with a one-line message when there is no display to open a window on. A settings file
    that SettingsFile cannot use is renamed aside (or, where it cannot be, left alone and nothing
    saved), said so on standard error, and the application starts with the default settings;
    settings that cannot be saved are said so there once.

    Exit status: 0 on a normal quit, --help and --version; 1 without a display; 2 for an
    unknown argument.

    The framework calls every function on the message thread.
*/
class OstrelStandaloneApp final : public juce::JUCEApplication
{
public:
    OstrelStandaloneApp();
    ~OstrelStandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

    /** Answers the command line, or opens the settings and the window. */
    void initialise (const juce::String& commandLine) override;

    /** Closes the window and writes the settings. */
    void shutdown() override;

    /** Saves the plug-in state; quits once no modal dialog is left open. */
    void systemRequestedQuit() override;

private:
    /** The settings from the user's settings file; when it cannot be used, the defaults, and
        where it cannot be renamed aside, settings for this run only, so the damaged file is
        never overwritten. */
    juce::PropertySet& openSettings();

    /** Ends the application with the given status before any window was made. */
    void quitEarly (int status);

    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<OstrelStandaloneWindow> window;
};
