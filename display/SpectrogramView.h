#pragma once

#include "display/ColourMap.h"
#include "display/FrequencyAxis.h"
#include "display/SpectrogramHistory.h"
#include "engine/BandPlan.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

/**
    The live spectrogram: keeps the history of displayed levels and draws it as a picture
    scrolling down from now at the top, with a colour legend in dB and a time axis in seconds.

    Time is the display's clock (seconds): each row is placed at the time it was measured, a
    pixel row shows one time slot (SpectrogramLayout), and a stretch without audio is a gap
    in the ground's colour, so the picture keeps scrolling when audio stops and a row's age is
    its real age.

    The picture is an image of the spectrogram area's size used as a ring of pixel rows: each
    frame writes only the time slots that are new, or that rows arrived in since, and draws the
    image in two pieces at the wrap, so a frame costs about a copy of the area, whatever the
    history length. Everything is drawn again only when what a pixel shows changes: the area's
    size, the axis' columns, the colour range, the band offsets (tilt and weighting) or the
    history's size.

    Columns take the bands FrequencyAxis puts at them (the loudest where several share a pixel
    column), colours come from the spectrogram map over the range lowDb .. highDb.

    Message thread (or the rendering thread holding the message-thread lock), as the graph.
*/
class SpectrogramView
{
public:
    SpectrogramView();

    /** Sizes the history for that many seconds of the plan's first numBands bands; allocates
        only when the row count or the bands change, keeping the rows that fit, carried over
        to the new bands by frequency. */
    void configure (double seconds, const BandPlan& plan, int numBands);

    /** Frees the history and the picture (the view is off). */
    void release();

    bool isConfigured() const noexcept { return history.getNumRows() > 0 && history.getNumBands() > 0; }

    /** The time the picture's height shows, in seconds. */
    double getSeconds() const noexcept { return seconds; }

    /** Adds a row for each interval ended since the last call (the engine's count), all with
        these levels (linear RMS, at least the history's band count of them) times the band
        weight in dB, measured at nowSeconds. Returns the rows added. */
    int addIntervals (std::uint32_t completedIntervals, const std::vector<float>& levels, float weight, double nowSeconds);

    /** Whether a picture of that height drawn at nowSeconds would move against the last one
        drawn: a slot has passed while rows are still in the picture. */
    bool scrollsAt (double nowSeconds, int height) const noexcept;

    /** Draws the picture into area at nowSeconds: columns along the axis (whose width must be
        the area's), each band's level plus its offset (bandOffsetDb, one per band) coloured on
        lowDb .. highDb; gaps in the ground's colour. */
    void draw (juce::Graphics& g, const juce::Rectangle<int>& area, const FrequencyAxis& axis,
               const std::vector<float>& bandOffsetDb, float lowDb, float highDb, double nowSeconds);

    /** Draws the colour legend: the bar (SpectrogramGeometry::legendIndex) and its marks in dB to
        its right, on a dark box. */
    void drawLegend (juce::Graphics& g, const juce::Rectangle<int>& bar, float lowDb, float highDb, float fontHeight);

    /** What the picture shows at a point of the area. */
    struct Reading
    {
        int band = 0;
        std::optional<float> dB;  ///< the level drawn there, offsets included; none in a gap
        double secondsAgo = 0.0;  ///< the age of the newest row in that pixel row (of the slot's end in a gap)
    };

    /** The reading at (x, y) in the graph's coordinates at nowSeconds; none outside the area or
        before the first row. */
    std::optional<Reading> readingAt (const juce::Rectangle<int>& area, const FrequencyAxis& axis,
                                      const std::vector<float>& bandOffsetDb, int x, int y, double nowSeconds) const;

    /** "0.53 s ago": two decimals, independent of the process locale. */
    static juce::String ageText (double seconds);

    /** "-12.3 dB": one decimal and the unit. */
    static juce::String levelText (float dB, const char* unit);

    /** The history, for tests. */
    const SpectrogramHistory& getHistory() const noexcept { return history; }

private:
    /** The rows whose time meets a slot: [first, end). */
    struct Rows
    {
        std::int64_t first = 0, end = 0;
        bool isEmpty() const noexcept { return end <= first; }
    };

    Rows rowsIn (std::int64_t slot, double slotSeconds) const noexcept;
    void updateColumns (const FrequencyAxis& axis);
    void writeSlot (juce::Image::BitmapData& pixels, std::int64_t slot, double slotSeconds,
                    const std::vector<float>& bandOffsetDb, float lowDb, float highDb);

    SpectrogramHistory history;
    double seconds = 0.0;
    ColourMap colours;
    std::array<juce::PixelARGB, ColourMap::size> pixelColours; ///< the map's colours as pixels
    std::vector<float> scratchDb;             ///< one row in dB, before it is stored
    std::vector<int> columnFirst, columnLast; ///< the bands of each pixel column
    std::vector<float> slotLevels;            ///< one slot's loudest level per band

    juce::Image picture;
    juce::Image legend;
    std::int64_t drawnNewest = 0;             ///< the newest slot in the picture
    bool drawnAll = false;                    ///< false: the whole picture is drawn at the next frame
    bool drawnAnyRow = false;                 ///< the picture shows a row somewhere
    double changedFrom = HUGE_VAL;            ///< the earliest time rows were added at since the last frame
    Rows drawnRows;                           ///< the rows of the last slot written
    int drawnImageRow = -1;                   ///< and its line in the picture
    std::vector<int> drawnColumnFirst;
    std::vector<float> drawnOffsets;
    float drawnLowDb = 0.0f, drawnHighDb = 0.0f;
    double drawnSlotSeconds = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramView)
};
