/*
 * On Linux and FreeBSD this asks the JUCE GUI module to bring in its X11 declarations, which must
 * happen before the JUCE header is included. On those systems the timer sends the window a wake-up
 * event; on other systems the constructor starts no timer and the callback is empty.
 */
#if defined(__linux__) || defined(__FreeBSD__)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "editor/XEventQueueWake.h"

XEventQueueWake::XEventQueueWake (juce::Component& windowComponent) : component (windowComponent)
{
#if JUCE_LINUX || JUCE_BSD
    startTimer (intervalMs);
#endif
}

XEventQueueWake::~XEventQueueWake()
{
    // Stopping a timer that was never started does nothing.
    stopTimer();
}

void XEventQueueWake::timerCallback()
{
#if JUCE_LINUX || JUCE_BSD
    auto* peer = component.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (peer == nullptr || display == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock xLock;

    // QueuedAlready counts only the events already in Xlib's queue, without reading the
    // connection. A count of zero means there is nothing waiting.
    if (x11->xEventsQueued (display, QueuedAlready) == 0)
        return;

    // A client message of a type the framework does not know: it reads it and does nothing.
    static const auto wakeType = x11->xInternAtom (display, "_OSTREL_WAKE", False);
    const auto window = (::Window) peer->getNativeHandle();

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wakeType;
    event.xclient.format = 32;
    // Sends the event to the window itself with no event mask, then flushes it onto the connection
    // so that the connection becomes readable.
    x11->xSendEvent (display, window, False, NoEventMask, &event);
    x11->xFlush (display);
#endif
}
