#include "tools/RenderTool.h"
#include "tools/RunCleanup.h"

#include <juce_events/juce_events.h>

#include <iostream>
#include <unistd.h>

// ostrel-render: analyses an audio file offline with the plug-in's engine and draws its window.
int main (int argc, char** argv)
{
    // The graph is painted by the framework's software renderer, which needs its GUI services
    // but no display.
    const juce::ScopedJuceInitialiser_GUI framework;
    RunCleanup::installSignalHandlers();

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return RenderTool::run (arguments, std::cout, std::cerr, isatty (STDERR_FILENO) != 0);
}
