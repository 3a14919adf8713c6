#pragma once

#include <juce_opengl/juce_opengl.h>

/**
    Presents the OpenGL context's last picture again for a moment after a window of this process
    appears, goes or moves (a menu, a dialog), so that a window whose picture does not change
    still shows it whole. When an overlapping window goes away the framework draws the uncovered
    part again, but a drawing that falls while another window is being opened is dropped and not
    tried again; on a display without a compositor the uncovered part would then keep the other
    window's pixels until something in the picture changed. Presenting needs no painting of
    components: the context only draws its cached image to the window again. The windows are
    looked at every pollIntervalMs; after a change the picture is presented at each of the next
    presentsAfterChange looks. Message thread.
*/
class IdleRedraw final : private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 200;
    static constexpr int presentsAfterChange = 3;

    /** @param context  the editor's context; not owned, must outlive this. */
    explicit IdleRedraw (juce::OpenGLContext& context);
    ~IdleRedraw() override;

private:
    void timerCallback() override;

    /** A summary of this process's windows: which there are and where. */
    static juce::int64 windowsSignature();

    juce::OpenGLContext& openGLContext;
    juce::int64 lastSignature = 0;
    int presentsDue = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IdleRedraw)
};
