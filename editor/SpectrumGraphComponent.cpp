#include "editor/SpectrumGraphComponent.h"

#include "display/DrawnOffset.h"
#include "display/NoteName.h"
#include "display/PeakLines.h"
#include "display/RoundFrequencies.h"
#include "engine/NumberText.h"
#include "plugin/ViewStateXml.h"
#include "style/Palette.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr float pixelsPerLabel = 100.0f;
constexpr int refreshIntervalMs = 5;

/** Moves a label whose extent (its area, or the text in it) reaches past either edge against
    that edge, justified to it. */
void keepInside (SpectrumGraphComponent::TextPlacement& label, const juce::Rectangle<float>& extent, float width)
{
    if (extent.getX() < 0.0f)
    {
        label.area.setX (0.0f);
        label.justification = juce::Justification::left;
    }
    else if (extent.getRight() > width)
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

/** Rows the frequency labels take at the bottom of a full-window spectrogram, which the legend
    keeps clear of. */
constexpr int frequencyLabelRows = 24;

// Menu item IDs: a base per submenu plus the index into its table.
enum MenuItem
{
    holdItems = 100,
    tiltItems = 200,
    channelItems = 300,
    noteNamesItem = 400,
    captureItem,
    clearItem,
    resetPeaksItem,
    weightingItems = 800,
    rangeItems = 900,
    spectrogramItems = 1000,
    historyItems = 1010,
    wholeRangeItem = 1100,
    filterItems = 1200,
    compareNoneItem = 5000,
    compareMaskingItem,
    renameItem,
    compareSourceItems = 5100 ///< plus the row among the sources
};

template <typename Table>
int indexInRange (int itemId, int base, const Table& table)
{
    const auto index = itemId - base;
    return index >= 0 && index < (int) std::size (table) ? index : -1;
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
        const auto bandsBefore = levels.size();
        engineBands = numBands;

        // A plan that was never built for a rate belongs to an engine not yet prepared.
        previewing = snapshot.bands.empty() && ! (snapshot.sampleRate > 0.0);

        if (previewing)
            snapshot.build (previewSampleRate);

        const auto size = previewing ? snapshot.bands.size() : (size_t) std::max (0, numBands);
        levels.resize (size, 0.0f);
        changes.resize (size, 0.0f);
        updateBandOffsets();

        if (size != bandsBefore)
            updateSpectrogram();
    }

    repaint();
}

void SpectrumGraphComponent::timerCallback()
{
    // What paint() takes from the engine besides the levels: a new band plan (after a change of
    // resolution or rate) and the level offset. Either changes the picture by itself.
    const auto currentBands = engine->getNumBands();
    auto changed = currentBands != engineBands || (previewing && engine->getResolution() != snapshot.resolution);

    if (changed)
        refreshBandPlan (currentBands);

    if (const auto offset = engine->getLevelOffset(); offset != shownLevelOffset)
    {
        shownLevelOffset = offset;
        changed = true;
    }

    {
        const juce::SpinLock::ScopedLockType sl (graphLock);

        // The engine's values arrive in spare arrays holding the shown ones (the engine leaves
        // arrays of another size as they are) and replace them only when they differ: a picture
        // that would not change is not drawn again. The arrays grow only when the band count does.
        incomingLevels.assign (levels.begin(), levels.end());
        incomingChanges.assign (changes.begin(), changes.end());

        // The count is read first: an interval ending between the two reads then adds its row
        // at the next tick, with its own levels.
        const auto spectrogramOn = spectrogram.isConfigured();
        const auto intervals = spectrogramOn ? engine->getIntervalCount() : 0u;
        engine->getLevels (incomingLevels, incomingChanges);

        if (incomingLevels != levels || incomingChanges != changes)
        {
            levels.swap (incomingLevels);
            changes.swap (incomingChanges);
            changed = true;
        }

        // A row per interval the engine ended, also for intervals this timer missed, all with
        // the latest levels; while the engine runs the picture scrolls even if they stay the same.
        if (spectrogramOn && spectrogram.addIntervals (intervals, levels, weight) > 0)
            changed = true;

        // The peaks hold displayed levels without offset, tilt or weighting, so that these can
        // change under them; they also fall with time alone.
        if (peakHold.isActive())
        {
            displayedDb.resize (levels.size());

            for (size_t i = 0; i < levels.size(); ++i)
                displayedDb[i] = levelToDb (levels[i], weight);

            peakHold.update (displayedDb, juce::Time::getMillisecondCounterHiRes() * 0.001);

            if (peakHold.getPeaks() != shownPeaks)
            {
                shownPeaks = peakHold.getPeaks();
                changed = true;
            }
        }

        if (compareView != nullptr && compareView->update())
            changed = true;
    }

    // A compared instance that went away or was renamed changes the choices the project saves.
    if (compareView != nullptr && compareView->takeChoicesChanged())
    {
        auto settings = getViewSettings();
        settings.compareSources = compareView->getChoices();
        setViewSettings (settings);

        if (onViewSettingsChanged)
            onViewSettingsChanged (settings);
    }

    // Only a picture that changed is drawn again.
    if (changed)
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

    if (hovering && hoverX == local.x && hoverY == local.y)
        return;

    hovering = true;
    hoverX = local.x;
    hoverY = local.y;

    // Over the handle line the pointer shows that it can be dragged, also over the overlay.
    const auto pointerCursor = getSpectrogramLayout().isOnHandle (local.y) ? juce::MouseCursor::UpDownResizeCursor
                                                                    : juce::MouseCursor::NormalCursor;

    if (e.eventComponent == this || e.eventComponent == overlayAbove.getComponent())
        e.eventComponent->setMouseCursor (pointerCursor);

    repaint();
}

