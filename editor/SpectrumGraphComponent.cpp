#include "editor/SpectrumGraphComponent.h"

#include "style/Palette.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>

namespace
{
constexpr float scaleRangeDb = 80.0f;    // top of scale (offset + 10) to bottom (offset - 70)
constexpr float scaleHeadroomDb = 10.0f; // top of scale above the level offset
constexpr float minPixelsPerBand = 4.0f;
constexpr float gapFraction = 0.2f;
constexpr float pixelsPerLabel = 100.0f;
constexpr int refreshIntervalMs = 5;

/** Moves a label whose area reaches past either edge inside, justified to that edge. */
void keepInside (SpectrumGraphComponent::TextPlacement& label, float width)
{
    if (label.area.getX() < 0.0f)
    {
        label.area.setX (0.0f);
        label.justification = juce::Justification::left;
    }
    else if (label.area.getRight() > width)
    {
        label.area.setX (width - label.area.getWidth());
        label.justification = juce::Justification::right;
    }
}

juce::String formatOneDecimal (const char* prefix, double value, const char* suffix)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << prefix << std::fixed << std::setprecision (1) << value << suffix;
    return juce::String (stream.str());
}
} // namespace

SpectrumGraphComponent::SpectrumGraphComponent (std::shared_ptr<const EQOptimizedProcessor> sharedEngine, int numBands)
    : engine (std::move (sharedEngine))
{
    refreshBandPlan (numBands);
    setOpaque (true);
    startTimer (refreshIntervalMs);
}

SpectrumGraphComponent::~SpectrumGraphComponent()
{
    stopTimer();
}

void SpectrumGraphComponent::refreshBandPlan (int numBands)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        const auto resolution = engine->getResolution();
        snapshot = engine->getBandPlan();
        weight = bandWeight (resolution);
        engineBands = numBands;

        // A plan that was never built for a rate belongs to an engine not yet prepared.
        previewing = snapshot.bands.empty() && ! (snapshot.sampleRate > 0.0);

        if (previewing)
            snapshot.build (previewSampleRate);

        const auto size = previewing ? snapshot.bands.size() : (size_t) std::max (0, numBands);
        levels.resize (size, 0.0f);
        changes.resize (size, 0.0f);
    }

    repaint();
}

void SpectrumGraphComponent::timerCallback()
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        engine->getLevels (levels, changes);
    }

    repaint();
}

void SpectrumGraphComponent::setValues (const std::vector<float>& newLevels, const std::vector<float>& newChanges)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);

        if (newLevels.size() != levels.size() || newChanges.size() != changes.size())
            return;

        std::copy (newLevels.begin(), newLevels.end(), levels.begin());
        std::copy (newChanges.begin(), newChanges.end(), changes.begin());
    }

    repaint();
}

void SpectrumGraphComponent::mouseMove (const juce::MouseEvent& e)
{
    // Events also arrive from the overlay above the graph, in that component's coordinates.
    const auto local = e.getEventRelativeTo (this);
    hovering = true;
    hoverX = local.x;
    hoverY = local.y;
}

void SpectrumGraphComponent::mouseExit (const juce::MouseEvent&)
{
    hovering = false;
}

void SpectrumGraphComponent::resized() {}

//==============================================================================
SpectrumGraphComponent::Layout SpectrumGraphComponent::computeLayout (int numBands, int width, float textScale) noexcept
{
    Layout layout;

    if (numBands <= 0)
        return layout;

    const auto w = (float) width;
    const auto n = (float) numBands;

    layout.columnMode = ! (w / n >= minPixelsPerBand);
    layout.gap = layout.columnMode ? 0.0f : w * gapFraction / n;
    layout.barWidth = std::max (0.0f, (w - (n - 1.0f) * layout.gap) / n);
    layout.pitch = layout.barWidth + layout.gap;
    layout.labelEvery = w > 0.0f ? std::max (1, (int) (n * pixelsPerLabel * textScale / w)) : 1;
    return layout;
}

