/*
 * Keeps the compared tracks one graph shows and draws them. setChoices() and resolve() match
 * ticked names to present registry sources and hold a viewer count on each shown one. update()
 * copies new publications into each Shown entry's curve. Each entry also caches what is costly to
 * recompute: the outline's laid-out points and its drawn levels at this graph's bands. Both caches
 * are tagged with a LayoutKey and cleared when the curve changes. drawOutlines(), drawMasking()
 * and drawLegend() paint from those caches, in the order of the choices.
 */
#include "display/CompareView.h"

#include "display/CompareMasking.h"
#include "display/DrawnOffset.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace
{
bool contains (const std::vector<std::string>& names, const std::string& name)
{
    return std::find (names.begin(), names.end(), name) != names.end();
}
} // namespace

CompareView::CompareView (std::shared_ptr<CompareSource> ownSource) : own (std::move (ownSource))
{
    resolve();
}

CompareView::~CompareView()
{
    for (auto& s : shown)
        hide (s);
}

// Clearing source after removing the viewer makes a second hide() on the same entry do nothing;
// the destructor and resolve() rely on this for entries already moved.
void CompareView::hide (Shown& s)
{
    if (s.source != nullptr)
        s.source->removeViewer();

    s.source = nullptr;
}

void CompareView::setChoices (const std::vector<std::string>& names)
{
    std::vector<std::string> kept;

    // Empty names and repeats are dropped and the list is cut at maxShown, so {"A", "", "A"}
    // becomes {"A"}.
    for (const auto& name : names)
        if (! name.empty() && ! contains (kept, name) && (int) kept.size() < maxShown)
            kept.push_back (name);

    if (kept == choiceNames)
        return;

    choiceNames = std::move (kept);
    resolve();
}

bool CompareView::takeChoicesChanged() noexcept
{
    return std::exchange (choicesChanged, false);
}

void CompareView::resolve()
{
    // The version first: a change after it is found again by the next update().
    seenVersion = registry->getVersion();
    const auto sources = registry->getSources();

    const auto isPresent = [&sources] (const std::shared_ptr<CompareSource>& source) {
        return std::find (sources.begin(), sources.end(), source) != sources.end();
    };

    // Shown sources that went away leave the choices; renamed ones keep their ticks.
    for (auto& s : shown)
    {
        // The name taken out is the last one seen, so a source renamed and then removed between
        // two looks leaves under its old name.
        if (! isPresent (s.source))
        {
            choiceNames.erase (std::remove (choiceNames.begin(), choiceNames.end(), s.name.toStdString()), choiceNames.end());
            hide (s);
            choicesChanged = true;
            continue;
        }

        const auto name = s.source->getName();

        if (name != s.name)
        {
            // The choice is renamed as well, so the name match below keeps this entry.
            std::replace (choiceNames.begin(), choiceNames.end(), s.name.toStdString(), name.toStdString());
            s.name = name;
            choicesChanged = true;
        }

        s.colour = s.source->getColour();
    }

    // In the order of the choices: the shown ones kept, the others looked up by name.
    std::vector<Shown> next;

    for (const auto& name : choiceNames)
    {
        const auto text = juce::String::fromUTF8 (name.c_str());
        // Entries already moved to next hold a null source and are skipped, so each old entry is
        // claimed by one choice at most.
        const auto old = std::find_if (shown.begin(), shown.end(),
                                       [&text] (const Shown& s) { return s.source != nullptr && s.name == text; });

        if (old != shown.end())
        {
            next.push_back (std::move (*old));
            // Cleared so the final hide loop does not remove the viewer that now belongs to the
            // moved entry.
            old->source = nullptr;
            continue;
        }

        for (const auto& source : sources)
        {
            // One source never fills two choices. Among present sources of one name, the first in
            // registry order that is not yet taken wins; a choice matching none stays unshown.
            const auto taken = std::any_of (next.begin(), next.end(), [&source] (const Shown& s) { return s.source == source; });

            if (source == own || taken || source->getName() != text)
                continue;

            source->addViewer();
            Shown s;
            s.source = source;
            s.name = text;
            s.colour = source->getColour();
            next.push_back (std::move (s));
            break;
        }
    }

    for (auto& s : shown)
        hide (s); // the unticked ones; the moved-from hold no source

    shown = std::move (next);
}

