#pragma once

#include "engine/BandPlan.h"

/**
    The graph's horizontal axis: where each band is drawn and which band lies at an x. Every
    band gets the same width, so the axis is logarithmic in frequency and runs from the plan's
    lowest band to its highest.

    Bar mode (at least 4 pixels per band) leaves a gap of a fifth of the band pitch between bars;
    column mode (fewer pixels per band) draws one band per pixel column instead. Everything the
    graph draws along x, bars, labels and views, takes its positions from here. A plain value;
    any thread.
*/
class FrequencyAxis
{
public:
    /** No bands: bar mode with zero sizes. */
    FrequencyAxis() = default;

    /** numBands bands (the first ones of the plan drawn) over width pixels. */
    FrequencyAxis (int numBands, int width) noexcept;

    int getNumBands() const noexcept { return numBands; }
    int getWidth() const noexcept { return width; }
    bool isColumnMode() const noexcept { return columnMode; }

    /** Pixels between two bars; 0 in column mode. */
    float getGap() const noexcept { return gap; }
    float getBarWidth() const noexcept { return barWidth; }

    /** Bar width plus gap: the distance from one band to the next. */
    float getPitch() const noexcept { return pitch; }

    /** Left edge of a band's bar, in pixels. */
    float barLeft (int band) const noexcept { return (float) band * pitch; }

    /** Centre of a band's bar, in pixels. */
    float barCentre (int band) const noexcept { return (float) band * pitch + barWidth * 0.5f; }

    /** The band at x: (int) (x / W · n), clamped to the bands, so also for an x left or right of
        the graph. It is the band a pixel column shows in column mode, the band the read-out
        names under the pointer and the band a column-mode label names. No bands: -1. */
    int bandAt (float x) const noexcept;

    /** Horizontal position of a frequency on the axis of a plan: the centre of the bar or
        column whose band has that frequency, and in between log-linear. No bands, or a
        frequency that is not a positive number: 0. */
    float frequencyX (double frequency, const BandPlan& plan) const noexcept;

private:
    int numBands = 0;
    int width = 0;
    bool columnMode = false;
    float gap = 0.0f;
    float barWidth = 0.0f;
    float pitch = 0.0f;
};
