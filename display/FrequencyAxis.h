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

    Zoomed, the axis shows a span of the plan instead (Span: fractional band indices, band i's
    centre at i): the span fills the width, band centres lie on a straight line in band index,
    bar mode and column mode are chosen by the pixels per band of the span as above, and bands
    beyond the span lie outside the width. Without a span everything is exactly as above.
*/
class FrequencyAxis
{
public:
    /** No bands: bar mode with zero sizes. */
    FrequencyAxis() = default;

    /** A stretch of the plan in fractional band indices, band i's centre at i: the whole plan
        of n bands reaches from -0.5 to n - 0.5. */
    struct Span
    {
        double first = 0.0; ///< the band index at the left edge
        double last = 0.0;  ///< the band index at the right edge
    };

    /** numBands bands (the first ones of the plan drawn) over width pixels. */
    FrequencyAxis (int numBands, int width) noexcept;

    /** The same, zoomed on a span. A span that is empty, not finite or not ordered shows the
        whole plan as the constructor above does. */
    FrequencyAxis (int numBands, int width, Span span) noexcept;

    /** Whether the axis shows a span rather than the whole plan the usual way. */
    bool isZoomed() const noexcept { return zoomed; }

    /** The band indices at the left and right edges (also for the whole plan). */
    Span getSpan() const noexcept;

    int getNumBands() const noexcept { return numBands; }
    int getWidth() const noexcept { return width; }
    bool isColumnMode() const noexcept { return columnMode; }

    /** Pixels between two bars; 0 in column mode. */
    float getGap() const noexcept { return gap; }
    float getBarWidth() const noexcept { return barWidth; }

    /** Bar width plus gap: the distance from one band to the next. */
    float getPitch() const noexcept { return pitch; }

    /** Left edge of a band's bar, in pixels. */
    float barLeft (int band) const noexcept
    {
        return zoomed ? (float) (((double) band - first) * (double) pitch) - barWidth * 0.5f : (float) band * pitch;
    }

    /** Centre of a band's bar, in pixels. */
    float barCentre (int band) const noexcept
    {
        return zoomed ? (float) (((double) band - first) * (double) pitch) : (float) band * pitch + barWidth * 0.5f;
    }

    /** The bands whose bars reach into the width: from firstVisibleBand() up to, not
        including, endVisibleBand(). Without zoom every band. */
    int firstVisibleBand() const noexcept;
    int endVisibleBand() const noexcept;

    /** The band at x: (int) (x / W · n), clamped to the bands, so also for an x left or right of
        the graph. It is the band a pixel column shows in column mode, the band the read-out
        names under the pointer and the band a column-mode label names. Zoomed: the band whose
        bar, or column a pitch wide, covers x (its centre nearest), clamped the same way. No
        bands: -1. */
    int bandAt (float x) const noexcept;

    /** Horizontal position of a frequency on the axis of a plan: the centre of the bar or
        column whose band has that frequency, and in between log-linear. No bands, or a
        frequency that is not a positive number: 0. */
    float frequencyX (double frequency, const BandPlan& plan) const noexcept;

    /** The fractional band index at x, the inverse of the positions frequencyX gives; the
        continuous counterpart of bandAt. */
    double indexAt (float x) const noexcept;

    /** The frequency at x on the axis of a plan (the inverse of frequencyX); no bands: 0. */
    double frequencyAt (float x, const BandPlan& plan) const noexcept;

    /** Fractional band index of a frequency on the plan's first numBands bands: log-linear
        between the first and the last of them, or by the plan's bands per octave when there is
        only one. The frequency must be positive and there must be a band. */
    static double bandIndex (double frequency, const BandPlan& plan, int numBands) noexcept;

    /** The frequency of a fractional band index (the inverse of bandIndex). */
    static double indexFrequency (double index, const BandPlan& plan, int numBands) noexcept;

    /** Bands per octave along the plan's first numBands bands, as bandIndex counts them. */
    static double bandsPerOctave (const BandPlan& plan, int numBands) noexcept;

private:
    int numBands = 0;
    int width = 0;
    bool columnMode = false;
    float gap = 0.0f;
    float barWidth = 0.0f;
    float pitch = 0.0f;
    bool zoomed = false;
    double first = 0.0; ///< zoomed: the band index at x = 0
};