void SpectrumGraphComponent::mouseExit (const juce::MouseEvent&)
{
    if (hovering)
    {
        hovering = false;
        repaint();
    }
}

bool SpectrumGraphComponent::isOnGraph (const juce::MouseEvent& e) const
{
    // Clicks on the overlay's controls are theirs; only the bare overlay passes them on.
    return e.eventComponent == this || (overlayAbove != nullptr && e.eventComponent == overlayAbove.getComponent());
}

void SpectrumGraphComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! isOnGraph (e))
        return;

    if (e.mods.isPopupMenu())
        showViewMenu();
    else if (e.mods.isLeftButtonDown() && getSpectrogramLayout().isOnHandle (e.getEventRelativeTo (this).y))
        draggingSplit = true;
    else if (zoomGesture.begin (e, e.getEventRelativeTo (this).getPosition()))
        repaint();
}

void SpectrumGraphComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto local = e.getEventRelativeTo (this);

    if (draggingSplit)
    {
        hoverX = local.x;
        hoverY = local.y;
        auto settings = getViewSettings();
        settings.spectrogramSplit = SpectrogramLayout::splitAt (local.y, getHeight());
        setViewSettings (settings);
        return;
    }

    if (! zoomGesture.isSelecting())
        return;

    zoomGesture.dragTo (local.x);
    hovering = true;
    hoverX = local.x;
    hoverY = local.y;
    repaint();
}

void SpectrumGraphComponent::mouseUp (const juce::MouseEvent& e)
{
    if (draggingSplit)
    {
        draggingSplit = false;

        if (onViewSettingsChanged)
            onViewSettingsChanged (getViewSettings());

        return;
    }

    if (! zoomGesture.isSelecting())
        return;

    if (const auto columns = zoomGesture.end (e.getEventRelativeTo (this).x))
        zoomTo (FrequencyZoomGesture::regionOf (*columns, currentAxis(), snapshot));

    repaint();
}

void SpectrumGraphComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto local = e.getEventRelativeTo (this).getPosition();

    if (! isOnGraph (e) || wheel.deltaY == 0.0f || ! FrequencyZoomGesture::isOnLabels (local, getHeight(), textStyle.scale))
        return;

    zoomTo (FrequencyZoomGesture::wheeled ((float) local.x, wheel.deltaY, currentAxis(), snapshot));
}

void SpectrumGraphComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || ! isOnGraph (e))
        return;

    if (FrequencyZoomGesture::isOnLabels (e.getEventRelativeTo (this).getPosition(), getHeight(), textStyle.scale))
        zoomTo ({});
    else
        resetPeaks();
}

FrequencyAxis SpectrumGraphComponent::currentAxis() const
{
    const auto numBands = (int) levels.size();

    if (const auto span = FrequencyZoom::spanOf (viewSettings.zoom, snapshot, numBands))
        return { numBands, getWidth(), *span };

    return { numBands, getWidth() };
}

