#include "editor/SpectrumGraphComponent.h"

#include "editor/RenameWindow.h"
#include "engine/LevelScaling.h"
#include "plugin/OstrelAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int refreshIntervalMs = 5;

// The view menu's rows are as high as the resolution list's (the text row of its 20-pixel box).
constexpr int menuItemHeight = 18;
constexpr int menuMinimumWidth = 100;
} // namespace

SpectrumGraphComponent::SpectrumGraphComponent (std::shared_ptr<const EQOptimizedProcessor> sharedEngine, int numBands)
    : engine (std::move (sharedEngine)),
      clock ([] { return juce::Time::getMillisecondCounterHiRes() * 0.001; })
{
    refreshBandPlan (numBands);
    painter.setCachesStaticLayers (true);
    setOpaque (true);
    startTimer (refreshIntervalMs);
}

SpectrumGraphComponent::~SpectrumGraphComponent()
{
    stopTimer();

    if (overlayAbove != nullptr)
        overlayAbove->removeMouseListener (this);
}

void SpectrumGraphComponent::setClock (std::function<double()> newClock)
{
    clock = std::move (newClock);
}

void SpectrumGraphComponent::listenToOverlay (juce::Component& overlay)
{
    if (overlayAbove != nullptr)
        overlayAbove->removeMouseListener (this);

    overlayAbove = &overlay;
    overlay.addMouseListener (this, true);
}

void SpectrumGraphComponent::setOverlayAreas (std::function<juce::RectangleList<int>()> controls,
                                              std::function<juce::Rectangle<int>()> title)
{
    controlsArea = std::move (controls);
    titleArea = std::move (title);
    repaint();
}

void SpectrumGraphComponent::showViewsOf (OstrelAudioProcessor& processor)
{
    viewHome = &processor;

    // Other instances of the module may be drawn beside this one.
    compare = std::make_unique<CompareSelection> (processor.getCompareSource());
    takeViews();
}

void SpectrumGraphComponent::refreshBandPlan (int numBands)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        const auto resolution = engine->getResolution();
        content.plan = engine->getBandPlan();
        content.weight = LevelScaling::bandWeight (resolution);
        engineBands = numBands;

        // A plan that was never built for a rate belongs to an engine not yet prepared.
        previewing = content.plan.bands.empty() && ! (content.plan.sampleRate > 0.0);

        if (previewing)
            content.plan.build (previewSampleRate);

        const auto size = previewing ? content.plan.bands.size() : (size_t) std::max (0, numBands);
        content.levels.resize (size, 0.0f);
        content.changes.resize (size, 0.0f);
        updateSpectrogram();
    }

    requestFrame();
}

void SpectrumGraphComponent::takeViews()
{
    applyViews();
    requestFrame();
}

bool SpectrumGraphComponent::applyViews()
{
    if (viewHome == nullptr)
        return false;

    viewsSeen = viewHome->getViewsRevision();
    auto views = viewHome->getViewSettings();

    {
        const juce::SpinLock::ScopedLockType sl (graphLock);

        // A split being dragged stays where the pointer holds it.
        if (draggingSplit)
            views.spectrogramSplit = content.views.spectrogramSplit;

        content.views = std::move (views);
        content.reference = viewHome->getReferenceCurve();
        peakHold.setHoldTime (content.views.peakHoldSeconds);

        if (! peakHold.isActive())
            content.peaksDb.clear();

        if (compare != nullptr)
            compare->setChoices (content.views.compareSources);

        updateSpectrogram();
    }

    return true;
}

void SpectrumGraphComponent::writeViews (const ViewSettings& settings)
{
    if (viewHome == nullptr)
        return;

    viewHome->setViewSettings (settings);
    takeViews();
}

void SpectrumGraphComponent::updateSpectrogram()
{
    if (content.views.spectrogram == ViewSettings::Spectrogram::off)
        spectrogram.release();
    else
        spectrogram.configure ((double) content.views.spectrogramSeconds, content.plan, (int) content.levels.size());
}