SpectrumGraphComponent::LevelScale SpectrumGraphComponent::computeLevelScale (int levelOffset, int height) noexcept
{
    LevelScale scale;
    scale.height = (float) std::max (height, 2);
    scale.top = (float) levelOffset + scaleHeadroomDb;
    scale.pixelsPerDb = (scale.height - 1.0f) / scaleRangeDb;
    return scale;
}

SpectrumGraphComponent::BarExtent SpectrumGraphComponent::barExtent (float level, float bandWeightFactor,
                                                                     const LevelScale& scale) noexcept
{
    // A bar starting more than a full height above the top looks the same once clipped; the
    // limit keeps an infinite level from reaching the renderer.
    const auto top = std::max ((scale.top - levelToDb (level, bandWeightFactor)) * scale.pixelsPerDb, -scale.height);
    return { top, std::max (scale.height - top, 0.0f) };
}

juce::Colour SpectrumGraphComponent::barColour (int band, int numBands, float change, float gain) noexcept
{
    auto r = std::abs ((double) change / (double) gain);

    if (std::isnan (r))
        r = 0.0;

    const auto hue = (float) band * 0.75f / (float) std::max (numBands, 1);
    return juce::Colour (hue, (float) (r * 75.0 + 0.25), (float) (r * 100.0 + 0.1), (juce::uint8) 255);
}

int SpectrumGraphComponent::columnBand (int x, int width, int numBands) noexcept
{
    const auto i = (int) ((float) x * (1.0f / (float) width) * (float) numBands);
    return juce::jlimit (0, std::max (numBands - 1, 0), i);
}

