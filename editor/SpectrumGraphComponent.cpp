#include "editor/SpectrumGraphComponent.h"

#include "engine/NoteName.h"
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

// The view menu's rows are as high as the resolution list's (the text row of its 20-pixel box).
constexpr int menuItemHeight = 18;
constexpr int menuMinimumWidth = 100;

/** The choices of the view menu's submenus: one table each, in menu order. */
struct HoldChoice
{
    const char* name;
    float seconds;
};

constexpr HoldChoice holdChoices[] = {
    { "Off", 0.0f }, { "1 s", 1.0f }, { "3 s", 3.0f }, { "10 s", 10.0f }, { "Infinite", ViewSettings::holdForever },
};

struct TiltChoice
{
    const char* name;
    float dbPerOctave;
};

constexpr TiltChoice tiltChoices[] = {
    { "0 dB/oct", 0.0f },
    { "+1.5 dB/oct", 1.5f },
    { "+3 dB/oct", 3.0f },
    { "+4.5 dB/oct", 4.5f },
    { "-3 dB/oct (white noise flat)", -3.0f },
};

struct ChannelChoice
{
    const char* name;
    ChannelMode mode;
};

constexpr ChannelChoice channelChoices[] = {
    { "L+R", ChannelMode::sum },   { "Left", ChannelMode::left }, { "Right", ChannelMode::right },
    { "Mid", ChannelMode::mid },   { "Side", ChannelMode::side },
};

// Menu item IDs: a base per submenu plus the index into its table.
enum MenuItem
{
    holdItems = 100,
    tiltItems = 200,
    channelItems = 300,
    noteNamesItem = 400,
    captureItem,
    clearItem,
    resetPeaksItem
};

template <typename Table>
int indexInRange (int itemId, int base, const Table& table)
{
    const auto index = itemId - base;
    return index >= 0 && index < (int) std::size (table) ? index : -1;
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

    if (overlayAbove != nullptr)
        overlayAbove->removeMouseListener (this);
}

void SpectrumGraphComponent::listenToOverlay (juce::Component& overlay)
{
    if (overlayAbove != nullptr)
        overlayAbove->removeMouseListener (this);

    overlayAbove = &overlay;
    overlay.addMouseListener (this, true);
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
        updateBandTilt();
    }

    repaint();
}

void SpectrumGraphComponent::timerCallback()
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        engine->getLevels (levels, changes);

        // The peaks hold displayed levels without offset or tilt, so that both can change under
        // them; the arrays grow only when the band count does.
        if (peakHold.isActive())
        {
            displayedDb.resize (levels.size());

            for (size_t i = 0; i < levels.size(); ++i)
                displayedDb[i] = levelToDb (levels[i], weight);

            peakHold.update (displayedDb, juce::Time::getMillisecondCounterHiRes() * 0.001);
            shownPeaks = peakHold.getPeaks();
        }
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

bool SpectrumGraphComponent::isOnGraph (const juce::MouseEvent& e) const
{
    // Clicks on the overlay's controls are theirs; only the bare overlay passes them on.
    return e.eventComponent == this || (overlayAbove != nullptr && e.eventComponent == overlayAbove.getComponent());
}

void SpectrumGraphComponent::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu() && isOnGraph (e))
        showViewMenu();
}

void SpectrumGraphComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && isOnGraph (e))
        resetPeaks();
}

void SpectrumGraphComponent::showViewMenu()
{
    const auto options = juce::PopupMenu::Options()
                             .withMousePosition()
                             .withStandardItemHeight (menuItemHeight)
                             .withMinimumWidth (menuMinimumWidth);

    createViewMenu().showMenuAsync (options, [safeThis = juce::Component::SafePointer<SpectrumGraphComponent> (this)] (int result) {
        if (safeThis != nullptr)
            safeThis->handleViewMenuResult (result);
    });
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
    return barExtentDb (levelToDb (level, bandWeightFactor), scale);
}

SpectrumGraphComponent::BarExtent SpectrumGraphComponent::barExtentDb (float dB, const LevelScale& scale) noexcept
{
    // A bar starting more than a full height above the top looks the same once clipped; the
    // limit keeps an infinite level from reaching the renderer.
    const auto top = std::max ((scale.top - dB) * scale.pixelsPerDb, -scale.height);
    return { top, std::max (scale.height - top, 0.0f) };
}