bool CompareView::update()
{
    auto changed = false;

    if (registry->getVersion() != seenVersion)
    {
        resolve();
        changed = true;
    }

    for (auto& s : shown)
    {
        // Reading into the spare incoming keeps a failed or torn copy off the drawn curve, and an
        // equal curve is not a change.
        if (s.source->read (s.incoming, s.sequence) && ! (s.incoming == s.curve))
        {
            std::swap (s.curve, s.incoming);
            // Both caches are built from the curve, so both are rebuilt at their next use.
            s.laidOut = s.atBandsValid = false;
            changed = true;
        }
    }

    return changed;
}

std::vector<CompareView::MenuEntry> CompareView::menuEntries() const
{
    std::vector<MenuEntry> entries;

    for (const auto& source : registry->getSources())
    {
        if (source == own)
            continue;

        const auto ticked = std::any_of (shown.begin(), shown.end(), [&source] (const Shown& s) { return s.source == source; });
        entries.push_back ({ source->getName(), source->getColour(), ticked, true });
    }

    for (const auto& name : choiceNames)
    {
        const auto text = juce::String::fromUTF8 (name.c_str());

        if (std::none_of (shown.begin(), shown.end(), [&text] (const Shown& s) { return s.name == text; }))
            entries.push_back ({ text, juce::Colours::grey, true, false });
    }

    return entries;
}

std::vector<std::string> CompareView::toggled (const std::vector<std::string>& names, const std::string& name)
{
    auto result = names;
    const auto it = std::find (result.begin(), result.end(), name);

    if (it != result.end())
        result.erase (it);
    else if ((int) result.size() < maxShown && ! name.empty())
        result.push_back (name);

    return result;
}

// index must be below the number of shown entries, as for getShownColour() and getShownCurve().
juce::String CompareView::getShownName (int index) const
{
    return shown[(size_t) index].name;
}

juce::Colour CompareView::getShownColour (int index) const
{
    return shown[(size_t) index].colour;
}

const ReferenceCurve& CompareView::getShownCurve (int index) const
{
    return shown[(size_t) index].curve;
}

// Finds the step of a stepped curve that covers frequency. Steps meet at the geometric mean of
// neighbouring frequencies. The outer steps reach out by half the log distance to their neighbour,
// or by a sixth of an octave each side when there is a single value. With 100, 200 and 400: 150
// lies past sqrt(100·200) ≈ 141.4, so it is in step 1. 800 lies beyond 400·sqrt(2) ≈ 565.7 and 70
// lies below 100/sqrt(2) ≈ 70.7, so both give -1.
int CompareView::stepAt (const ReferenceCurve& curve, double frequency) noexcept
{
    const auto& f = curve.frequencies;
    const auto n = std::min (f.size(), curve.levelsDb.size());

    // With no values, or with a frequency that is zero, negative or NaN, no step covers it.
    if (n == 0 || ! (frequency > 0.0))
        return -1;

    static const auto sixthOctave = std::pow (2.0, 1.0 / 6.0);
    // Only the first n frequencies are searched when the two arrays differ in length.
    const auto k = (size_t) (std::lower_bound (f.begin(), f.begin() + (std::ptrdiff_t) n, frequency) - f.begin());

    if (k == n)
    {
        const auto upper = n == 1 ? f[0] * sixthOctave : f[n - 1] * std::sqrt (f[n - 1] / f[n - 2]);
        return frequency < upper ? (int) n - 1 : -1;
    }

    if (k == 0)
    {
        const auto lower = n == 1 ? f[0] / sixthOctave : f[0] * std::sqrt (f[0] / f[1]);
        return frequency >= lower ? 0 : -1;
    }

    // Between two values, anything below their geometric mean belongs to the lower step.
    return frequency < std::sqrt (f[k - 1] * f[k]) ? (int) k - 1 : (int) k;
}