void SpectrumGraphComponent::timerCallback()
{
    // What the frame takes from the engine besides the levels: a new band plan (after a change
    // of resolution or rate) and the level offset. Either changes the whole picture.
    const auto currentBands = engine->getNumBands();
    auto changed = currentBands != engineBands || (previewing && engine->getResolution() != content.plan.resolution);

    if (changed)
        refreshBandPlan (currentBands);

    if (viewHome != nullptr && viewHome->getViewsRevision() != viewsSeen)
    {
        takeViews();
        changed = true;
    }

    if (const auto offset = engine->getLevelOffset(); offset != shownLevelOffset)
    {
        shownLevelOffset = content.levelOffset = offset;
        changed = true;
    }

    const auto now = clock();

    // New levels and peaks alone change the graph only from the highest bar or peak down, when
    // nothing else drawn follows them (the last frame's layout still holds). The rest of the
    // picture is not drawn again.
    const auto barsOnly = ! changed && canDrawBarsAlone();
    auto changedTop = std::numeric_limits<float>::max();

    {
        const juce::SpinLock::ScopedLockType sl (graphLock);

        // The engine's values arrive in spare arrays holding the shown ones (the engine leaves
        // arrays of another size as they are) and replace them only when they differ: a picture
        // that would not change is not drawn again. The arrays grow only when the band count does.
        incomingLevels.assign (content.levels.begin(), content.levels.end());
        incomingChanges.assign (content.changes.begin(), content.changes.end());

        // The count is read first: an interval ending between the two reads then adds its row
        // at the next tick, with its own levels.
        const auto spectrogramOn = spectrogram.isConfigured();
        const auto intervals = spectrogramOn ? engine->getIntervalCount() : 0u;
        engine->getLevels (incomingLevels, incomingChanges);

        if (incomingLevels != content.levels || incomingChanges != content.changes)
        {
            if (barsOnly)
                changedTop = std::min ({ changedTop, scene.highestBarRow (content.levels, content.weight), scene.highestBarRow (incomingLevels, content.weight) });
            else
                changed = true;

            content.levels.swap (incomingLevels);
            content.changes.swap (incomingChanges);
        }

        // A row per interval the engine ended, also for intervals this timer missed, all with
        // the latest levels; the picture scrolls with time, also while no audio arrives.
        if (spectrogramOn
            && (spectrogram.addIntervals (intervals, content.levels, content.weight, now) > 0
                || spectrogram.scrollsAt (now, scene.layout.parts.spectrogram.getHeight())))
            changed = true;

        // The peaks hold displayed levels without offset, tilt or weighting, so that these can
        // change under them; they also fall with time alone.
        if (peakHold.isActive())
        {
            displayedDb.resize (content.levels.size());

            for (size_t i = 0; i < content.levels.size(); ++i)
                displayedDb[i] = LevelScaling::levelToDb (content.levels[i], content.weight);

            peakHold.update (displayedDb, now);

            if (peakHold.getPeaks() != content.peaksDb)
            {
                if (barsOnly)
                    changedTop = std::min ({ changedTop, scene.highestPeakRow (content.peaksDb), scene.highestPeakRow (peakHold.getPeaks()) });
                else
                    changed = true;

                content.peaksDb = peakHold.getPeaks();
            }
        }

        if (compare != nullptr && compare->update())
            changed = true;
    }

    // A compared instance that went away or was renamed changes the choices the project saves.
    if (compare != nullptr && compare->takeChoicesChanged() && viewHome != nullptr)
    {
        auto settings = viewHome->getViewSettings();
        settings.compareSources = compare->getChoices();
        writeViews (settings);
    }

    // Only a picture that changed is drawn again, at most maxFramesPerSecond times a second.
    if (changed)
    {
        requestFrame();
    }
    else if (changedTop < std::numeric_limits<float>::max())
    {
        // A row above for the antialiased top of a bar and the peak lines' thickness.
        const auto top = juce::jlimit (0, getHeight(), (int) std::floor (changedTop) - 2);
        requestFrame ({ 0, top, getWidth(), getHeight() - top });
    }
    else if (framePending)
    {
        requestFrame ({});
    }
}

bool SpectrumGraphComponent::canDrawBarsAlone() const
{
    // The last frame laid out this size with nothing but bars and peaks following the levels.
    return scene.showsBarsAloneAt (getWidth(), getHeight(), content.levels.size()) && ! hovering
        && ! zoomGesture.isSelecting();
}