juce::Rectangle<float> SpectrumGraphComponent::peakLine (float dB, float left, float width, const LevelScale& scale) noexcept
{
    const auto top = (scale.top - dB) * scale.pixelsPerDb;

    if (! (top < scale.height))
        return {};

    return { left, std::max (top, 0.0f), width, peakLineHeight };
}

float SpectrumGraphComponent::frequencyX (double frequency, const BandPlan& plan, int numBands, const Layout& layout) noexcept
{
    const auto n = std::min (numBands, (int) plan.bands.size());

    if (n <= 0 || ! (frequency > 0.0) || ! std::isfinite (frequency))
        return 0.0f;

    // Fractional band index: log-linear between the first and the last band drawn, or by the
    // plan's bands per octave when there is only one.
    const auto first = std::log2 (plan.bands.front().frequency);
    const auto bandsPerOctave = n > 1 ? (double) (n - 1) / (std::log2 (plan.bands[(size_t) n - 1].frequency) - first)
                                      : (double) BandPlan::bandsPerOctave (plan.resolution);
    const auto index = (std::log2 (frequency) - first) * bandsPerOctave;
    return (float) (index * (double) layout.pitch + (double) layout.barWidth * 0.5);
}

void SpectrumGraphComponent::layoutReferenceOutline (const ReferenceCurve& reference, float tiltDbPerOctave,
                                                     const BandPlan& plan, int numBands, const Layout& layout,
                                                     const LevelScale& scale, std::vector<juce::Point<float>>& points)
{
    points.clear();
    const auto count = std::min (reference.frequencies.size(), reference.levelsDb.size());

    if (count == 0 || numBands <= 0)
        return;

    const auto& f = reference.frequencies;
    const auto x = [&] (double frequency) { return frequencyX (frequency, plan, numBands, layout); };

    // Edges between neighbours at their geometric mean; the ends half a step out (one band's
    // own width when the reference holds a single value).
    const auto edge = [&] (size_t k) -> float {
        if (k > 0 && k < count)
            return x (std::sqrt (f[k - 1] * f[k]));

        if (count == 1)
            return x (f[0]) + (k == 0 ? -0.5f : 0.5f) * layout.pitch;

        return k == 0 ? 1.5f * x (f[0]) - 0.5f * x (f[1]) : 1.5f * x (f[count - 1]) - 0.5f * x (f[count - 2]);
    };

    auto left = edge (0);

    for (size_t k = 0; k < count; ++k)
    {
        const auto dB = reference.levelsDb[k] + LevelScaling::tiltDb (f[k], tiltDbPerOctave);
        auto y = (scale.top - dB) * scale.pixelsPerDb;

        // Kept just outside the drawn area, so a value off the scale draws no line inside it.
        y = std::isnan (y) ? scale.height + 1.0f : juce::jlimit (-1.0f, scale.height + 1.0f, y);

        const auto right = edge (k + 1); // the next value's left edge
        points.emplace_back (left, y);
        points.emplace_back (right, y);
        left = right;
    }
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

float SpectrumGraphComponent::scaleBottomDb (float levelOffsetDb) noexcept
{
    return levelOffsetDb + scaleHeadroomDb - scaleRangeDb;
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

    drawReference (g, layout, scale, numBands);

    // With no tilt every added term is 0 and the bars are exactly the untilted ones.
    if (! layout.columnMode)
    {
        for (int i = 0; i < numBands; ++i)
        {
            const auto bar = barExtentDb (levelToDb (levels[(size_t) i], weight) + bandTiltDb[(size_t) i], scale);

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
            const auto bar = barExtentDb (levelToDb (levels[(size_t) i], weight) + bandTiltDb[(size_t) i], scale);

            if (bar.height <= 0.0f)
                continue;

            g.setColour (barColour (i, numBands, changes[(size_t) i], gain));
            g.fillRect (juce::Rectangle<float> ((float) x, bar.top, 1.0f, bar.height));
        }
    }

    drawPeaks (g, layout, scale, numBands);
    drawFrequencyAxis (g, layout, numBands);
    drawLevelScale (g, levelOffset, scale);
    drawReadout (g, scale, numBands);
}

void SpectrumGraphComponent::drawReference (juce::Graphics& g, const Layout& layout, const LevelScale& scale, int numBands)
{
    if (referenceCurve.empty())
        return;

    layoutReferenceOutline (referenceCurve, viewSettings.tiltDbPerOctave, snapshot, numBands, layout, scale, outlinePoints);

    // One-pixel lines along whole rows and columns: far cheaper than stroking a path of up to
    // 4338 points, and as sharp.
    g.setColour (juce::Colour (Palette::reference));

    for (size_t k = 0; k + 1 < outlinePoints.size(); k += 2)
    {
        const auto& left = outlinePoints[k];
        const auto& right = outlinePoints[k + 1];
        g.drawHorizontalLine ((int) left.y, left.x, right.x);

        if (k + 2 < outlinePoints.size())
        {
            const auto nextY = outlinePoints[k + 2].y;
            g.drawVerticalLine ((int) right.x, (float) (int) std::min (left.y, nextY), (float) (int) std::max (left.y, nextY) + 1.0f);
        }
    }
}

void SpectrumGraphComponent::drawPeaks (juce::Graphics& g, const Layout& layout, const LevelScale& scale, int numBands)
{
    if (numBands <= 0 || (int) shownPeaks.size() != numBands)
        return;

    g.setColour (juce::Colour (Palette::peakHold));

    const auto peakDb = [&] (int band) { return shownPeaks[(size_t) band] + bandTiltDb[(size_t) band]; };

    if (! layout.columnMode)
    {
        for (int i = 0; i < numBands; ++i)
        {
            const auto line = peakLine (peakDb (i), (float) i * layout.pitch, layout.barWidth, scale);

            if (! line.isEmpty())
                g.fillRect (line);
        }

        return;
    }

    // Column mode: a line along the tops, joined upright where neighbouring columns differ.
    const auto width = getWidth();
    auto previous = juce::Rectangle<float>();

    for (int x = 0; x < width; ++x)
    {
        const auto line = peakLine (peakDb (columnBand (x, width, numBands)), (float) x, 1.0f, scale);

        if (! line.isEmpty())
        {
            const auto join = previous.isEmpty() ? line : line.getUnion (line.withY (previous.getY()));
            g.drawVerticalLine (x, join.getY(), join.getBottom());
        }

        previous = line;
    }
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

    auto frequencyText = hoverFrequencyText (frequency);
    auto boxWidth = 56.0f;
    g.setFont (fontHeight);

    // The note follows the frequency on its line; the dark box then widens to the text.
    if (viewSettings.noteNames)
    {
        frequencyText << "  " << NoteName::text (frequency);
        boxWidth = std::max (boxWidth, g.getCurrentFont().getStringWidthFloat (frequencyText) + 6.0f);
    }

    g.setColour (juce::Colour (Palette::overlay));
    g.fillRoundedRectangle (box.x - 3.0f, box.y - 3.0f, boxWidth, 26.0f, 3.0f);

    g.setColour (juce::Colour (Palette::foreground));
    g.drawText (frequencyText, juce::Rectangle<float> (box.x, box.y, std::max (100.0f, boxWidth), 10.0f),
                juce::Justification::left, true);
    g.drawText (hoverLevelText (level), juce::Rectangle<float> (box.x, box.y + 10.0f, 100.0f, 10.0f),
                juce::Justification::left, true);
}

void SpectrumGraphComponent::setViewSettings (const ViewSettings& newSettings)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        viewSettings = newSettings;
        peakHold.setHoldTime (newSettings.peakHoldSeconds);

        if (! peakHold.isActive())
            shownPeaks.clear();

        updateBandTilt();
    }

    repaint();
}

