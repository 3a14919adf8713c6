/*
 * Works out the graph's geometry and texts without keeping any state. Bars come from levels
 * through the LevelAxis, and colours come from the band's position and its change. Frequency ticks
 * and label boxes are laid out in one of three ways: every few bars, at fixed tenths in column
 * mode, or at round frequencies when zoomed. Labels are placed by their areas first. keepInside
 * can then push them inside the width, either by area here or by measured text widths in
 * keepTextsInside.
 */
#include "display/GraphGeometry.h"

#include "display/RoundFrequencies.h"
#include "engine/LevelScaling.h"
#include "engine/NumberText.h"

#include <algorithm>
#include <cmath>

namespace
{
// The least spacing between frequency labels at text scale 1. It is used for the bar-mode stride
// and the zoomed round-frequency spacing.
constexpr float pixelsPerLabel = 100.0f;

/** Moves a label whose extent (its area, or the text in it) reaches past either edge against
    that edge, justified to it. */
void keepInside (GraphGeometry::TextPlacement& label, const juce::Rectangle<float>& extent, float width)
{
    // The left edge is tested first, so a label wider than the graph ends up left-justified at x =
    // 0.
    if (extent.getX() < 0.0f)
    {
        label.area.setX (0.0f);
        label.justification = juce::Justification::left;
    }
    else if (extent.getRight() > width)
    {
        // Only the area moves; its width stays, so the box ends exactly at the right edge.
        label.area.setX (width - label.area.getWidth());
        label.justification = juce::Justification::right;
    }
}
} // namespace

GraphGeometry::BarExtent GraphGeometry::barExtent (float level, float bandWeightFactor,
                                                                     const LevelAxis& scale) noexcept
{
    return barExtentDb (LevelScaling::levelToDb (level, bandWeightFactor), scale);
}

// A level below the scale gives a top under the scale's height, and the height then clamps to 0.
// With a height of 200 and an infinite level, top is -200 and height is 400.
GraphGeometry::BarExtent GraphGeometry::barExtentDb (float dB, const LevelAxis& scale) noexcept
{
    // A bar starting more than a full height above the top looks the same once clipped; the
    // limit keeps an infinite level from reaching the renderer.
    const auto top = std::max (scale.dbToY (dB), -scale.getHeight());
    return { top, std::max (scale.getHeight() - top, 0.0f) };
}

juce::Colour GraphGeometry::barColour (int band, int numBands, float change, float gain) noexcept
{
    // A 0/0 ratio (no change, zero gain) is NaN and is treated as steady. At r = 0 the saturation
    // is 0.25 and brightness 0.1; at r = 0.01 they reach 1.0 and 1.1.
    auto r = std::abs ((double) change / (double) gain);

    if (std::isnan (r))
        r = 0.0;

    // The max with 1 avoids dividing by zero. With 10 bands, band 0 has hue 0 and band 9 has
    // 0.675.
    const auto hue = (float) band * 0.75f / (float) std::max (numBands, 1);
    return juce::Colour (hue, (float) (r * 75.0 + 0.25), (float) (r * 100.0 + 0.1), (juce::uint8) 255);
}

int GraphGeometry::labelEvery (int numBands, int width, float textScale) noexcept
{
    const auto w = (float) width;
    // A width of 0 or less gives 1, so the caller's loop still advances. For 31 bands, width 800
    // and scale 1: 31 * 100 / 800 = 3.875, so every 3rd band is labelled (0, 3, ..., 30).
    return w > 0.0f ? std::max (1, (int) ((float) numBands * pixelsPerLabel * textScale / w)) : 1;
}

