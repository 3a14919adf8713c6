#include "editor/SpectrumGraphComponent.h"

#include "display/DrawnOffset.h"
#include "display/NoteName.h"
#include "display/PeakLines.h"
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

/** After this long without anything new to draw, the graph looks for new values only every
    idleIntervalMs, and goes back to refreshIntervalMs as soon as something changes: a window
    without audio wakes up rarely, at the cost of showing the first levels after a pause up to
    idleIntervalMs late. */
constexpr int idleAfterMs = 1000, idleIntervalMs = 50;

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
        engineBands = numBands;

        // A plan that was never built for a rate belongs to an engine not yet prepared.
        previewing = snapshot.bands.empty() && ! (snapshot.sampleRate > 0.0);

        if (previewing)
            snapshot.build (previewSampleRate);

        const auto size = previewing ? snapshot.bands.size() : (size_t) std::max (0, numBands);
        levels.resize (size, 0.0f);
        changes.resize (size, 0.0f);
        updateBandOffsets();
    }

    repaint();
}

void SpectrumGraphComponent::timerCallback()
{
    auto changed = false;

    {
        const juce::SpinLock::ScopedLockType sl (graphLock);

        // The engine's values arrive in spare arrays holding the shown ones (the engine leaves
        // arrays of another size as they are) and replace them only when they differ: a picture
        // that would not change is not drawn again. The arrays grow only when the band count does.
        incomingLevels.assign (levels.begin(), levels.end());
        incomingChanges.assign (changes.begin(), changes.end());
        engine->getLevels (incomingLevels, incomingChanges);

        if (incomingLevels != levels || incomingChanges != changes)
        {
            levels.swap (incomingLevels);
            changes.swap (incomingChanges);
            changed = true;
        }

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

    if (changed)
    {
        unchangedMs = 0;
        repaint();

        if (getTimerInterval() != refreshIntervalMs)
            startTimer (refreshIntervalMs);
    }
    else
    {
        unchangedMs = std::min (idleAfterMs, unchangedMs + getTimerInterval());

        if (unchangedMs >= idleAfterMs && getTimerInterval() != idleIntervalMs)
            startTimer (idleIntervalMs);
    }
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

    g.fillAll (juce::Colour (Palette::background));
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    const FrequencyAxis axis ((int) levels.size(), getWidth());
    const LevelAxis scale (levelOffset, getHeight());
    const auto controls = controlsArea ? controlsArea() : juce::RectangleList<int>();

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

    drawFrequencyAxis (g, axis);
    drawLevelScale (g, levelOffset, scale);
    drawReadout (g, axis, scale);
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
        for (int i = 0; i < numBands; ++i)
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

void SpectrumGraphComponent::drawFrequencyAxis (juce::Graphics& g, const FrequencyAxis& axis)
{
    layoutFrequencyAxis (axis, getHeight(), axisTicks, axisLabels, textStyle);

    g.setColour (juce::Colour (Palette::foreground));

    for (const auto& tick : axisTicks)
        g.fillRect (tick);

    g.setFont (fontHeight * textStyle.scale);

    const auto text = [this] (const TextPlacement& label) {
        return label.value < (int) snapshot.bands.size() ? frequencyLabelText (snapshot.bands[(size_t) label.value].frequency)
                                                         : juce::String();
    };

    // The picture's labels keep their whole areas inside already; the window's keep their texts.
    if (! textStyle.keepLabelsWhole)
    {
        labelWidths.clear();

        for (const auto& label : axisLabels)
            labelWidths.push_back (g.getCurrentFont().getStringWidthFloat (text (label)));

        keepTextsInside (axisLabels, labelWidths, getWidth(), axis.isColumnMode());
    }

    for (const auto& label : axisLabels)
        if (label.value < (int) snapshot.bands.size())
            g.drawText (text (label), label.area, label.justification, true);
}

void SpectrumGraphComponent::drawLevelScale (juce::Graphics& g, int levelOffset, const LevelAxis& scale)
{
    const auto t = textStyle.scale;
    const auto pixelsPerDb = scale.getPixelsPerDb();
    g.setColour (juce::Colour (Palette::foreground));

    for (int j = 1; j <= 8; ++j)
        g.fillRect (juce::Rectangle<float> (0.0f, scaleMarkY (j, pixelsPerDb), 5.0f * t, t));

    // The longer mark is the line of the level offset itself.
    g.fillRect (juce::Rectangle<float> (0.0f, scaleMarkY (1, pixelsPerDb), 15.0f * t, t));

    g.setFont (fontHeight * t);

    for (const auto& text : levelScaleTexts (levelOffset, pixelsPerDb, t))
        if (! textStyle.keepLabelsWhole || levelTextClearsFrequencyLabels (text.area, getHeight(), t))
            g.drawText (levelScaleText (text.value), text.area, text.justification, true);
}

void SpectrumGraphComponent::drawReadout (juce::Graphics& g, const FrequencyAxis& axis, const LevelAxis& scale)
{
    if (! hovering)
        return;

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

void SpectrumGraphComponent::setViewSettings (const ViewSettings& newSettings)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        viewSettings = newSettings;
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
    juce::PopupMenu hold, tilt, channel, weighting, menu;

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
    else if (itemId == compareNoneItem)
        settings.compareSources.clear();
    else if (itemId == compareMaskingItem)
        settings.compareMasking = ! settings.compareMasking;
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

    auto* window = new juce::AlertWindow ("Rename", "The name other Ostrel windows show this track by (empty: the host's):",
                                          juce::MessageBoxIconType::NoIcon, this);
    window->addTextEditor ("name", compareView->getOwnName());
    window->addButton ("OK", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    window->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis = juce::Component::SafePointer<SpectrumGraphComponent> (this), window] (int result) {
        if (result != 1 || safeThis == nullptr)
            return;

        const auto name = window->getTextEditorContents ("name").trim().substring (0, ViewStateXml::maxCompareNameLength);
        auto settings = safeThis->getViewSettings();
        settings.instanceName = name.toStdString();

        if (settings == safeThis->getViewSettings())
            return;

        safeThis->setViewSettings (settings);

        if (safeThis->onViewSettingsChanged)
            safeThis->onViewSettingsChanged (settings);
    }), true);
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