void SpectrumGraphComponent::requestFrame()
{
    requestFrame (getLocalBounds());
}

void SpectrumGraphComponent::requestFrame (juce::Rectangle<int> area)
{
    pendingArea = pendingArea.isEmpty() ? area : pendingArea.getUnion (area);

    // Paced on the wall clock, whatever clock the data keeps.
    const auto now = juce::Time::getMillisecondCounterHiRes() * 0.001;

    if (now - lastFrame < 1.0 / maxFramesPerSecond)
    {
        framePending = ! pendingArea.isEmpty();
        return;
    }

    if (! pendingArea.isEmpty())
    {
        lastFrame = now;
        repaint (pendingArea);
    }

    pendingArea = {};
    framePending = false;
}

void SpectrumGraphComponent::setValues (const std::vector<float>& newLevels, const std::vector<float>& newChanges)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);

        if (newLevels.size() != content.levels.size() || newChanges.size() != content.changes.size())
            return;

        std::copy (newLevels.begin(), newLevels.end(), content.levels.begin());
        std::copy (newChanges.begin(), newChanges.end(), content.changes.begin());
    }

    repaint();
}

void SpectrumGraphComponent::setPeaks (const std::vector<float>& peaksDb)
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        content.peaksDb = peaksDb;
    }

    repaint();
}

void SpectrumGraphComponent::resetPeaks()
{
    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        peakHold.reset();
        content.peaksDb.clear();
    }

    repaint();
}

SpectrumCurve SpectrumGraphComponent::captureReference() const
{
    const juce::SpinLock::ScopedLockType sl (graphLock);
    return content.levelsCurve();
}

//==============================================================================
const GraphScene& SpectrumGraphComponent::updateScene()
{
    GraphScene::Frame frame;
    frame.width = getWidth();
    frame.height = getHeight();

    if (controlsArea)
        frame.controls = controlsArea();

    if (titleArea)
        frame.title = titleArea();

    GraphScene::Pointer pointer;
    pointer.hovering = hovering;
    pointer.position = hover;
    pointer.selection = zoomGesture.getSelection();

    content.now = clock();
    content.spectrogram = spectrogram.isConfigured() ? &spectrogram : nullptr;
    content.compared = compare != nullptr ? &compare->getTracks() : nullptr;
    content.ownName = compare != nullptr ? compare->getOwnName() : juce::String();
    scene.update (content, frame, pointer);
    return scene;
}

void SpectrumGraphComponent::resized() {}

void SpectrumGraphComponent::paint (juce::Graphics& g)
{
    // After a resolution change the engine has a new band count; take its plan before drawing.
    // An unprepared engine keeps zero bands whatever its resolution, so the preview also
    // follows the resolution.
    const auto currentBands = engine->getNumBands();

    if (currentBands != engineBands || (previewing && engine->getResolution() != content.plan.resolution))
        refreshBandPlan (currentBands);

    // Views changed at their home since the last tick are drawn at once; a frame that draws only
    // part of the graph (under a control that changed) asks for the whole of it.
    if (viewHome != nullptr && viewHome->getViewsRevision() != viewsSeen && applyViews())
        repaint();

    content.levelOffset = engine->getLevelOffset();
    painter.paint (g, updateScene());
}

//==============================================================================
void SpectrumGraphComponent::mouseMove (const juce::MouseEvent& e)
{
    // Events also arrive from the overlay above the graph, in that component's coordinates.
    const auto local = e.getEventRelativeTo (this).getPosition();

    if (hovering && hover == local)
        return;

    hovering = true;
    hover = local;

    // Over the handle line the pointer shows that it can be dragged, also over the overlay.
    const auto pointerCursor = scene.layout.parts.isOnHandle (local.y) ? juce::MouseCursor::UpDownResizeCursor
                                                                       : juce::MouseCursor::NormalCursor;

    if (e.eventComponent == this || e.eventComponent == overlayAbove.getComponent())
        e.eventComponent->setMouseCursor (pointerCursor);

    requestFrame();
}

