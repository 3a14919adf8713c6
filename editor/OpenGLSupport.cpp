/*
 * On Linux and BSD, reports OpenGL only when an X display is open and it answers the GLX query; on
 * other platforms, always.
 */
#if defined(__linux__) || defined(__FreeBSD__)
// Makes the GUI module expose its X11 declarations.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/OpenGLSupport.h"

#if JUCE_LINUX || JUCE_BSD
#include <GL/glx.h>
#endif

bool OpenGLSupport::isAvailable()
{
#if JUCE_LINUX || JUCE_BSD
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    int errorBase = 0, eventBase = 0;
    return display != nullptr && glXQueryExtension (display, &errorBase, &eventBase);
#else
    return true;
#endif
}