void SpectrumGraphComponent::zoomTo (const FrequencyZoom::Region& region)
{
    auto settings = getViewSettings();

    if (settings.zoom == region)
        return;

    settings.zoom = region;
    setViewSettings (settings);

    if (onViewSettingsChanged)
        onViewSettingsChanged (settings);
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
SpectrumGraphComponent::BarExtent SpectrumGraphComponent::barExtent (float level, float bandWeightFactor,
                                                                     const LevelAxis& scale) noexcept
{
    return barExtentDb (levelToDb (level, bandWeightFactor), scale);
}

SpectrumGraphComponent::BarExtent SpectrumGraphComponent::barExtentDb (float dB, const LevelAxis& scale) noexcept
{
    // A bar starting more than a full height above the top looks the same once clipped; the
    // limit keeps an infinite level from reaching the renderer.
    const auto top = std::max (scale.dbToY (dB), -scale.getHeight());
    return { top, std::max (scale.getHeight() - top, 0.0f) };
}

juce::Colour SpectrumGraphComponent::barColour (int band, int numBands, float change, float gain) noexcept
{
    auto r = std::abs ((double) change / (double) gain);

    if (std::isnan (r))
        r = 0.0;

    const auto hue = (float) band * 0.75f / (float) std::max (numBands, 1);
    return juce::Colour (hue, (float) (r * 75.0 + 0.25), (float) (r * 100.0 + 0.1), (juce::uint8) 255);
}

int SpectrumGraphComponent::labelEvery (int numBands, int width, float textScale) noexcept
{
    const auto w = (float) width;
    return w > 0.0f ? std::max (1, (int) ((float) numBands * pixelsPerLabel * textScale / w)) : 1;
}

void SpectrumGraphComponent::layoutFrequencyAxis (const FrequencyAxis& axis, int height,
                                                  std::vector<juce::Rectangle<float>>& ticks,
                                                  std::vector<TextPlacement>& labels, const TextStyle& style)
{
    ticks.clear();
    labels.clear();

    const auto numBands = axis.getNumBands();
    const auto width = axis.getWidth();

    if (numBands <= 0)
        return;

    const auto s = style.scale;
    const auto labelY = (float) height - 20.0f * s;
    const auto tickY = (float) height - 5.0f * s;

    if (! axis.isColumnMode())
    {
        const auto every = labelEvery (numBands, width, s);

        for (int i = 0; i < numBands; i += every)
        {
            const auto centre = axis.barCentre (i);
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
            labels.push_back ({ axis.bandAt (p), { (float) (int) (p - 40.0f * s), labelY, 80.0f * s, 20.0f * s },
                                juce::Justification::centred });
        }
    }

    if (! style.keepLabelsWhole)
        return;

    for (auto& label : labels)
        keepInside (label, label.area, (float) width);

    // On a narrow graph the labels between may reach the two end labels; the ends stay.
    if (axis.isColumnMode())
        labels.erase (std::remove_if (labels.begin() + 2, labels.end(),
                                      [&labels] (const TextPlacement& label) {
                                          return label.area.intersects (labels[0].area)
                                                 || label.area.intersects (labels[1].area);
                                      }),
                      labels.end());
}

void SpectrumGraphComponent::layoutFrequencyAxis (const FrequencyAxis& axis, int height,
                                                  std::vector<juce::Rectangle<float>>& ticks,
                                                  std::vector<TextPlacement>& labels)
{
    layoutFrequencyAxis (axis, height, ticks, labels, TextStyle());
}

void SpectrumGraphComponent::layoutFrequencyAxis (const FrequencyAxis& axis, const BandPlan& plan, int height,
                                                  std::vector<juce::Rectangle<float>>& ticks,
                                                  std::vector<TextPlacement>& labels, const TextStyle& style)
{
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
    RoundFrequencies::between (axis.frequencyAt (0.0f, plan), axis.frequencyAt ((float) axis.getWidth(), plan),
                               (double) (pixelsPerLabel * s) / pixelsPerOctave, frequencies);

    for (const auto frequency : frequencies)
    {
        const auto x = axis.frequencyX (frequency, plan);
        ticks.emplace_back ((float) (int) x, tickY, s, 5.0f * s);
        labels.push_back ({ axis.bandAt (x), { (float) (int) (x - 40.0f * s), labelY, 80.0f * s, 20.0f * s },
                            juce::Justification::centred, frequency });
    }

    if (style.keepLabelsWhole)
        for (auto& label : labels)
            keepInside (label, label.area, (float) axis.getWidth());
}

juce::String SpectrumGraphComponent::frequencyLabelText (const TextPlacement& label, const BandPlan& plan)
{
    if (label.frequency > 0.0)
        return frequencyLabelText (label.frequency);

    return label.value >= 0 && label.value < (int) plan.bands.size() ? frequencyLabelText (plan.bands[(size_t) label.value].frequency)
                                                                     : juce::String();
}

void SpectrumGraphComponent::keepTextsInside (std::vector<TextPlacement>& labels, const std::vector<float>& textWidths,
                                              int width, bool columnMode)
{
    jassert (textWidths.size() == labels.size());

    const auto text = [&] (size_t k) {
        const auto& label = labels[k];
        return label.justification.appliedToRectangle (juce::Rectangle<float> (textWidths[k], label.area.getHeight()),
                                                       label.area);
    };

    for (size_t k = 0; k < labels.size(); ++k)
        keepInside (labels[k], text (k), (float) width);

    if (! columnMode || labels.size() <= 2)
        return;

    // From the back, so that each label still has its own width's index when it is looked at.
    const auto first = text (0);
    const auto last = text (1);

    for (auto k = labels.size(); k-- > 2;)
        if (text (k).intersects (first) || text (k).intersects (last))
            labels.erase (labels.begin() + (std::ptrdiff_t) k);
}

float SpectrumGraphComponent::scaleMarkY (int j, float pixelsPerDb) noexcept
{
    return (float) (int) ((float) j * (pixelsPerDb * 10.0f));
}

/** Whether every range's texts (the offset's and one per step down to above the bottom row)
    fit the fixed array of level-scale texts. */
static constexpr bool levelScaleTextsFitEveryRange() noexcept
{
    for (const auto& range : LevelAxis::ranges)
        if ((range.rangeDb + range.textStepDb - 1) / range.textStepDb > (int) SpectrumGraphComponent::maxLevelScaleTexts)
            return false;

    return true;
}

static_assert (levelScaleTextsFitEveryRange(), "a range has more scale texts than LevelScaleTexts holds");

SpectrumGraphComponent::LevelScaleTexts SpectrumGraphComponent::levelScaleTexts (int levelOffset, const LevelAxis& scale,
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
    texts.items[texts.count++] = { levelOffset, { 25.0f * t, offsetY, 40.0f * t, 20.0f * t }, left };

    for (int dB = step; dB < scale.getRangeDb() && texts.count < maxLevelScaleTexts; dB += step)
        texts.items[texts.count++] = { levelOffset - dB, { 15.0f * t, (float) (int) (((float) dB + LevelAxis::headroomDb) * pixelsPerDb - 11.0f * t),
                                                           40.0f * t, 20.0f * t }, left };

    return texts;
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
    return "x: " + NumberText::fixed (frequency, 1) + " Hz";
}

juce::String SpectrumGraphComponent::hoverLevelText (float dB, const char* unit)
{
    return "y: " + NumberText::fixed ((double) dB, 1) + " " + unit;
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

    const auto axis = currentAxis();
    const auto layout = getSpectrogramLayout();

    // The spectrogram covers its area itself (drawSpectrogram), so the ground is laid only
    // around it: a large picture is not filled twice a frame.
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (! layout.spectrogram.isEmpty())
            g.excludeClipRegion (layout.spectrogram);

        g.fillAll (juce::Colour (Palette::background));
    }

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    const auto barsHeight = layout.bars.getHeight();
    const LevelAxis scale (levelOffset, barsHeight, viewSettings.levelRangeDb);
    const auto controls = controlsArea ? controlsArea() : juce::RectangleList<int>();

    // The bars take the whole graph, or the part above the spectrogram; nothing of them
    // reaches below it.
    if (! layout.bars.isEmpty())
    {
        const juce::Graphics::ScopedSaveState state (g);

        if (! layout.spectrogram.isEmpty())
            g.reduceClipRegion (layout.bars);

        drawView (g, controls, [&] {
            referenceOutline.draw (g, referenceCurve, viewSettings, snapshot, axis, scale,
                                   juce::Colour (Palette::reference));
        });

        if (compareView != nullptr)
            drawView (g, controls, [&] { compareView->drawOutlines (g, viewSettings, snapshot, axis, scale); });

        drawBars (g, axis, scale, gain);

        if (compareView != nullptr && viewSettings.compareMasking && compareView->getNumShown() > 0)
        {
            compareOwnDb.resize (levels.size());

            for (size_t i = 0; i < levels.size(); ++i)
                compareOwnDb[i] = levelToDb (levels[i], weight) + bandOffsetDb[i];

            drawView (g, controls, [&] { compareView->drawMasking (g, compareOwnDb, viewSettings, snapshot, axis, scale); });
        }

        drawView (g, controls, [&] {
            PeakLines::draw (g, shownPeaks, bandOffsetDb, axis, scale, juce::Colour (Palette::peakHold));
        });

        if (compareView != nullptr)
            drawView (g, controls, [&] { compareView->drawLegend (g, fontHeight * textStyle.scale); });

        drawFrequencyAxis (g, axis, barsHeight);
        drawLevelScale (g, levelOffset, scale, barsHeight);
    }

    if (! layout.spectrogram.isEmpty())
        drawSpectrogram (g, axis, layout, levelOffset, controls);

    drawReadout (g, axis, scale, layout);
    zoomGesture.draw (g, getHeight());
}

