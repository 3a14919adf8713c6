#pragma once

#include "display/FrequencyZoom.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

/**
    The pointer gestures that zoom the graph along frequency, and the region each asks for:

    - a horizontal drag with Shift held selects a region, drawn while dragging, and zooms to it
      (Shift, not Ctrl: on a Mac Ctrl with a click is the right-click that opens the view menu);
    - the wheel over the frequency labels zooms in or out about the pointer;
    - a double-click on them returns to the whole plan.

    Plain clicks and drags are left alone. Every region goes through FrequencyZoom::limit, so it
    is at least an octave wide and inside the plan. The graph passes its events in (in its own
    coordinates), finds the labels in its layout, applies the regions and draws the selection.
    Message thread.
*/
class FrequencyZoomGesture
{
public:
    /** Starts a selection at the pointer when the left button went down with Shift held;
        returns whether it did. */
    bool begin (const juce::MouseEvent& event, juce::Point<int> position);

    /** Whether a selection is being dragged. */
    bool isSelecting() const noexcept { return selecting; }

    /** Moves the selection's free end to x while selecting. */
    void dragTo (int x) noexcept;

    /** Ends the selection at x: the columns selected, unless they are too few to be meant as a
        region (a Shift-click). */
    std::optional<juce::Range<int>> end (int x) noexcept;

    /** The columns selected so far, while selecting. */
    std::optional<juce::Range<int>> getSelection() const noexcept;

    /** The region of columns [start, end) of an axis of a plan. */
    static FrequencyZoom::Region regionOf (juce::Range<int> columns, const FrequencyAxis& axis, const BandPlan& plan);

    /** The region after a wheel move of deltaY (JUCE's units: about 0.2 a notch, up zooms in) at
        x on an axis of a plan. */
    static FrequencyZoom::Region wheeled (float x, float deltaY, const FrequencyAxis& axis, const BandPlan& plan);

private:
    bool selecting = false;
    int anchorX = 0;
    int currentX = 0;
};
