#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>

/** Runs a command-line tool (xdotool, ImageMagick's import) from a window test. While it runs,
    whileWaiting is called over and over: a test whose own windows must keep rendering and
    answering X events meanwhile passes its message loop; without it the test just waits.
    Returns false, with the reason in output, when the tool cannot start, exits non-zero or
    outlives the time limit; otherwise true with its output. */
inline bool runCommandLineTool (const juce::StringArray& command, juce::String& output, int timeLimitMs,
                                const std::function<void()>& whileWaiting)
{
    juce::ChildProcess process;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        output = "could not start " + command.joinIntoString (" ");
        return false;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;

    while (process.isRunning())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            process.kill();
            output = command.joinIntoString (" ") + " did not finish within " + juce::String (timeLimitMs) + " ms";
            return false;
        }

        if (whileWaiting != nullptr)
            whileWaiting();
        else
            juce::Thread::sleep (5);
    }

    output = process.readAllProcessOutput();

    if (process.getExitCode() != 0)
    {
        output = command.joinIntoString (" ") + " failed (" + juce::String (process.getExitCode()) + "): " + output;
        return false;
    }

    return true;
}

/** Runs xdotool with the given space-separated arguments; fails the current test with the tool's
    message when it fails. Returns its output. */
inline juce::String runXdotool (const juce::String& arguments, const std::function<void()>& whileWaiting)
{
    juce::StringArray command { "xdotool" };
    command.addTokens (arguments, " ", {});
    juce::String output;
    EXPECT_TRUE (runCommandLineTool (command, output, 10000, whileWaiting)) << output;
    return output;
}

/** The visible windows whose name matches the pattern (a regular expression, as xdotool takes
    it), oldest first; none when there are none. */
inline juce::StringArray visibleWindows (const juce::String& namePattern, const std::function<void()>& whileWaiting)
{
    juce::String output;
    juce::StringArray windows;

    if (runCommandLineTool ({ "xdotool", "search", "--onlyvisible", "--name", namePattern }, output, 3000, whileWaiting))
        windows = juce::StringArray::fromLines (output.trim());

    windows.removeEmptyStrings();
    return windows;
}

/** True when there is an X display to open windows on. */
inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

/** A window's place and size on the screen, as xdotool reports them; empty when they cannot be
    read (the window has gone meanwhile). */
inline juce::Rectangle<int> windowGeometry (const juce::String& window, const std::function<void()>& whileWaiting)
{
    juce::String output;

    if (! runCommandLineTool ({ "xdotool", "getwindowgeometry", "--shell", window }, output, 3000, whileWaiting))
        return {};

    juce::StringPairArray geometry;

    for (const auto& line : juce::StringArray::fromLines (output))
        geometry.set (line.upToFirstOccurrenceOf ("=", false, false), line.fromFirstOccurrenceOf ("=", false, false));

    return { geometry["X"].getIntValue(), geometry["Y"].getIntValue(), geometry["WIDTH"].getIntValue(),
             geometry["HEIGHT"].getIntValue() };
}

/** Takes a picture of the whole screen into file (replacing it) with ImageMagick's import and
    reads it back; fails the current test when either does not work. */
inline juce::Image takeScreenshot (const juce::File& file, const std::function<void()>& whileWaiting)
{
    file.deleteFile();
    juce::String output;
    EXPECT_TRUE (runCommandLineTool ({ "import", "-window", "root", file.getFullPathName() }, output, 10000, whileWaiting)) << output;
    auto image = juce::ImageFileFormat::loadFrom (file);
    EXPECT_TRUE (image.isValid()) << "no readable screenshot at " << file.getFullPathName();
    return image;
}

/** Calls deliver (which runs the test's message loop for about the given milliseconds), 20 ms
    at a time, until the predicate holds or the time limit passes; returns whether it held. */
inline bool waitUntil (const std::function<bool()>& predicate, int timeLimitMs, const std::function<void (int)>& deliver)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeLimitMs;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        deliver (20);
    }

    return true;
}
