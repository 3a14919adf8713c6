// The test framework comes before Xlib's headers, whose macros (None) clash with its names.
#include <gtest/gtest.h>

#if defined(__linux__) || defined(__FreeBSD__)
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include "editor/XEventQueueWake.h"
#include "tests/support/CommandLineTools.h"
#include "tests/support/MessagePump.h"
#include "tests/support/XErrorHandling.h"

#include <atomic>

#if JUCE_LINUX || JUCE_BSD

/** An idle window whose expose event another Xlib call has already read off the connection (so
    the connection stays quiet) is still drawn again, and Xlib's queue empties. Without the wake
    the event waited there until some other X traffic arrived. */
TEST (XEventQueueWake, EventsXlibHasQueuedAreHandledWhileTheConnectionIsQuiet)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display";

    ignoreXErrors();

    struct IdleWindow final : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.fillAll (juce::Colours::darkgrey);
            ++frames;
        }

        std::atomic<int> frames { 0 };
        XEventQueueWake wake { *this };
    };

    IdleWindow window;
    window.setBounds (100, 100, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    runMessages (1000);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto queued = [&] {
        const juce::XWindowSystemUtilities::ScopedXLock xLock;
        return x11->xEventsQueued (display, QueuedAlready);
    };

    for (int round = 0; round < 3; ++round)
    {
        const auto framesBefore = window.frames.load();

        {
            // The server exposes the whole window; the round trip reads that event into Xlib's
            // queue, and nothing more arrives on the connection.
            const juce::XWindowSystemUtilities::ScopedXLock xLock;
            x11->xClearArea (display, (::Window) peer->getNativeHandle(), 0, 0, 0, 0, True);
            x11->xSync (display, False);
        }

        ASSERT_GT (queued(), 0) << "the expose event did not wait in Xlib's queue";
        runMessages (300);
        EXPECT_EQ (queued(), 0) << "round " << round;
        EXPECT_GT (window.frames.load(), framesBefore) << "round " << round << ": the exposed window was not drawn";
    }
}

#endif
