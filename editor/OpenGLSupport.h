#pragma once

/** Whether the editor can render through OpenGL on this display. */
struct OpenGLSupport
{
    /** True where an OpenGL context can be created for a window. On X11 this needs the GLX
        extension: without it the framework's renderer would fault on its own thread, so the
        editor then paints in software instead. Message thread. */
    static bool isAvailable();
};
