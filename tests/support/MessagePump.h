#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own message pump step (used by its modal loops, which this build leaves out).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

/** Delivers messages (timers, repaints, window events) for about the given time. Message thread. */
inline void runMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}