void SpectrumGraphComponent::layoutFrequencyAxis (const Layout& layout, int numBands, int width, int height,
                                                  std::vector<juce::Rectangle<float>>& ticks,
                                                  std::vector<TextPlacement>& labels, const TextStyle& style)
{
    ticks.clear();
    labels.clear();

    if (numBands <= 0)
        return;

    const auto s = style.scale;
    const auto labelY = (float) height - 20.0f * s;
    const auto tickY = (float) height - 5.0f * s;

    if (! layout.columnMode)
    {
        for (int i = 0; i < numBands; i += layout.labelEvery)
        {
            const auto centre = (float) i * layout.pitch + layout.barWidth * 0.5f;
            ticks.emplace_back ((float) (int) centre, tickY, s, 5.0f * s);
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

        labels.push_back ({ 0, { 10.0f * s, labelY, 40.0f * s, 20.0f * s }, juce::Justification::left });
        labels.push_back ({ numBands - 1, { (float) width - 50.0f * s, labelY, 40.0f * s, 20.0f * s },
                            juce::Justification::right });

        for (int k = 2; k <= 8; k += 2)
        {
            const auto p = (float) k * (lastX / 10.0f);
            const auto band = juce::jlimit (0, numBands - 1, (int) (p * (1.0f / (float) width) * (float) numBands));
            labels.push_back ({ band, { (float) (int) (p - 40.0f * s), labelY, 80.0f * s, 20.0f * s },
                                juce::Justification::centred });
        }
    }

    if (! style.keepLabelsWhole)
        return;

    for (auto& label : labels)
        keepInside (label, (float) width);

    // On a narrow graph the labels between may reach the two end labels; the ends stay.
    if (layout.columnMode)
        labels.erase (std::remove_if (labels.begin() + 2, labels.end(),
                                      [&labels] (const TextPlacement& label) {
                                          return label.area.intersects (labels[0].area)
                                                 || label.area.intersects (labels[1].area);
                                      }),
                      labels.end());
}

void SpectrumGraphComponent::layoutFrequencyAxis (const Layout& layout, int numBands, int width, int height,
                                                  std::vector<juce::Rectangle<float>>& ticks,
                                                  std::vector<TextPlacement>& labels)
{
    layoutFrequencyAxis (layout, numBands, width, height, ticks, labels, TextStyle());
}

float SpectrumGraphComponent::scaleMarkY (int j, float pixelsPerDb) noexcept
{
    return (float) (int) ((float) j * (pixelsPerDb * 10.0f));
}

std::array<SpectrumGraphComponent::TextPlacement, 4> SpectrumGraphComponent::levelScaleTexts (int levelOffset,
                                                                                              float pixelsPerDb,
                                                                                              float textScale) noexcept
{
    const auto s = pixelsPerDb * 10.0f;
    const auto t = textScale;
    const auto left = juce::Justification::left;

    return { { { levelOffset, { 25.0f * t, (float) (int) (s - 10.0f * t), 40.0f * t, 20.0f * t }, left },
               { levelOffset - 20, { 15.0f * t, (float) (int) (30.0f * pixelsPerDb - 11.0f * t), 40.0f * t, 20.0f * t }, left },
               { levelOffset - 40, { 15.0f * t, (float) (int) (50.0f * pixelsPerDb - 11.0f * t), 40.0f * t, 20.0f * t }, left },
               { levelOffset - 60, { 15.0f * t, (float) (int) (70.0f * pixelsPerDb - 11.0f * t), 40.0f * t, 20.0f * t }, left } } };
}

bool SpectrumGraphComponent::levelTextClearsFrequencyLabels (const juce::Rectangle<float>& area, int height,
                                                             float textScale) noexcept
{
    // Both kinds of text are centred vertically in their areas; the frequency labels' areas
    // are 20 scaled pixels high at the bottom.
    const auto halfText = fontHeight * textScale * 0.5f;
    return area.getCentreY() + halfText <= (float) height - 10.0f * textScale - halfText;
}

void SpectrumGraphComponent::setTextStyle (const TextStyle& newStyle)
{
    textStyle = newStyle;
    repaint();
}

int SpectrumGraphComponent::hoverBand (int x, int width, int numBands) noexcept
{
    if (numBands <= 0)
        return -1;

    // The pointer can lie left of the graph (over the editor's margin) when the event comes
    // from the overlay, so the index is clamped at both ends.
    const auto h = (int) ((float) x / (float) std::max (width, 1) * (float) numBands);
    return juce::jlimit (0, numBands - 1, h);
}

juce::Point<int> SpectrumGraphComponent::hoverBoxPosition (int x, int y, int width, int height) noexcept
{
    return { std::max (64, std::min (std::max (0, x) + 20, width - 184)),
             std::max (64, std::min (std::max (0, y) - 1, height - 83)) };
}

juce::String SpectrumGraphComponent::frequencyLabelText (double frequency)
{
    return juce::String ((int) frequency) + " Hz";
}

juce::String SpectrumGraphComponent::levelScaleText (int dB)
{
    return juce::String (dB) + " dB";
}

juce::String SpectrumGraphComponent::hoverFrequencyText (double frequency)
{
    return formatOneDecimal ("x: ", frequency, " Hz");
}

juce::String SpectrumGraphComponent::hoverLevelText (float dB)
{
    return formatOneDecimal ("y: ", (double) dB, " dB");
}

//==============================================================================
void SpectrumGraphComponent::paint (juce::Graphics& g)
{
    // After a resolution change the engine has a new band count; take its plan before drawing.
    // An unprepared engine keeps zero bands whatever its resolution, so the preview also
    // follows the resolution.
    const auto currentBands = engine->getNumBands();

    if (currentBands != engineBands || (previewing && engine->getResolution() != snapshot.resolution))
        refreshBandPlan (currentBands);

    const auto levelOffset = engine->getLevelOffset();
    const auto gain = offsetGain (levelOffset);

    g.fillAll (juce::Colour (Palette::background));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const auto numBands = (int) levels.size();
    const auto width = getWidth();
    const auto layout = computeLayout (numBands, width, textStyle.scale);
    const auto scale = computeLevelScale (levelOffset, getHeight());

    if (! layout.columnMode)
    {
        for (int i = 0; i < numBands; ++i)
        {
            const auto bar = barExtent (levels[(size_t) i], weight, scale);

            if (bar.height <= 0.0f)
                continue;

            g.setColour (barColour (i, numBands, changes[(size_t) i], gain));
            g.fillRect (juce::Rectangle<float> ((float) i * layout.pitch, bar.top, layout.barWidth, bar.height));
        }
    }
    else
    {
        for (int x = 0; x < width; ++x)
        {
            const auto i = columnBand (x, width, numBands);
            const auto bar = barExtent (levels[(size_t) i], weight, scale);

            if (bar.height <= 0.0f)
                continue;

            g.setColour (barColour (i, numBands, changes[(size_t) i], gain));
            g.fillRect (juce::Rectangle<float> ((float) x, bar.top, 1.0f, bar.height));
        }
    }

    drawFrequencyAxis (g, layout, numBands);
    drawLevelScale (g, levelOffset, scale);
    drawReadout (g, scale, numBands);
}

void SpectrumGraphComponent::drawFrequencyAxis (juce::Graphics& g, const Layout& layout, int numBands)
{
    layoutFrequencyAxis (layout, numBands, getWidth(), getHeight(), axisTicks, axisLabels, textStyle);

    g.setColour (juce::Colour (Palette::foreground));

    for (const auto& tick : axisTicks)
        g.fillRect (tick);

    g.setFont (fontHeight * textStyle.scale);

    for (const auto& label : axisLabels)
        if (label.value < (int) snapshot.bands.size())
            g.drawText (frequencyLabelText (snapshot.bands[(size_t) label.value].frequency),
                        label.area, label.justification, true);
}

void SpectrumGraphComponent::drawLevelScale (juce::Graphics& g, int levelOffset, const LevelScale& scale)
{
    const auto t = textStyle.scale;
    g.setColour (juce::Colour (Palette::foreground));

    for (int j = 1; j <= 8; ++j)
        g.fillRect (juce::Rectangle<float> (0.0f, scaleMarkY (j, scale.pixelsPerDb), 5.0f * t, t));

    // The longer mark is the line of the level offset itself.
    g.fillRect (juce::Rectangle<float> (0.0f, scaleMarkY (1, scale.pixelsPerDb), 15.0f * t, t));

    g.setFont (fontHeight * t);

    for (const auto& text : levelScaleTexts (levelOffset, scale.pixelsPerDb, t))
        if (! textStyle.keepLabelsWhole || levelTextClearsFrequencyLabels (text.area, getHeight(), t))
            g.drawText (levelScaleText (text.value), text.area, text.justification, true);
}

void SpectrumGraphComponent::drawReadout (juce::Graphics& g, const LevelScale& scale, int numBands)
{
    if (! hovering)
        return;

    const auto band = hoverBand (hoverX, getWidth(), numBands);

    if (band < 0 || band >= (int) snapshot.bands.size())
        return;

    const auto frequency = snapshot.bands[(size_t) band].frequency;
    const auto level = scale.top - (float) hoverY / scale.pixelsPerDb;
    const auto box = hoverBoxPosition (hoverX, hoverY, getWidth(), getHeight()).toFloat();

    g.setColour (juce::Colour (Palette::overlay));
    g.fillRoundedRectangle (box.x - 3.0f, box.y - 3.0f, 56.0f, 26.0f, 3.0f);

    g.setColour (juce::Colour (Palette::foreground));
    g.setFont (fontHeight);
    g.drawText (hoverFrequencyText (frequency), juce::Rectangle<float> (box.x, box.y, 100.0f, 10.0f),
                juce::Justification::left, true);
    g.drawText (hoverLevelText (level), juce::Rectangle<float> (box.x, box.y + 10.0f, 100.0f, 10.0f),
                juce::Justification::left, true);
}

void SpectrumGraphComponent::setViewSettings (const ViewSettings& newSettings)
{
    const juce::SpinLock::ScopedLockType sl (graphLock);
    viewSettings = newSettings;
    peakHold.setHoldTime (newSettings.peakHoldSeconds);
}

ViewSettings SpectrumGraphComponent::getViewSettings() const
{
    const juce::SpinLock::ScopedLockType sl (graphLock);
    return viewSettings;
}

void SpectrumGraphComponent::setReferenceCurve (const ReferenceCurve& newCurve)
{
    const juce::SpinLock::ScopedLockType sl (graphLock);
    referenceCurve = newCurve;
}

void SpectrumGraphComponent::setPeaks (const std::vector<float>& peaksDb)
{
    const juce::SpinLock::ScopedLockType sl (graphLock);
    shownPeaks = peaksDb;
}
