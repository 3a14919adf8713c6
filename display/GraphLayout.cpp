#include "display/GraphLayout.h"

#include "display/FrequencyZoom.h"

#include <algorithm>

namespace
{
/** The rows the frequency labels take at the bottom, at text scale 1; a spectrogram's legend
    keeps clear of them. */
constexpr float frequencyLabelRows = 24.0f;

/** Time marks of the spectrogram stand at least this many text heights apart. */
constexpr double timeMarkSpacing = 3.0;

bool sameRectangles (const juce::RectangleList<int>& a, const juce::RectangleList<int>& b) noexcept
{
    return a.getNumRectangles() == b.getNumRectangles() && std::equal (a.begin(), a.end(), b.begin());
}
} // namespace

bool GraphLayout::Input::operator== (const Input& o) const noexcept
{
    return width == o.width && height == o.height && numBands == o.numBands && levelOffset == o.levelOffset
        && levelRangeDb == o.levelRangeDb && zoom == o.zoom && spectrogram == o.spectrogram
        && spectrogramSplit == o.spectrogramSplit && spectrogramSeconds == o.spectrogramSeconds && text == o.text
        && title == o.title && sameRectangles (controls, o.controls);
}

GraphLayout::PlanKey GraphLayout::keyOf (const BandPlan& plan) noexcept
{
    PlanKey key;
    key.resolution = plan.resolution;
    key.numBands = plan.bands.size();
    key.sampleRate = plan.sampleRate;
    key.first = plan.bands.empty() ? 0.0 : plan.bands.front().frequency;
    key.last = plan.bands.empty() ? 0.0 : plan.bands.back().frequency;
    return key;
}

bool GraphLayout::update (const Input& newInput, const BandPlan& plan)
{
    const auto key = keyOf (plan);

    if (laidOut && newInput == input && key == planKey)
        return false;

    input = newInput;
    planKey = key;
    laidOut = true;
    ++stamp;

    width = std::max (0, input.width);
    height = std::max (0, input.height);
    fontHeight = GraphGeometry::fontHeight * input.text.scale;
    controls = input.controls;

    const auto reservedTop = input.title.isEmpty() ? 0 : juce::jlimit (0, height, input.title.getBottom());
    parts = SpectrogramLayout::of (input.spectrogram, input.spectrogramSplit, width, height, reservedTop);

    if (const auto span = FrequencyZoom::spanOf (input.zoom, plan, input.numBands))
        axis = FrequencyAxis (input.numBands, width, *span);
    else
        axis = FrequencyAxis (input.numBands, width);

    levels = LevelAxis (input.levelOffset, parts.bars.getHeight(), input.levelRangeDb);

    // The labels stand on the graph's bottom edge: under the bars, or under a spectrogram
    // that reaches it.
    labelsBottom = height;
    const auto stripHeight = (int) (20.0f * input.text.scale);
    labelStrip = input.numBands > 0 ? juce::Rectangle<int> (0, labelsBottom - stripHeight, width, stripHeight)
                                    : juce::Rectangle<int>();

    layOutFrequencyLabels (plan);
    layOutLevelScale();

    timeMarks.clear();
    spectrogramLegend = {};

    if (! parts.spectrogram.isEmpty())
    {
        spectrogramLegend = SpectrogramLayout::legendBar (parts.spectrogram, (int) (frequencyLabelRows * input.text.scale));
        SpectrogramLayout::timeMarks ((double) input.spectrogramSeconds, parts.spectrogram.getHeight(),
                                      (double) fontHeight * timeMarkSpacing, timeMarks);
    }

    return true;
}

void GraphLayout::layOutFrequencyLabels (const BandPlan& plan)
{
    GraphGeometry::layoutFrequencyAxis (axis, plan, labelsBottom, ticks, labels, input.text);

    const juce::Font font (fontHeight);
    labelTexts.clearQuick();
    labelWidths.clear();

    for (const auto& label : labels)
    {
        labelTexts.add (GraphGeometry::frequencyLabelText (label, plan));
        labelWidths.push_back (font.getStringWidthFloat (labelTexts.strings.getLast()));
    }

    // The picture's labels keep their whole areas inside already; the window's keep their texts.
    // A zoomed axis has no end labels to keep the others off.
    if (! input.text.keepLabelsWhole)
        GraphGeometry::keepTextsInside (labels, labelWidths, width, axis.isColumnMode() && ! axis.isZoomed());

    // Labels of bands the plan does not hold (a plan shorter than the values) say nothing, and
    // beyond the plain bars a label a control covers is left out rather than drawn under it.
    const auto avoidControls = input.spectrogram != ViewSettings::Spectrogram::off || axis.isZoomed();

    for (auto k = labels.size(); k-- > 0;)
    {
        const auto& label = labels[k];
        const auto text = label.justification.appliedToRectangle (juce::Rectangle<float> (labelWidths[k], label.area.getHeight()),
                                                                  label.area);
        const auto named = label.frequency > 0.0 || label.value < (int) plan.bands.size();

        if (! named || (avoidControls && controls.intersects (text.getSmallestIntegerContainer())))
        {
            labels.erase (labels.begin() + (std::ptrdiff_t) k);
            labelTexts.remove ((int) k);
            labelWidths.erase (labelWidths.begin() + (std::ptrdiff_t) k);
        }
    }
}

void GraphLayout::layOutLevelScale()
{
    const auto s = input.text.scale;
    const auto pixelsPerDb = levels.getPixelsPerDb();
    marks.clear();

    for (int j = 1; j <= levels.getNumMarks(); ++j)
        marks.emplace_back (0.0f, GraphGeometry::scaleMarkY (j, pixelsPerDb), 5.0f * s, s);

    // The longer mark is the line of the level offset itself.
    marks.emplace_back (0.0f, GraphGeometry::scaleMarkY (1, pixelsPerDb), 15.0f * s, s);

    scaleTexts.clear();
    scaleTextStrings.clearQuick();

    for (const auto& text : GraphGeometry::levelScaleTexts (input.levelOffset, levels, s))
    {
        if (input.text.keepLabelsWhole
            && ! GraphGeometry::levelTextClearsFrequencyLabels (text.area, parts.bars.getHeight(), s))
            continue;

        scaleTexts.push_back (text);
        scaleTextStrings.add (GraphGeometry::levelScaleText (text.value));
    }
}