void GraphGeometry::layoutFrequencyAxis (const FrequencyAxis& axis, int height,
                                                  std::vector<juce::Rectangle<float>>& ticks,
                                                  std::vector<TextPlacement>& labels, const TextStyle& style)
{
    ticks.clear();
    labels.clear();

    const auto numBands = axis.getNumBands();
    const auto width = axis.getWidth();

    // With no bands, both vectors stay empty.
    if (numBands <= 0)
        return;

    const auto s = style.scale;
    // Labels fill the bottom 20 scaled pixels, and ticks are 5 scaled pixels tall ending at the
    // bottom edge.
    const auto labelY = (float) height - 20.0f * s;
    const auto tickY = (float) height - 5.0f * s;

    if (! axis.isColumnMode())
    {
        const auto every = labelEvery (numBands, width, s);

        for (int i = 0; i < numBands; i += every)
        {
            const auto centre = axis.barCentre (i);
            ticks.emplace_back ((float) (int) centre, tickY, s, 5.0f * s);
            // The 80-pixel box is centred on the bar, with its x truncated like the tick's.
            labels.push_back ({ i, { (float) (int) (centre - 40.0f * s), labelY, 80.0f * s, 20.0f * s },
                                juce::Justification::centred });
        }
    }
    else
    {
        // Ten ticks at tenths of the width; labels at both ends and at every second tick between.
        const auto lastX = (float) (width - 1);

        for (int k = 0; k < 10; ++k)
            ticks.emplace_back ((float) (int) (lastX / 22050.0f * 2205.0f * (float) k), tickY, s, 5.0f * s);

        // The two end labels go first, at indices 0 and 1; the overlap pruning below and
        // keepTextsInside rely on that order.
        labels.push_back ({ 0, { 10.0f * s, labelY, 40.0f * s, 20.0f * s }, juce::Justification::left });
        labels.push_back ({ numBands - 1, { (float) width - 50.0f * s, labelY, 40.0f * s, 20.0f * s },
                            juce::Justification::right });

        for (int k = 2; k <= 8; k += 2)
        {
            // k = 2, 4, 6, 8 gives 20%, 40%, 60% and 80% of lastX, each naming the band under that
            // x.
            const auto p = (float) k * (lastX / 10.0f);
            labels.push_back ({ axis.bandAt (p), { (float) (int) (p - 40.0f * s), labelY, 80.0f * s, 20.0f * s },
                                juce::Justification::centred });
        }
    }

    // Without this flag, labels may reach past the edges. keepTextsInside later moves them by
    // their measured text widths instead.
    if (! style.keepLabelsWhole)
        return;

    for (auto& label : labels)
        keepInside (label, label.area, (float) width);

    // On a narrow graph the labels between may reach the two end labels; the ends stay.
    if (axis.isColumnMode())
        labels.erase (std::remove_if (labels.begin() + 2, labels.end(),
                                      [&labels] (const TextPlacement& label) {
                                          // remove_if only moves elements from index 2 on, so
                                          // labels[0] and labels[1] stay valid inside the
                                          // predicate.
                                          return label.area.intersects (labels[0].area)
                                                 || label.area.intersects (labels[1].area);
                                      }),
                      labels.end());
}

void GraphGeometry::layoutFrequencyAxis (const FrequencyAxis& axis, int height, std::vector<juce::Rectangle<float>>& ticks,
                                         std::vector<TextPlacement>& labels)
{
    layoutFrequencyAxis (axis, height, ticks, labels, TextStyle());
}

void GraphGeometry::layoutFrequencyAxis (const FrequencyAxis& axis, const BandPlan& plan, int height,
                                                  std::vector<juce::Rectangle<float>>& ticks,
                                                  std::vector<TextPlacement>& labels, const TextStyle& style)
{
    // Only bands that both the axis and the plan hold are counted.
    const auto numBands = std::min (axis.getNumBands(), (int) plan.bands.size());

    if (! axis.isZoomed() || numBands <= 0)
    {
        layoutFrequencyAxis (axis, height, ticks, labels, style);
        return;
    }

    ticks.clear();
    labels.clear();

    const auto s = style.scale;
    const auto labelY = (float) height - 20.0f * s;
    const auto tickY = (float) height - 5.0f * s;
    const auto pixelsPerOctave = (double) axis.getPitch() * FrequencyAxis::bandsPerOctave (plan, numBands);
    std::vector<double> frequencies;
    // The spacing argument is the label spacing of 100 scaled pixels expressed in octaves, so
    // round frequencies come no closer than one label apart.
    RoundFrequencies::between (axis.frequencyAt (0.0f, plan), axis.frequencyAt ((float) axis.getWidth(), plan),
                               (double) (pixelsPerLabel * s) / pixelsPerOctave, frequencies);

    for (const auto frequency : frequencies)
    {
        const auto x = axis.frequencyX (frequency, plan);
        ticks.emplace_back ((float) (int) x, tickY, s, 5.0f * s);
        // The band index is kept, but the frequency set here is what frequencyLabelText names.
        labels.push_back ({ axis.bandAt (x), { (float) (int) (x - 40.0f * s), labelY, 80.0f * s, 20.0f * s },
                            juce::Justification::centred, frequency });
    }

    if (style.keepLabelsWhole)
        for (auto& label : labels)
            keepInside (label, label.area, (float) axis.getWidth());
}

juce::String GraphGeometry::frequencyLabelText (const TextPlacement& label, const BandPlan& plan)
{
    // Zoomed labels carry their own frequency; other labels look up their band, and an index
    // outside the plan gives an empty text.
    if (label.frequency > 0.0)
        return frequencyLabelText (label.frequency);

    return label.value >= 0 && label.value < (int) plan.bands.size() ? frequencyLabelText (plan.bands[(size_t) label.value].frequency)
                                                                     : juce::String();
}