float CompareView::drawnLevelAt (int index, double frequency, const ViewSettings& views) const
{
    const auto& curve = shown[(size_t) index].curve;
    const auto k = stepAt (curve, frequency);

    if (k < 0)
        return std::numeric_limits<float>::quiet_NaN();

    // The offset is taken at the step's own frequency, not the one asked for, so a whole step
    // shifts by one amount.
    return curve.levelsDb[(size_t) k] + DrawnOffset::dbAt (curve.frequencies[(size_t) k], views);
}

void CompareView::drawOutlines (juce::Graphics& g, const ViewSettings& views, const BandPlan& plan,
                                const FrequencyAxis& axis, const LevelAxis& levels)
{
    const auto key = keyFor (views, plan, axis, levels);

    for (auto& s : shown)
    {
        if (s.curve.empty())
            continue;

        // The same steps as a reference outline (ReferenceOutline::layout), laid out again only
        // when the curve, the axes or the views changed: with eight sources of a few thousand
        // values each the logarithms of the layout cost more than the drawing.
        if (! s.laidOut || ! (s.laidOutFor == key))
        {
            ReferenceOutline::layout (s.curve, views, plan, axis, levels, s.points);
            s.laidOutFor = key;
            s.laidOut = true;
        }

        g.setColour (s.colour);
        drawSteps (g, s.points);
    }
}

// Gathers every input the outline layout and the drawn levels at the bands depend on. Any
// difference from a cached key makes that cache stale.
CompareView::LayoutKey CompareView::keyFor (const ViewSettings& views, const BandPlan& plan, const FrequencyAxis& axis,
                                            const LevelAxis& levels) noexcept
{
    return { axis.getWidth(), axis.getNumBands(), plan.resolution, plan.sampleRate,
             plan.bands.empty() ? 0.0 : plan.bands.front().frequency, levels.getTopDb(), levels.getHeight(),
             views.tiltDbPerOctave, views.weighting };
}

// Draws a curve given as pairs of points. Each pair is a step from its left x to its right x at
// the first point's y, drawn with single-pixel lines.
void CompareView::drawSteps (juce::Graphics& g, const std::vector<juce::Point<float>>& points)
{
    auto column = std::numeric_limits<int>::min();
    auto top = 0, bottom = 0;

    const auto flush = [&] {
        if (column != std::numeric_limits<int>::min())
            g.drawVerticalLine (column, (float) top, (float) bottom + 1.0f);
    };

    // Coordinates are truncated to whole pixels, and an unpaired last point is left out. Steps
    // 10..20 at y 50, then 20..30 at y 40: column 10 gets a span at 50, a line runs 11..20 at 50,
    // and column 20 gathers 40..50, which draws the riser. A line then runs 21..30 at 40.
    for (size_t k = 0; k + 1 < points.size(); k += 2)
    {
        const auto left = (int) points[k].x;
        const auto right = (int) points[k + 1].x;
        const auto y = (int) points[k].y;

        // The first column of the step joins the span of the column it starts in.
        if (left != column)
        {
            flush();
            column = left;
            top = bottom = y;
        }
        else
        {
            top = std::min (top, y);
            bottom = std::max (bottom, y);
        }

        if (right > left)
        {
            // Reaching further: the columns between at its level, the last one starting a new span.
            flush();
            g.drawHorizontalLine (y, (float) left + 1.0f, (float) right);
            column = right;
            top = bottom = y;
        }
    }

    flush();
}