void SpectrumGraphComponent::mouseExit (const juce::MouseEvent&)
{
    if (hovering)
    {
        hovering = false;
        requestFrame();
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

    const auto local = e.getEventRelativeTo (this).getPosition();

    if (e.mods.isPopupMenu())
        showViewMenu();
    else if (e.mods.isLeftButtonDown() && updateScene().layout.parts.isOnHandle (local.y) && viewHome != nullptr)
        draggingSplit = true;
    else if (zoomGesture.begin (e, local))
        repaint();
}

void SpectrumGraphComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto local = e.getEventRelativeTo (this).getPosition();

    if (draggingSplit)
    {
        hover = local;

        // The split follows the pointer here and reaches its home when the button is released.
        {
            const juce::SpinLock::ScopedLockType sl (graphLock);
            const auto title = titleArea ? titleArea() : juce::Rectangle<int>();
            content.views.spectrogramSplit = SpectrogramLayout::splitAt (local.y, getHeight(), title.isEmpty() ? 0 : title.getBottom());
        }

        repaint();
        return;
    }

    if (! zoomGesture.isSelecting())
        return;

    zoomGesture.dragTo (local.x);
    hovering = true;
    hover = local;
    repaint();
}

void SpectrumGraphComponent::mouseUp (const juce::MouseEvent& e)
{
    if (draggingSplit)
    {
        // Only a graph with a home of its views drags the split (mouseDown).
        draggingSplit = false;
        auto settings = viewHome->getViewSettings();
        settings.spectrogramSplit = content.views.spectrogramSplit;
        writeViews (settings);
        return;
    }

    if (! zoomGesture.isSelecting())
        return;

    if (const auto columns = zoomGesture.end (e.getEventRelativeTo (this).x))
        zoomTo (FrequencyZoomGesture::regionOf (*columns, updateScene().layout.axis, content.plan));

    repaint();
}

void SpectrumGraphComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto local = e.getEventRelativeTo (this).getPosition();

    if (! isOnGraph (e) || wheel.deltaY == 0.0f)
        return;

    const auto& layout = updateScene().layout;

    if (layout.labelStrip.contains (local))
        zoomTo (FrequencyZoomGesture::wheeled ((float) local.x, wheel.deltaY, layout.axis, content.plan));
}

void SpectrumGraphComponent::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || ! isOnGraph (e))
        return;

    if (updateScene().layout.labelStrip.contains (e.getEventRelativeTo (this).getPosition()))
        zoomTo ({});
    else
        resetPeaks();
}

void SpectrumGraphComponent::zoomTo (const FrequencyZoom::Region& region)
{
    if (viewHome == nullptr)
        return;

    auto settings = viewHome->getViewSettings();
    settings.zoom = region;
    writeViews (settings);
}

//==============================================================================
juce::PopupMenu SpectrumGraphComponent::createViewMenu()
{
    ViewMenu::State state;
    state.views = content.views;
    state.hasReference = ! content.reference.empty();

    {
        const juce::SpinLock::ScopedLockType sl (graphLock);
        state.holdingPeaks = peakHold.isActive();

        if (compare != nullptr)
            state.compare = compare->menuEntries();
    }

    return menu.create (state);
}

void SpectrumGraphComponent::handleViewMenuResult (int itemId)
{
    const auto action = menu.actionFor (itemId, content.views);
    using Kind = ViewMenu::Action::Kind;

    switch (action.kind)
    {
        case Kind::views:
            writeViews (action.views);
            break;

        case Kind::captureReference:
        case Kind::clearReference:
            if (viewHome != nullptr)
            {
                viewHome->setReferenceCurve (action.kind == Kind::captureReference ? captureReference() : SpectrumCurve());
                takeViews();
            }

            break;

        case Kind::resetPeaks:
            resetPeaks();
            break;

        case Kind::rename:
            // Compared tracks exist only beside a home of the views; the window answers only
            // while this graph exists.
            if (compare != nullptr)
                RenameWindow::show (*this, compare->getOwnName(), content.views.instanceName, [this] (const std::string& name) {
                    auto settings = viewHome->getViewSettings();
                    settings.instanceName = name;
                    writeViews (settings);
                });

            break;

        case Kind::none:
            break;
    }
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