void SpectrumGraphComponent::drawSpectrogram (juce::Graphics& g, const FrequencyAxis& axis,
                                              const SpectrogramLayout& layout, int levelOffset,
                                              const juce::RectangleList<int>& controls)
{
    // The colours span the offline spectrogram's range: the level offset down to the bars' floor.
    const auto highDb = (float) levelOffset;
    const auto lowDb = LevelAxis::bottomDb (highDb, viewSettings.levelRangeDb);
    const auto fullWindow = layout.bars.isEmpty();

    // Like the other views, the picture passes under the controls lying over the graph, which
    // show the ground.
    g.setColour (juce::Colour (Palette::background));

    for (const auto& area : controls)
        g.fillRect (area.getIntersection (layout.spectrogram));

    drawView (g, controls, [&] {
        spectrogram.draw (g, layout.spectrogram, axis, bandOffsetDb, lowDb, highDb);

        if (layout.handleY >= 0)
        {
            g.setColour (juce::Colour (Palette::foreground).withAlpha (0.6f));
            g.fillRect (0, layout.handleY, getWidth(), 1);
        }

        spectrogram.drawLegend (g, SpectrogramLayout::legendBar (layout.spectrogram, fullWindow ? frequencyLabelRows : 0),
                                lowDb, highDb, fontHeight);
    });

    // Over the whole window the frequency labels lie over the picture's bottom.
    if (fullWindow)
        drawFrequencyAxis (g, axis, getHeight());
}

