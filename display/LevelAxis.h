#pragma once

/**
    The graph's vertical axis: the dB scale for a level offset and a height. The top row shows
    the level offset + 10 dB, the bottom row (height - 1) the offset - 70 dB. Everything the
    graph draws along y, bars, scale marks and views, takes its positions from here. A plain
    value; any thread.
*/
class LevelAxis
{
public:
    /** From the top of the scale to its bottom, in dB. */
    static constexpr float rangeDb = 80.0f;

    /** The top of the scale above the level offset, in dB. */
    static constexpr float headroomDb = 10.0f;

    /** A 2-pixel scale at offset 0. */
    LevelAxis() noexcept : LevelAxis (0, 2) {}

    /** The scale for a level offset in whole dB and a height in pixels (taken as at least 2). */
    LevelAxis (int levelOffset, int height) noexcept;

    /** dB at y = 0: the level offset + 10. */
    float getTopDb() const noexcept { return top; }

    /** (height - 1) / 80. */
    float getPixelsPerDb() const noexcept { return pixelsPerDb; }

    /** The height the scale spans, at least 2; bars end here. */
    float getHeight() const noexcept { return height; }

    /** Where a level in dB lies, in pixels from the top (not rounded, not limited). */
    float dbToY (float dB) const noexcept { return (top - dB) * pixelsPerDb; }

    /** The level in dB at y pixels from the top. */
    float yToDb (float y) const noexcept { return top - y / pixelsPerDb; }

    /** The level at the bottom of the scale for a level offset (70 dB under it). */
    static float bottomDb (float levelOffsetDb) noexcept { return levelOffsetDb + headroomDb - rangeDb; }

private:
    float top = headroomDb;
    float pixelsPerDb = 1.0f;
    float height = 2.0f;
};
