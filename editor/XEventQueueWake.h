#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Keeps X events from waiting unhandled while a window is idle (X11 only; elsewhere it does
    nothing).

    The framework handles X events when the display connection becomes readable. Other calls on
    that connection read events into Xlib's queue on their way (the OpenGL thread's buffer swaps,
    the repaint manager's look for finished shared-memory paints), and those then wait until the
    next byte arrives. While our window drew continuously that came within milliseconds; an idle
    window sends nothing, so an area a closed menu uncovered, or the part a dialog grew by, stayed
    unpainted. Every tick this looks at Xlib's queue (no I/O) and, when events wait there, sends
    the window an event of its own, which the framework ignores: the connection becomes readable
    and the framework handles the whole queue.

    Message thread: created, destroyed and ticking there.
*/
class XEventQueueWake final : private juce::Timer
{
public:
    /** Watches the queue while the component is on the desktop (its peer's window receives the
        wake-up event). */
    explicit XEventQueueWake (juce::Component& windowComponent);
    ~XEventQueueWake() override;

    /** How often the queue is looked at: at most this long an event waits. */
    static constexpr int intervalMs = 10;

private:
    void timerCallback() override;

    juce::Component& component;

    JUCE_DECLARE_NON_COPYABLE (XEventQueueWake)
};