void GraphGeometry::keepTextsInside (std::vector<TextPlacement>& labels, const std::vector<float>& textWidths,
                                              int width, bool columnMode)
{
    // textWidths[k] belongs to labels[k].
    jassert (textWidths.size() == labels.size());

    // Returns where drawText puts a box of that text's width inside the label's area under its
    // justification.
    const auto text = [&] (size_t k) {
        const auto& label = labels[k];
        return label.justification.appliedToRectangle (juce::Rectangle<float> (textWidths[k], label.area.getHeight()),
                                                       label.area);
    };

    for (size_t k = 0; k < labels.size(); ++k)
        keepInside (labels[k], text (k), (float) width);

    // In bar mode, or with only the two end labels, there is nothing between the ends to drop.
    if (! columnMode || labels.size() <= 2)
        return;

    // From the back, so that each label still has its own width's index when it is looked at.
    const auto first = text (0);
    // The ends are measured after keepInside has already moved them.
    const auto last = text (1);

    for (auto k = labels.size(); k-- > 2;)
        if (text (k).intersects (first) || text (k).intersects (last))
            labels.erase (labels.begin() + (std::ptrdiff_t) k);
}

float GraphGeometry::scaleMarkY (int j, float pixelsPerDb) noexcept
{
    // Marks stand every 10 dB, truncated to whole pixels: at 3 pixels per dB, mark 2 is at y = 60.
    return (float) (int) ((float) j * (pixelsPerDb * 10.0f));
}

/** Whether every range's texts (the offset's and one per step down to above the bottom row)
    fit the fixed array of level-scale texts. */
static constexpr bool levelScaleTextsFitEveryRange() noexcept
{
    // This is ceil(range / step): 70 dB with a 20 dB step gives 4, namely the offset plus 20, 40
    // and 60 dB.
    for (const auto& range : LevelAxis::ranges)
        if ((range.rangeDb + range.textStepDb - 1) / range.textStepDb > (int) GraphGeometry::maxLevelScaleTexts)
            return false;

    return true;
}

static_assert (levelScaleTextsFitEveryRange(), "a range has more scale texts than LevelScaleTexts holds");

GraphGeometry::LevelScaleTexts GraphGeometry::levelScaleTexts (int levelOffset, const LevelAxis& scale,
                                                                                float textScale) noexcept
{
    const auto pixelsPerDb = scale.getPixelsPerDb();
    const auto step = scale.getTextStepDb();
    const auto t = textScale;
    const auto left = juce::Justification::left;
    LevelScaleTexts texts;

    // The level offset's text sits right of its longer mark, the others just above their marks.
    // The bottom row gets none: it would meet the frequency labels. On a short scale with a
    // large range the offset's text would start above the top; it stays inside instead.
    const auto offsetY = std::max ((float) (int) (pixelsPerDb * LevelAxis::headroomDb - 10.0f * t), 0.0f);
    // The first text always shows the level offset itself.
    texts.items[texts.count++] = { levelOffset, { 25.0f * t, offsetY, 40.0f * t, 20.0f * t }, left };

    // The count guard matches the static_assert above, so the fixed array cannot overflow.
    for (int dB = step; dB < scale.getRangeDb() && texts.count < maxLevelScaleTexts; dB += step)
        texts.items[texts.count++] = { levelOffset - dB, { 15.0f * t, (float) (int) (((float) dB + LevelAxis::headroomDb) * pixelsPerDb - 11.0f * t),
                                                           40.0f * t, 20.0f * t }, left };

    return texts;
}

bool GraphGeometry::levelTextClearsFrequencyLabels (const juce::Rectangle<float>& area, int height,
                                                             float textScale) noexcept
{
    // Both kinds of text are centred vertically in their areas; the frequency labels' areas
    // are 20 scaled pixels high at the bottom.
    const auto halfText = fontHeight * textScale * 0.5f;
    // At scale 1, halfText is 4.5, so a text fits when its centre is at most height - 19. The
    // labels' text starts at height - 14.5.
    return area.getCentreY() + halfText <= (float) height - 10.0f * textScale - halfText;
}

juce::Point<int> GraphGeometry::hoverBoxPosition (int x, int y, int width, int height) noexcept
{
    // x + 20 is capped at width - 184 and y - 1 at height - 83. The outer max keeps both at 64 or
    // more even when the component is too small: with width 300 and x 250, x becomes min(270, 116)
    // = 116.
    return { std::max (64, std::min (std::max (0, x) + 20, width - 184)),
             std::max (64, std::min (std::max (0, y) - 1, height - 83)) };
}

juce::String GraphGeometry::frequencyLabelText (double frequency)
{
    // Truncates toward zero, so 440.9 reads "440 Hz".
    return juce::String ((int) frequency) + " Hz";
}

juce::String GraphGeometry::levelScaleText (int dB)
{
    return juce::String (dB) + " dB";
}

juce::String GraphGeometry::hoverFrequencyText (double frequency)
{
    return "x: " + NumberText::fixed (frequency, 1) + " Hz";
}

juce::String GraphGeometry::hoverLevelText (float dB, const char* unit)
{
    return "y: " + NumberText::fixed ((double) dB, 1) + " " + unit;
}

