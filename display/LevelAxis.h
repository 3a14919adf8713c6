#pragma once

/**
    The graph's vertical axis: the dB scale for a level offset, a height and a range. The top
    row shows the level offset + 10 dB, the bottom row (height - 1) the offset minus the range
    (70 dB unless another is chosen). Everything the graph draws along y, bars, scale marks,
    scale texts and views, takes its positions from here. A plain value; any thread.
*/
class LevelAxis
{
public:
    /** A range the scale can span under the level offset, and the spacing of its scale texts. */
    struct Range
    {
        int rangeDb;
        int textStepDb;
    };

    /** The ranges in menu order. Each text step keeps the texts between a sixth and a quarter
        of the height apart, as today's 20 dB steps over 80 dB are, so that they read alike at
        every range; every step divides its range, so the lowest text lies one step above the
        bottom row, clear of the frequency labels. */
    static constexpr Range ranges[] = { { 30, 10 }, { 50, 10 }, { 70, 20 }, { 90, 20 }, { 120, 30 } };

    /** The range shown unless another is chosen. */
    static constexpr int defaultRangeDb = 70;

    /** The top of the scale above the level offset, in dB. */
    static constexpr float headroomDb = 10.0f;

    /** Scale marks lie every this many dB from the top, whatever the range. */
    static constexpr int markStepDb = 10;

    /** A 2-pixel scale at offset 0. */
    LevelAxis() noexcept : LevelAxis (0, 2) {}

    /** The scale for a level offset in whole dB, a height in pixels (taken as at least 2) and a
        range in dB under the offset (one of ranges; any other gives the default). */
    LevelAxis (int levelOffset, int height, int rangeDb = defaultRangeDb) noexcept;

    /** dB at y = 0: the level offset + 10. */
    float getTopDb() const noexcept { return top; }

    /** (height - 1) / (range + 10). */
    float getPixelsPerDb() const noexcept { return pixelsPerDb; }

    /** The height the scale spans, at least 2; bars end here. */
    float getHeight() const noexcept { return height; }

    /** The dB spanned under the level offset. */
    int getRangeDb() const noexcept { return range.rangeDb; }

    /** The spacing of the scale texts, in dB. */
    int getTextStepDb() const noexcept { return range.textStepDb; }

    /** How many scale marks lie below the top: one every markStepDb down to the bottom row. */
    int getNumMarks() const noexcept { return (range.rangeDb + (int) headroomDb) / markStepDb; }

    /** Where a level in dB lies, in pixels from the top (not rounded, not limited). */
    float dbToY (float dB) const noexcept { return (top - dB) * pixelsPerDb; }

    /** The level in dB at y pixels from the top. */
    float yToDb (float y) const noexcept { return top - y / pixelsPerDb; }

    /** The range of that many dB, or nothing if it is not one of ranges. */
    static const Range* findRange (int rangeDb) noexcept;

    /** The level at the bottom of the scale for a level offset and a range. */
    static float bottomDb (float levelOffsetDb, int rangeDb = defaultRangeDb) noexcept
    {
        return levelOffsetDb - (float) rangeOrDefault (rangeDb).rangeDb;
    }

private:
    static const Range& rangeOrDefault (int rangeDb) noexcept;

    Range range;
    float top = headroomDb;
    float pixelsPerDb = 1.0f;
    float height = 2.0f;
};