void CompareView::drawMasking (juce::Graphics& g, const std::vector<float>& ownDrawnDb, const ViewSettings& views,
                               const BandPlan& plan, const FrequencyAxis& axis, const LevelAxis& levels)
{
    // Only bands that the own levels, the plan and the axis all have are shaded.
    const auto numBands = (int) std::min ({ ownDrawnDb.size(), plan.bands.size(), (size_t) axis.getNumBands() });

    if (shown.empty() || numBands <= 0)
        return;

    // The level at the bottom of the scale; masking is judged against it.
    const auto bottomDb = levels.getTopDb() - LevelAxis::headroomDb - (float) levels.getRangeDb();
    const auto key = keyFor (views, plan, axis, levels);

    // Each source's drawn level at our bands changes only with its curve, the plan and the
    // views, not with our own levels: looked up once, compared every frame.
    for (int k = 0; k < (int) shown.size(); ++k)
    {
        auto& s = shown[(size_t) k];

        // The size check also rebuilds when the band count changed under the same key.
        if (s.atBandsValid && s.atBandsFor == key && (int) s.atBands.size() == numBands)
            continue;

        s.atBands.resize ((size_t) numBands);

        for (int i = 0; i < numBands; ++i)
            s.atBands[(size_t) i] = drawnLevelAt (k, plan.bands[(size_t) i].frequency, views);

        s.atBandsFor = key;
        s.atBandsValid = true;
    }

    // One span per band in bar mode, one per pixel column in column mode, each from the bar's
    // top down to the bottom of the scale. Every masking source's shade is stacked on the span
    // as one fill of its colour at maskingAlpha would stack them (in the sources' order), but
    // the stack is mixed here and drawn as one fill: each pixel is blended once, not once per
    // source.
    const auto shade = [&] (int band, float left, float width) {
        const auto ownDb = ownDrawnDb[(size_t) band];
        // Each masking source is laid over the stack as one fill would be: if maskingAlpha were
        // 0.5, alpha would go 0.5, then 0.75 after a second source. Dividing by alpha below turns
        // the premultiplied sums back into the straight colour fromFloatRGBA takes.
        float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f; // premultiplied

        for (const auto& s : shown)
        {
            if (! CompareMasking::masks (ownDb, s.atBands[(size_t) band], bottomDb))
                continue;

            red = red * (1.0f - maskingAlpha) + s.colour.getFloatRed() * maskingAlpha;
            green = green * (1.0f - maskingAlpha) + s.colour.getFloatGreen() * maskingAlpha;
            blue = blue * (1.0f - maskingAlpha) + s.colour.getFloatBlue() * maskingAlpha;
            alpha = alpha * (1.0f - maskingAlpha) + maskingAlpha;
        }

        // No source masks this band, so nothing is drawn.
        if (alpha <= 0.0f)
            return;

        // The span runs from the own level's y, held at 0 when above the top, down to the graph's
        // bottom edge.
        const auto top = std::max (0.0f, levels.dbToY (ownDb));
        g.setColour (juce::Colour::fromFloatRGBA (red / alpha, green / alpha, blue / alpha, alpha));
        g.fillRect (juce::Rectangle<float> (left, top, width, std::max (0.0f, levels.getHeight() - top)));
    };

    if (! axis.isColumnMode())
    {
        for (int i = 0; i < numBands; ++i)
            shade (i, axis.barLeft (i), axis.getBarWidth());

        return;
    }

    for (int x = 0; x < axis.getWidth(); ++x)
    {
        // Columns that fall outside every band, or past the shaded bands, get nothing.
        const auto band = axis.bandAt ((float) x);

        if (band >= 0 && band < numBands)
            shade (band, (float) x, 1.0f);
    }
}

void CompareView::drawLegend (juce::Graphics& g, float fontHeight) const
{
    if (shown.empty())
        return;

    g.setFont (fontHeight);
    const auto lineHeight = fontHeight + 2.0f;
    auto textWidth = 0.0f;

    // The backing box is as wide as the widest shown name.
    for (const auto& s : shown)
        textWidth = std::max (textWidth, g.getCurrentFont().getStringWidthFloat (s.name));

    const auto left = 8.0f * fontHeight;
    const auto top = 6.0f;
    g.setColour (juce::Colours::black.withAlpha (0.66f));
    // The box pads the text by 3 pixels on each side.
    g.fillRoundedRectangle (left - 3.0f, top - 3.0f, textWidth + 9.0f, lineHeight * (float) shown.size() + 6.0f, 3.0f);

    for (size_t k = 0; k < shown.size(); ++k)
    {
        // Each name is drawn in its source's colour, one line per shown entry.
        g.setColour (shown[k].colour);
        g.drawText (shown[k].name, juce::Rectangle<float> (left, top + lineHeight * (float) k, textWidth + 3.0f, lineHeight),
                    juce::Justification::left, false);
    }
}
