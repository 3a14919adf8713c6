#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/**
    Gathers the band levels of an analysis, step after step, into the columns of a spectrogram
    picture, as the analysis runs: memory for numColumns x numBands colour indices (one byte
    each) and one column of floats, whatever the length of the input. An hour at 1/192 octave
    (2169 bands) in a picture 8192 columns wide holds under 18 MB.

    A column covers an equal share of the analysed time. It shows the loudest level of the
    steps whose time falls into it (the levels are displayed RMS values, so a short event is
    not averaged away when an hour shares a few thousand columns); a column no step falls into
    shows the next step's levels, which cover its time. Columns after the last step stay empty.

    Levels are stored as ColourMap indices of the displayed dB (the band weight applied, and any
    band offsets added) on the range low .. high dB. Any single thread.
*/
class SpectrogramBuilder
{
public:
    /** @param totalSeconds  the time the columns share (the analysis' end)
        @param weight        the resolution's band weight (LevelScaling::bandWeight) */
    SpectrogramBuilder (int numBands, int numColumns, double totalSeconds, float weight, float lowDb, float highDb);

    /** dB added to each band's level before it is coloured (the frequency weighting of the
        picture), one per band; empty (the default) adds nothing. Set before the first step. */
    void setBandOffsets (const std::vector<float>& offsetDb);

    /** Adds the levels (linear RMS, one per band) the display shows at that time in seconds.
        Times must not decrease. */
    void addStep (double seconds, const std::vector<float>& levels);

    /** Stores the column still being gathered; call once after the last step. */
    void finish();

    int getNumBands() const noexcept { return numBands; }
    int getNumColumns() const noexcept { return numColumns; }
    float getLowDb() const noexcept { return lowDb; }
    float getHighDb() const noexcept { return highDb; }

    /** Columns 0 .. getNumFilledColumns() - 1 hold levels. */
    int getNumFilledColumns() const noexcept { return numFilled; }

    /** The colour index of a band in a filled column. */
    juce::uint8 getIndex (int column, int band) const noexcept
    {
        return indices[(size_t) column * (size_t) numBands + (size_t) band];
    }

    /** The column a time falls into. */
    int columnAt (double seconds) const noexcept;

    /** Bytes held by the builder's buffers (their capacity), which do not depend on the number
        of steps. */
    size_t getStateBytes() const noexcept;

private:
    void storeColumn (int column, const std::vector<float>& columnLevels);

    int numBands;
    int numColumns;
    double totalSeconds;
    float weight;
    float lowDb;
    float highDb;

    std::vector<juce::uint8> indices; ///< column-major: one run of numBands per column
    std::vector<float> loudest;       ///< the column being gathered
    std::vector<float> bandOffsetDb;  ///< empty: none
    int current = -1;                 ///< its index; -1 before the first step
    int numFilled = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrogramBuilder)
};