template <typename DrawView>
void SpectrumGraphComponent::drawView (juce::Graphics& g, const juce::RectangleList<int>& controls, DrawView&& drawView)
{
    // The controls over the graph paint no background, so whatever the graph draws shows
    // through them. The bars are the graph's own ground; a view's thin bright lines would cut
    // across the controls' outlines and texts, so a view is drawn around them.
    const juce::Graphics::ScopedSaveState state (g);

    for (const auto& area : controls)
        g.excludeClipRegion (area);

    if (! g.isClipEmpty())
        drawView();
}

void SpectrumGraphComponent::drawBars (juce::Graphics& g, const FrequencyAxis& axis, const LevelAxis& scale, float gain)
{
    const auto numBands = axis.getNumBands();

    // With no tilt and no weighting every added term is 0 and the bars are exactly the plain ones.
    const auto barDb = [&] (int band) { return levelToDb (levels[(size_t) band], weight) + bandOffsetDb[(size_t) band]; };

    if (! axis.isColumnMode())
    {
        for (int i = axis.firstVisibleBand(); i < axis.endVisibleBand(); ++i)
        {
            const auto bar = barExtentDb (barDb (i), scale);

            if (bar.height <= 0.0f)
                continue;

            g.setColour (barColour (i, numBands, changes[(size_t) i], gain));
            g.fillRect (juce::Rectangle<float> (axis.barLeft (i), bar.top, axis.getBarWidth(), bar.height));
        }

        return;
    }

    for (int x = 0; x < axis.getWidth(); ++x)
    {
        const auto i = axis.bandAt ((float) x);
        const auto bar = barExtentDb (barDb (i), scale);

        if (bar.height <= 0.0f)
            continue;

        g.setColour (barColour (i, numBands, changes[(size_t) i], gain));
        g.fillRect (juce::Rectangle<float> ((float) x, bar.top, 1.0f, bar.height));
    }
}

void SpectrumGraphComponent::drawFrequencyAxis (juce::Graphics& g, const FrequencyAxis& axis, int height)
{
    layoutFrequencyAxis (axis, snapshot, height, axisTicks, axisLabels, textStyle);

    g.setColour (juce::Colour (Palette::foreground));

    for (const auto& tick : axisTicks)
        g.fillRect (tick);

    g.setFont (fontHeight * textStyle.scale);

    const auto text = [this] (const TextPlacement& label) { return frequencyLabelText (label, snapshot); };

    // The picture's labels keep their whole areas inside already; the window's keep their texts.
    if (! textStyle.keepLabelsWhole)
    {
        labelWidths.clear();

        for (const auto& label : axisLabels)
            labelWidths.push_back (g.getCurrentFont().getStringWidthFloat (text (label)));

        // A zoomed axis has no end labels to keep the others off.
        keepTextsInside (axisLabels, labelWidths, getWidth(), axis.isColumnMode() && ! axis.isZoomed());
    }

    for (const auto& label : axisLabels)
        if (label.frequency > 0.0 || label.value < (int) snapshot.bands.size())
            g.drawText (text (label), label.area, label.justification, true);
}

void SpectrumGraphComponent::drawLevelScale (juce::Graphics& g, int levelOffset, const LevelAxis& scale, int height)
{
    const auto t = textStyle.scale;
    const auto pixelsPerDb = scale.getPixelsPerDb();
    g.setColour (juce::Colour (Palette::foreground));

    for (int j = 1; j <= scale.getNumMarks(); ++j)
        g.fillRect (juce::Rectangle<float> (0.0f, scaleMarkY (j, pixelsPerDb), 5.0f * t, t));

    // The longer mark is the line of the level offset itself.
    g.fillRect (juce::Rectangle<float> (0.0f, scaleMarkY (1, pixelsPerDb), 15.0f * t, t));

    g.setFont (fontHeight * t);

    for (const auto& text : levelScaleTexts (levelOffset, scale, t))
        if (! textStyle.keepLabelsWhole || levelTextClearsFrequencyLabels (text.area, height, t))
            g.drawText (levelScaleText (text.value), text.area, text.justification, true);
}

