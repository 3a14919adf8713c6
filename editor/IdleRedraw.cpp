/*
 * On each timer tick, hashes the process's desktop windows. When the hash changes, it asks the
 * OpenGL context to repaint on the next few ticks. The hash is taken at construction, so the first
 * tick is not counted as a change.
 */
#include "editor/IdleRedraw.h"

IdleRedraw::IdleRedraw (juce::OpenGLContext& context)
    : openGLContext (context),
      lastSignature (windowsSignature())
{
    startTimer (pollIntervalMs);
}

IdleRedraw::~IdleRedraw()
{
    stopTimer();
}

juce::int64 IdleRedraw::windowsSignature()
{
    auto& desktop = juce::Desktop::getInstance();
    juce::int64 signature = desktop.getNumComponents();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
        {
            const auto bounds = window->getScreenBounds();
            const auto shown = window->isShowing() ? 1 : 0;
            // Folds each window's pointer, position, size and shown flag into a multiply-by-31
            // hash, so adding, moving, resizing or hiding a window almost always changes the
            // result.
            signature = signature * 31 + (juce::int64) (juce::pointer_sized_int) window;
            signature = signature * 31 + ((juce::int64) bounds.getX() << 1) + shown;
            signature = signature * 31 + bounds.getY();
            signature = signature * 31 + ((juce::int64) bounds.getWidth() << 20) + bounds.getHeight();
        }

    return signature;
}

void IdleRedraw::timerCallback()
{
    if (const auto signature = windowsSignature(); signature != lastSignature)
    {
        lastSignature = signature;
        presentsDue = presentsAfterChange;
    }

    if (presentsDue > 0)
    {
        --presentsDue;

        // A tick while the context is detached still uses up one due present.
        if (openGLContext.isAttached())
            openGLContext.triggerRepaint();
    }
}