void SpectrumGraphComponent::updateBandTilt()
{
    // One tilt per band, so that paint() adds a number instead of taking a logarithm.
    bandTiltDb.resize (levels.size());

    for (size_t i = 0; i < bandTiltDb.size(); ++i)
        bandTiltDb[i] = i < snapshot.bands.size()
                            ? LevelScaling::tiltDb (snapshot.bands[i].frequency, viewSettings.tiltDbPerOctave)
                            : 0.0f;
}

void SpectrumGraphComponent::resetPeaks()
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        peakHold.reset();
        shownPeaks.clear();
    }

    repaint();
}

ReferenceCurve SpectrumGraphComponent::captureReference() const
{
    const juce::SpinLock::ScopedLockType sl (graphLock);
    ReferenceCurve curve;
    curve.resolution = snapshot.resolution;
    const auto count = std::min (levels.size(), snapshot.bands.size());

    for (size_t i = 0; i < count; ++i)
    {
        curve.frequencies.push_back (snapshot.bands[i].frequency);
        curve.levelsDb.push_back (levelToDb (levels[i], weight));
    }

    return curve;
}

juce::PopupMenu SpectrumGraphComponent::createViewMenu() const
{
    const auto settings = getViewSettings();
    const auto hasReference = ! getReferenceCurve().empty();
    juce::PopupMenu hold, tilt, channel, menu;

    for (int k = 0; k < (int) std::size (holdChoices); ++k)
        hold.addItem (holdItems + k, holdChoices[k].name, true, settings.peakHoldSeconds == holdChoices[k].seconds);

    for (int k = 0; k < (int) std::size (tiltChoices); ++k)
        tilt.addItem (tiltItems + k, tiltChoices[k].name, true, settings.tiltDbPerOctave == tiltChoices[k].dbPerOctave);

    for (int k = 0; k < (int) std::size (channelChoices); ++k)
        channel.addItem (channelItems + k, channelChoices[k].name, true, settings.channel == channelChoices[k].mode);

    menu.addSubMenu ("Peak hold", hold);
    menu.addSubMenu ("Tilt", tilt);
    menu.addSubMenu ("Channel", channel);
    menu.addSeparator();
    menu.addItem (noteNamesItem, "Note names", true, settings.noteNames);
    menu.addSeparator();
    menu.addItem (captureItem, "Capture reference");
    menu.addItem (clearItem, "Clear reference", hasReference);
    const auto holdingPeaks = [this] {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        return peakHold.isActive();
    }();
    menu.addItem (resetPeaksItem, "Reset peaks", holdingPeaks);
    return menu;
}