void SpectrumGraphComponent::drawReadout (juce::Graphics& g, const FrequencyAxis& axis, const LevelAxis& scale,
                                          const SpectrogramLayout& layout)
{
    if (! hovering)
        return;

    if (layout.spectrogram.contains (hoverX, hoverY))
    {
        drawSpectrogramReadout (g, axis, layout);
        return;
    }

    const auto band = axis.bandAt ((float) hoverX);

    if (band < 0 || band >= (int) snapshot.bands.size())
        return;

    const auto frequency = snapshot.bands[(size_t) band].frequency;
    const auto level = scale.yToDb ((float) hoverY);
    const auto box = hoverBoxPosition (hoverX, hoverY, getWidth(), getHeight()).toFloat();

    auto frequencyText = hoverFrequencyText (frequency);
    const auto levelText = hoverLevelText (level, FrequencyWeighting::info (viewSettings.weighting).unit);
    auto boxWidth = 56.0f;
    g.setFont (fontHeight);

    // The note follows the frequency on its line; the dark box then widens to the text, as it
    // does to a weighted level's longer unit.
    if (viewSettings.noteNames)
    {
        frequencyText << "  " << NoteName::text (frequency);
        boxWidth = std::max (boxWidth, g.getCurrentFont().getStringWidthFloat (frequencyText) + 6.0f);
    }

    if (viewSettings.weighting != FrequencyWeighting::Mode::z)
        boxWidth = std::max (boxWidth, g.getCurrentFont().getStringWidthFloat (levelText) + 6.0f);

    // Each compared instance's level at the pointer's frequency, as drawn, in its colour.
    const auto numCompared = compareView != nullptr ? compareView->getNumShown() : 0;
    const auto unit = FrequencyWeighting::info (viewSettings.weighting).unit;
    juce::StringArray comparedTexts;

    for (int k = 0; k < numCompared; ++k)
    {
        const auto dB = compareView->drawnLevelAt (k, frequency, viewSettings);
        comparedTexts.add (compareView->getShownName (k) + ": "
                           + (std::isnan (dB) ? juce::String ("-") : NumberText::fixed ((double) dB, 1) + " " + unit));
        boxWidth = std::max (boxWidth, g.getCurrentFont().getStringWidthFloat (comparedTexts[k]) + 6.0f);
    }

    g.setColour (juce::Colour (Palette::overlay));
    g.fillRoundedRectangle (box.x - 3.0f, box.y - 3.0f, boxWidth, 26.0f + 10.0f * (float) numCompared, 3.0f);

    g.setColour (juce::Colour (Palette::foreground));
    g.drawText (frequencyText, juce::Rectangle<float> (box.x, box.y, std::max (100.0f, boxWidth), 10.0f),
                juce::Justification::left, true);
    g.drawText (levelText, juce::Rectangle<float> (box.x, box.y + 10.0f, 100.0f, 10.0f),
                juce::Justification::left, true);

    for (int k = 0; k < numCompared; ++k)
    {
        g.setColour (compareView->getShownColour (k));
        g.drawText (comparedTexts[k], juce::Rectangle<float> (box.x, box.y + 20.0f + 10.0f * (float) k, boxWidth, 10.0f),
                    juce::Justification::left, true);
    }
}

void SpectrumGraphComponent::drawSpectrogramReadout (juce::Graphics& g, const FrequencyAxis& axis,
                                                     const SpectrogramLayout& layout)
{
    const auto reading = spectrogram.readingAt (layout.spectrogram, axis, bandOffsetDb, hoverX, hoverY);

    if (! reading || reading->band >= (int) snapshot.bands.size())
        return;

    // Frequency (and note) as over the bars, then the level drawn there and its age.
    const auto frequency = snapshot.bands[(size_t) reading->band].frequency;
    auto frequencyText = hoverFrequencyText (frequency);

    if (viewSettings.noteNames)
        frequencyText << "  " << NoteName::text (frequency);

    const juce::String lines[] = { frequencyText,
                                   SpectrogramView::levelText (reading->dB, FrequencyWeighting::info (viewSettings.weighting).unit),
                                   SpectrogramView::ageText (reading->secondsAgo) };
    const auto box = hoverBoxPosition (hoverX, hoverY, getWidth(), getHeight()).toFloat();
    g.setFont (fontHeight);
    auto boxWidth = 56.0f;

    for (const auto& line : lines)
        boxWidth = std::max (boxWidth, g.getCurrentFont().getStringWidthFloat (line) + 6.0f);

    g.setColour (juce::Colour (Palette::overlay));
    g.fillRoundedRectangle (box.x - 3.0f, box.y - 3.0f, boxWidth, 10.0f * (float) std::size (lines) + 6.0f, 3.0f);
    g.setColour (juce::Colour (Palette::foreground));

    for (size_t k = 0; k < std::size (lines); ++k)
        g.drawText (lines[k], juce::Rectangle<float> (box.x, box.y + 10.0f * (float) k, boxWidth, 10.0f),
                    juce::Justification::left, true);
}

