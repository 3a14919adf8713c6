/*
 * Tracks a Shift-drag as a fixed anchor column and a moving column, reports the selected columns
 * during and after the drag, and turns columns or wheel moves into zoom regions through the axis
 * and FrequencyZoom::limit. begin must come before dragTo and end.
 */
#include "editor/FrequencyZoomGesture.h"

#include <cmath>

namespace
{
/** A Shift-drag narrower than this is taken for a click and zooms nowhere. */
constexpr int minSelectionPixels = 4;

/** How much one unit of wheel movement scales the span: one notch (about 0.2) by about 0.8. */
constexpr double octavesPerWheelUnit = 1.5;

} // namespace

bool FrequencyZoomGesture::begin (const juce::MouseEvent& event, juce::Point<int> position)
{
    // Popup-menu clicks are excluded, so a click the platform reads as a right-click never starts
    // a selection.
    selecting = event.mods.isLeftButtonDown() && event.mods.isShiftDown() && ! event.mods.isPopupMenu();
    anchorX = currentX = position.x;
    return selecting;
}

void FrequencyZoomGesture::dragTo (int x) noexcept
{
    currentX = x;
}

std::optional<juce::Range<int>> FrequencyZoomGesture::end (int x) noexcept
{
    if (! selecting)
        return std::nullopt;

    // The selection ends here whether or not the span is kept, so a too-short drag still stops
    // drawing.
    selecting = false;
    currentX = x;
    // Because between orders its two ends, a leftward drag gives the same range as a rightward
    // one.
    const auto columns = juce::Range<int>::between (anchorX, currentX);

    if (columns.getLength() < minSelectionPixels)
        return std::nullopt;

    return columns;
}

std::optional<juce::Range<int>> FrequencyZoomGesture::getSelection() const noexcept
{
    if (! selecting)
        return std::nullopt;

    return juce::Range<int>::between (anchorX, currentX);
}

FrequencyZoom::Region FrequencyZoomGesture::regionOf (juce::Range<int> columns, const FrequencyAxis& axis, const BandPlan& plan)
{
    return FrequencyZoom::limit ({ axis.indexAt ((float) columns.getStart()), axis.indexAt ((float) columns.getEnd()) }, plan,
                                 axis.getNumBands());
}

FrequencyZoom::Region FrequencyZoomGesture::wheeled (float x, float deltaY, const FrequencyAxis& axis, const BandPlan& plan)
{
    // An upward move (positive deltaY) gives a factor below 1, which narrows the span. For
    // example, 0.2 gives 2^-0.3 ≈ 0.81.
    const auto factor = std::exp2 (-(double) deltaY * octavesPerWheelUnit);
    return FrequencyZoom::limit (FrequencyZoom::scaledAbout (axis.getSpan(), axis.indexAt (x), factor), plan, axis.getNumBands());
}