void SpectrumGraphComponent::handleViewMenuResult (int itemId)
{
    if (itemId == captureItem || itemId == clearItem)
    {
        const auto curve = itemId == captureItem ? captureReference() : ReferenceCurve();
        setReferenceCurve (curve);

        if (onReferenceCurveChanged)
            onReferenceCurveChanged (curve);

        return;
    }

    if (itemId == resetPeaksItem)
    {
        resetPeaks();
        return;
    }

    const auto before = getViewSettings();
    auto settings = before;

    if (const auto k = indexInRange (itemId, holdItems, holdChoices); k >= 0)
        settings.peakHoldSeconds = holdChoices[k].seconds;
    else if (const auto t = indexInRange (itemId, tiltItems, tiltChoices); t >= 0)
        settings.tiltDbPerOctave = tiltChoices[t].dbPerOctave;
    else if (const auto c = indexInRange (itemId, channelItems, channelChoices); c >= 0)
        settings.channel = channelChoices[c].mode;
    else if (itemId == noteNamesItem)
        settings.noteNames = ! settings.noteNames;

    if (settings == before)
        return;

    setViewSettings (settings);

    if (onViewSettingsChanged)
        onViewSettingsChanged (settings);
}

ViewSettings SpectrumGraphComponent::getViewSettings() const
{
    const juce::SpinLock::ScopedLockType sl (graphLock);
    return viewSettings;
}

void SpectrumGraphComponent::setReferenceCurve (const ReferenceCurve& newCurve)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        referenceCurve = newCurve;
    }

    repaint();
}

ReferenceCurve SpectrumGraphComponent::getReferenceCurve() const
{
    const juce::SpinLock::ScopedLockType sl (graphLock);
    return referenceCurve;
}

void SpectrumGraphComponent::setPeaks (const std::vector<float>& peaksDb)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        shownPeaks = peaksDb;
    }

    repaint();
}