SpectrogramLayout SpectrumGraphComponent::getSpectrogramLayout() const
{
    return SpectrogramLayout::of (viewSettings.spectrogram, viewSettings.spectrogramSplit, getWidth(), getHeight());
}

void SpectrumGraphComponent::updateSpectrogram()
{
    if (viewSettings.spectrogram == ViewSettings::Spectrogram::off)
        spectrogram.release();
    else
        spectrogram.configure ((double) viewSettings.spectrogramSeconds, (int) levels.size());
}

void SpectrumGraphComponent::setViewSettings (const ViewSettings& newSettings)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        viewSettings = newSettings;
        updateSpectrogram();
        peakHold.setHoldTime (newSettings.peakHoldSeconds);

        if (compareView != nullptr)
            compareView->setChoices (newSettings.compareSources);

        if (! peakHold.isActive())
            shownPeaks.clear();

        updateBandOffsets();
    }

    repaint();
}

void SpectrumGraphComponent::updateBandOffsets()
{
    DrawnOffset::forBands (snapshot, levels.size(), viewSettings, bandOffsetDb);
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
    juce::PopupMenu hold, tilt, channel, weighting, range, menu;

    for (int k = 0; k < (int) std::size (holdChoices); ++k)
        hold.addItem (holdItems + k, holdChoices[k].name, true, settings.peakHoldSeconds == holdChoices[k].seconds);

    for (int k = 0; k < (int) std::size (tiltChoices); ++k)
        tilt.addItem (tiltItems + k, tiltChoices[k].name, true, settings.tiltDbPerOctave == tiltChoices[k].dbPerOctave);

    for (int k = 0; k < numChannelModes; ++k)
        channel.addItem (channelItems + k, channelModes[k].name, true, settings.channel == channelModes[k].mode);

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

    // Last, so that the rows above keep their places.
    const auto& modes = FrequencyWeighting::modes;

    for (int k = 0; k < (int) std::size (modes); ++k)
        weighting.addItem (weightingItems + k, modes[k].menuText, true, settings.weighting == modes[k].mode);

    menu.addSeparator();
    menu.addSubMenu ("Weighting", weighting);

    for (int k = 0; k < (int) std::size (LevelAxis::ranges); ++k)
        range.addItem (rangeItems + k, juce::String (LevelAxis::ranges[k].rangeDb) + " dB", true,
                       settings.levelRangeDb == LevelAxis::ranges[k].rangeDb);

    menu.addSubMenu ("Range", range);
    juce::PopupMenu spectrogramMenu, history;

    for (int k = 0; k < (int) std::size (ViewSettings::spectrogramModes); ++k)
        spectrogramMenu.addItem (spectrogramItems + k, ViewSettings::spectrogramModes[k].menuText, true,
                                 settings.spectrogram == ViewSettings::spectrogramModes[k].mode);

    for (int k = 0; k < (int) std::size (ViewSettings::spectrogramHistoryChoices); ++k)
        history.addItem (historyItems + k, juce::String (ViewSettings::spectrogramHistoryChoices[k]) + " s", true,
                         settings.spectrogramSeconds == (float) ViewSettings::spectrogramHistoryChoices[k]);

    spectrogramMenu.addSeparator();
    spectrogramMenu.addSubMenu ("History", history);
    menu.addSubMenu ("Spectrogram", spectrogramMenu);
    menu.addItem (wholeRangeItem, "Zoom: whole range", ! settings.zoom.isWhole());

    // Appended after every other row. In a host that runs each plug-in in a process of its own
    // no other instance is ever present, and only "None" is offered.
    if (compareView != nullptr)
    {
        juce::PopupMenu compare;
        const auto entries = [this] {
            const juce::SpinLock::ScopedLockType sl (graphLock);
            return compareView->menuEntries();
        }();
        const auto full = (int) settings.compareSources.size() >= CompareView::maxShown;

        compare.addItem (compareNoneItem, "None", true, settings.compareSources.empty());
        compareMenuNames.clear();

        if (! entries.empty())
            compare.addSeparator();

        for (const auto& entry : entries)
        {
            juce::PopupMenu::Item item (entry.name);
            item.itemID = compareSourceItems + (int) compareMenuNames.size();
            item.isTicked = entry.ticked;
            item.isEnabled = entry.ticked || ! full;
            item.colour = entry.present ? entry.colour : juce::Colours::grey;
            compare.addItem (std::move (item));
            compareMenuNames.push_back (entry.name.toStdString());
        }

        if (! entries.empty())
        {
            compare.addSeparator();
            compare.addItem (compareMaskingItem, "Masking", true, settings.compareMasking);
            compare.addItem (renameItem, "Rename this track...");
        }

        menu.addSeparator();
        menu.addSubMenu ("Compare", compare);
    }

    // The band filters: last, so that no row above moves.
    juce::PopupMenu filters;

    for (int k = 0; k < numFilterKinds; ++k)
        filters.addItem (filterItems + k, filterKinds[k].menuText, true, settings.filters == filterKinds[k].kind);

    menu.addSeparator();
    menu.addSubMenu ("Filters", filters);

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

    if (itemId == wholeRangeItem)
    {
        zoomTo ({});
        return;
    }

    if (itemId == renameItem)
    {
        showRenameWindow();
        return;
    }

    const auto before = getViewSettings();
    auto settings = before;

    if (const auto k = indexInRange (itemId, holdItems, holdChoices); k >= 0)
        settings.peakHoldSeconds = holdChoices[k].seconds;
    else if (const auto t = indexInRange (itemId, tiltItems, tiltChoices); t >= 0)
        settings.tiltDbPerOctave = tiltChoices[t].dbPerOctave;
    else if (const auto c = indexInRange (itemId, channelItems, channelModes); c >= 0)
        settings.channel = channelModes[c].mode;
    else if (itemId == noteNamesItem)
        settings.noteNames = ! settings.noteNames;
    else if (const auto w = indexInRange (itemId, weightingItems, FrequencyWeighting::modes); w >= 0)
        settings.weighting = FrequencyWeighting::modes[w].mode;
    else if (const auto r = indexInRange (itemId, rangeItems, LevelAxis::ranges); r >= 0)
        settings.levelRangeDb = LevelAxis::ranges[r].rangeDb;
    else if (const auto m = indexInRange (itemId, spectrogramItems, ViewSettings::spectrogramModes); m >= 0)
        settings.spectrogram = ViewSettings::spectrogramModes[m].mode;
    else if (const auto h = indexInRange (itemId, historyItems, ViewSettings::spectrogramHistoryChoices); h >= 0)
        settings.spectrogramSeconds = (float) ViewSettings::spectrogramHistoryChoices[h];
    else if (itemId == compareNoneItem)
        settings.compareSources.clear();
    else if (itemId == compareMaskingItem)
        settings.compareMasking = ! settings.compareMasking;
    else if (const auto f = indexInRange (itemId, filterItems, filterKinds); f >= 0)
        settings.filters = filterKinds[f].kind;
    else if (const auto row = indexInRange (itemId, compareSourceItems, compareMenuNames); row >= 0)
        settings.compareSources = CompareView::toggled (settings.compareSources, compareMenuNames[(size_t) row]);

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

void SpectrumGraphComponent::showRenameWindow()
{
    if (compareView == nullptr)
        return;

    const auto shownName = compareView->getOwnName();
    auto* window = new juce::AlertWindow ("Rename", "The name other Ostrel windows show this track by (empty: the host's):",
                                          juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", shownName);
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis = juce::Component::SafePointer<SpectrumGraphComponent> (this), window, shownName] (int result) {
        if (result != 1 || safeThis == nullptr)
            return;

        auto settings = safeThis->getViewSettings();
        settings.instanceName = renamedInstanceName (settings.instanceName, shownName, window->getTextEditorContents ("name"));

        if (settings == safeThis->getViewSettings())
            return;

        safeThis->setViewSettings (settings);

        if (safeThis->onViewSettingsChanged)
            safeThis->onViewSettingsChanged (settings);
    }), true);

    // Typing replaces the name at once.
    if (auto* field = window->getTextEditor ("name"))
    {
        field->grabKeyboardFocus();
        field->selectAll();
    }
}

std::string SpectrumGraphComponent::renamedInstanceName (const std::string& givenName, const juce::String& shownName, const juce::String& typed)
{
    const auto name = typed.trim().substring (0, ViewStateXml::maxCompareNameLength);

    // The host's (or the default) name confirmed as it was shown stays the host's, so that it
    // keeps following the track's name in the host.
    if (givenName.empty() && name == shownName)
        return {};

    return name.toStdString();
}

void SpectrumGraphComponent::enableCompare (std::shared_ptr<CompareSource> own)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        compareView = std::make_unique<CompareView> (std::move (own));
        compareView->setChoices (viewSettings.compareSources);
    }

    repaint();
}

void SpectrumGraphComponent::setControlsArea (std::function<juce::RectangleList<int>()> areaOfControls)
{
    controlsArea = std::move (areaOfControls);
    repaint();
}

void SpectrumGraphComponent::setPeaks (const std::vector<float>& peaksDb)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        shownPeaks = peaksDb;
    }

    repaint();
}
