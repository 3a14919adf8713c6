#pragma once

#include "display/ColourMap.h"
#include "display/FrequencyAxis.h"
#include "display/SpectrogramHistory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

/**
    The live spectrogram the graph draws: keeps the history of displayed levels and draws it
    as a picture scrolling down from the newest row at the top, with a colour legend in dB.

    The picture is an image of the spectrogram area's size used as a ring of pixel rows: each
    frame writes only the time slots that are new (SpectrogramLayout's slots) and draws the
    image in two pieces at the wrap, so a frame costs about a copy of the area, whatever the
    history length. Everything is drawn again only when what a pixel shows changes: the area's
    size, the axis' columns, the colour range, the band offsets (tilt and weighting) or the
    history's size.

    Columns take the bands FrequencyAxis puts at them (the loudest where several share a pixel
    column), colours come from the palette's spectrogram map over the range lowDb .. highDb.

    Message thread (or the rendering thread holding the message-thread lock), as the graph.
*/
class SpectrogramView
{
public:
    SpectrogramView();

    /** Sizes the history for that many seconds of bands; allocates only when the row or band
        count changes (which also empties it). */
    void configure (double seconds, int numBands);

    /** Frees the history and the picture (the view is off). */
    void release();

    bool isConfigured() const noexcept { return history.getNumRows() > 0 && history.getNumBands() > 0; }

    /** Adds a row for each interval ended since the last call (the engine's count), all with
        these levels (linear RMS, at least the history's band count of them) times the band
        weight in dB. Returns the rows added. */
    int addIntervals (std::uint32_t completedIntervals, const std::vector<float>& levels, float weight);

    /** Draws the picture into area: columns along the axis (whose width must be the area's),
        each band's level plus its offset (bandOffsetDb, one per band) coloured on lowDb ..
        highDb. */
    void draw (juce::Graphics& g, const juce::Rectangle<int>& area, const FrequencyAxis& axis,
               const std::vector<float>& bandOffsetDb, float lowDb, float highDb);

    /** Draws the colour legend: the bar (SpectrogramGeometry::legendIndex) and its marks in dB to
        its right, on a dark box. */
    void drawLegend (juce::Graphics& g, const juce::Rectangle<int>& bar, float lowDb, float highDb, float fontHeight);

    /** What the picture shows at a point of the area. */
    struct Reading
    {
        int band = 0;
        float dB = 0.0f;          ///< the level drawn there, offsets included
        double secondsAgo = 0.0;  ///< the age of the newest row of that pixel row
    };

    /** The reading at (x, y) in the graph's coordinates; none outside the area or where the
        history holds nothing yet. */
    std::optional<Reading> readingAt (const juce::Rectangle<int>& area, const FrequencyAxis& axis,
                                      const std::vector<float>& bandOffsetDb, int x, int y) const;

    /** "0.53 s ago": two decimals, independent of the process locale. */
    static juce::String ageText (double seconds);

    /** "-12.3 dB": one decimal and the unit. */
    static juce::String levelText (float dB, const char* unit);

    /** The history, for tests. */
    const SpectrogramHistory& getHistory() const noexcept { return history; }

private:
    void updateColumns (const FrequencyAxis& axis);
    void writeSlot (juce::Image::BitmapData& pixels, std::int64_t slot, const std::vector<float>& bandOffsetDb,
                    float lowDb, float highDb);
    float slotDb (std::int64_t slot, int band, int height) const noexcept;

    SpectrogramHistory history;
    ColourMap colours;
    std::array<juce::PixelARGB, ColourMap::size> pixelColours; ///< the map's colours as pixels
    std::vector<float> scratchDb;             ///< one row in dB, before it is stored
    std::vector<int> columnFirst, columnLast; ///< the bands of each pixel column
    std::vector<float> slotLevels;            ///< one slot's loudest level per band

    juce::Image picture;
    juce::Image legend;
    std::int64_t drawnNewest = -1;            ///< the newest slot in the picture; -1: draw everything
    std::int64_t drawnFirstRow = -1, drawnLastRow = -1; ///< the rows of the last slot written
    int drawnImageRow = -1;                             ///< and its line in the picture
    std::vector<int> drawnColumnFirst;
    std::vector<float> drawnOffsets;
    float drawnLowDb = 0.0f, drawnHighDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramView)
};
