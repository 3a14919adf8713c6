#pragma once

#include <juce_core/juce_core.h>

/** Makes X protocol errors non-fatal for the rest of the run, as the framework does for
    stand-alone applications. On a bare X server without a window manager, window set-up refers
    to atoms that do not exist, which Xlib's default handler turns into an exit. The handler is
    process-wide, so it also covers a hosted plug-in's own copy of the framework. */
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    static juce::DynamicLibrary x11;

    if (x11.getNativeHandle() == nullptr && x11.open ("libX11.so.6"))
        if (const auto setHandler = (SetHandler) x11.getFunction ("XSetErrorHandler"))
            setHandler ([] (void*, void*) { return 0; });
}
