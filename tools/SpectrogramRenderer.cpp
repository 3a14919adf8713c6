/*
 * Lays out and paints a spectrogram image from a SpectrogramBuilder's colour indices.
 * computeLayout places title, plot and legend from the picture size and text scale. bandsInRow and
 * frequencyY map plot rows and frequencies onto bands. The three axis functions return tick
 * rectangles and label boxes. render fills the background, writes plot and legend pixels directly,
 * then draws title, ticks and labels over them.
 */
#include "tools/SpectrogramRenderer.h"

#include "display/ColourMap.h"
#include "display/SpectrogramGeometry.h"
#include "display/GraphGeometry.h"
#include "engine/NumberText.h"
#include "style/Palette.h"
#include "tools/GraphImageRenderer.h"

#include <cmath>

namespace
{
juce::Font fontFor (const SpectrogramRenderer::Layout& layout)
{
    return juce::Font (layout.fontHeight);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    // Rounded up plus one pixel, so a label box is never narrower than its glyphs.
    return std::ceil (font.getStringWidthFloat (text)) + 1.0f;
}

juce::String secondsText (double seconds, int decimals)
{
    return NumberText::fixed (seconds, decimals) + " s";
}

juce::String decibelText (double dB, int decimals)
{
    // Negative zero compares equal to 0.0 and is replaced by positive zero, so a zero mark's text
    // does not depend on its sign.
    return NumberText::fixed (dB == 0.0 ? 0.0 : dB, decimals) + " dB";
}
} // namespace

SpectrogramRenderer::Layout SpectrogramRenderer::computeLayout (int width, int height, float lowDb, float highDb)
{
    Layout layout;
    layout.textScale = GraphImageRenderer::textScaleFor (width, height);
    layout.fontHeight = GraphGeometry::fontHeight * layout.textScale;

    const auto fh = layout.fontHeight;
    const auto font = fontFor (layout);
    // Margin is one text height and tick half of one, in whole pixels; the other distances are
    // built from these.
    const auto margin = juce::roundToInt (fh);
    const auto tick = juce::roundToInt (fh * 0.5f);

    layout.title = { margin, margin / 2, std::max (0, width - 2 * margin), GraphImageRenderer::titleHeight (layout.textScale) };

    const auto widestLabel = GraphGeometry::frequencyLabelText (20000.0);
    const auto left = margin + (int) textWidth (font, widestLabel) + 2 * tick;
    const auto bottom = margin + 2 * tick + (int) std::ceil (fh);
    const auto legendTextWidth = (int) std::max (textWidth (font, decibelText (lowDb, 1)),
                                                 textWidth (font, decibelText (highDb, 1)));
    const auto barWidth = juce::roundToInt (fh * 1.5f);
    // Two margins before the bar, the bar, a tick and gap, the widest one-decimal legend text and
    // a closing margin.
    const auto right = 2 * margin + barWidth + 2 * tick + legendTextWidth + margin;
    const auto top = layout.title.getBottom() + (int) std::ceil (fh * 0.5f); // room for half a label

    layout.plot = { left, top, std::max (1, width - left - right), std::max (1, height - top - bottom) };
    layout.legend = { layout.plot.getRight() + 2 * margin, top, barWidth, layout.plot.getHeight() };
    return layout;
}

std::pair<int, int> SpectrogramRenderer::bandsInRow (int y, int plotHeight, int numBands) noexcept
{
    const auto h = (juce::int64) std::max (1, plotHeight);
    const auto n = (juce::int64) std::max (1, numBands);
    // Rows count from the top and bands from the bottom, so y is flipped after clamping it into
    // the plot; 64-bit products keep fromBottom * n from overflowing.
    const auto fromBottom = h - 1 - juce::jlimit ((juce::int64) 0, h - 1, (juce::int64) y);
    const auto first = (int) (fromBottom * n / h);
    // Example: 4 rows, 10 bands; bottom row gives bands 0..1, top row 7..9. With more rows than
    // bands last can fall below first (10 rows, 4 bands, row 0 from bottom: 4/10 - 1 = -1), so it
    // is raised to first and every row shows one band.
    const auto last = (int) std::max ((juce::int64) first, (fromBottom + 1) * n / h - 1);
    return { first, last };
}

float SpectrogramRenderer::frequencyY (double frequency, const BandPlan& plan, const juce::Rectangle<int>& plot) noexcept
{
    const auto& bands = plan.bands;
    const auto n = (int) bands.size();

    if (n == 0 || ! (frequency > 0.0))
        return (float) plot.getBottom();

    // The band index as a real number: between two centres, by the ratio of the logarithms.
    double index = 0.0;

    if (n > 1)
    {
        int i = 0;

        // Stopping at n - 2 keeps i + 1 a valid band; frequencies outside the centres extrapolate
        // from the outer pair, giving an index below 0 or above n - 1.
        while (i < n - 2 && bands[(size_t) i + 1].frequency < frequency)
            ++i;

        const auto low = bands[(size_t) i].frequency;
        const auto high = bands[(size_t) i + 1].frequency;
        // Example: centres 100 and 200 Hz at i = 3, 141.4 Hz gives 3 + log(1.414)/log(2) ≈ 3.5.
        index = i + std::log (frequency / low) / std::log (high / low);
    }

    // Adding 0.5 centres a band in its equal slice: with 10 bands over 200 pixels, band 0 sits 10
    // pixels above the bottom.
    return (float) plot.getBottom() - (float) ((index + 0.5) * plot.getHeight() / n);
}

SpectrogramRenderer::Axis SpectrogramRenderer::timeAxis (const Layout& layout, double totalSeconds, int imageWidth)
{
    Axis axis;
    const auto& plot = layout.plot;

    if (! (totalSeconds > 0.0))
        return axis;

    const auto font = fontFor (layout);
    const auto fh = layout.fontHeight;
    const auto tick = std::round (fh * 0.5f);

    // Room for the widest label and two text heights between labels.
    const auto widest = textWidth (font, secondsText (totalSeconds, 3));
    // niceStep receives the seconds that the widest label plus two text heights span on the plot.
    const auto step = SpectrogramGeometry::niceStep ((widest + 2.0f * fh) * totalSeconds / plot.getWidth());
    const auto decimals = SpectrogramGeometry::decimalsFor (step);

    // The small tolerance keeps a tick that lands on the total from being dropped by rounding in k
    // * step.
    for (int k = 0; k * step <= totalSeconds * (1.0 + 1.0e-9); ++k)
    {
        const auto t = k * step;
        const auto x = (float) plot.getX() + (float) (t / totalSeconds * plot.getWidth());
        const auto text = secondsText (t, decimals);
        const auto w = textWidth (font, text);
        const auto labelX = juce::jlimit (0.0f, (float) imageWidth - w, x - w * 0.5f);

        // A tick at the end would fall on plot.getRight(), outside the plot, so it is pulled back
        // to the last column; ticks are at least one pixel thick.
        axis.ticks.emplace_back (std::floor (std::min (x, (float) plot.getRight() - 1.0f)), (float) plot.getBottom(),
                                 std::max (1.0f, layout.textScale), tick);
        axis.labels.push_back ({ text, { labelX, (float) plot.getBottom() + 2.0f * tick, w, fh } });
    }

    return axis;
}

SpectrogramRenderer::Axis SpectrogramRenderer::frequencyAxis (const Layout& layout, const BandPlan& plan)
{
    Axis axis;

    if (plan.bands.empty())
        return axis;

    const auto font = fontFor (layout);
    const auto fh = layout.fontHeight;
    const auto tick = std::round (fh * 0.5f);
    const auto& plot = layout.plot;
    const auto lowest = plan.bands.front().frequency;
    const auto highest = plan.bands.back().frequency;
    auto lastY = std::numeric_limits<float>::max();

    // Candidates are 1, 2 and 5 times each power of ten up to the highest centre; those outside
    // the plan's range are skipped.
    for (double decade = 1.0; decade <= highest; decade *= 10.0)
        for (const auto m : { 1.0, 2.0, 5.0 })
        {
            const auto f = m * decade;

            if (f < lowest || f > highest)
                continue;

            const auto y = frequencyY (f, plan, plot);

            // Labels go upwards; each keeps half a text height from the one below.
            if (lastY - y < fh * 1.5f)
                continue;

            const auto text = GraphGeometry::frequencyLabelText (f);
            const auto w = textWidth (font, text);
            axis.ticks.emplace_back ((float) plot.getX() - tick, std::floor (y), tick, std::max (1.0f, layout.textScale));
            axis.labels.push_back ({ text, { (float) plot.getX() - 2.0f * tick - w, y - fh * 0.5f, w, fh } });
            lastY = y;
        }

    return axis;
}

SpectrogramRenderer::Axis SpectrogramRenderer::legendAxis (const Layout& layout, float lowDb, float highDb)
{
    Axis axis;
    const auto font = fontFor (layout);
    const auto fh = layout.fontHeight;
    const auto tick = std::round (fh * 0.5f);
    const auto& bar = layout.legend;
    const auto scale = SpectrogramGeometry::legendScale (lowDb, highDb, bar, fh * 2.0);

    for (const auto& mark : scale.marks)
    {
        const auto text = decibelText (mark.dB, scale.decimals);
        axis.ticks.emplace_back ((float) bar.getRight(), std::floor (mark.y), tick, std::max (1.0f, layout.textScale));
        axis.labels.push_back ({ text, { (float) bar.getRight() + 2.0f * tick, mark.y - fh * 0.5f, textWidth (font, text), fh } });
    }

    return axis;
}

juce::Image SpectrogramRenderer::render (const SpectrogramBuilder& builder, const BandPlan& plan, double totalSeconds,
                                         int width, int height, const juce::String& title)
{
    const auto layout = computeLayout (width, height, builder.getLowDb(), builder.getHighDb());
    const ColourMap colours (GraphColours::spectrogramAnchors);
    juce::Image image (juce::Image::RGB, width, height, true, juce::SoftwareImageType());

    {
        // This Graphics context is closed before BitmapData writes to the same image.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (Palette::background));
    }

    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto& plot = layout.plot;
        const auto numBands = builder.getNumBands();
        // Only filled columns are drawn, limited by the plot width; the rest of the plot keeps the
        // background.
        const auto columns = std::min ({ plot.getWidth(), builder.getNumColumns(), builder.getNumFilledColumns() });

        // With no bands nothing is read from the builder.
        for (int y = 0; y < plot.getHeight() && numBands > 0; ++y)
        {
            const auto [first, last] = bandsInRow (y, plot.getHeight(), numBands);

            for (int x = 0; x < columns; ++x)
            {
                int index = 0;

                for (int b = first; b <= last; ++b)
                    index = std::max (index, (int) builder.getIndex (x, b));

                pixels.setPixelColour (plot.getX() + x, plot.getY() + y, colours.colour (index));
            }
        }

        const auto& bar = layout.legend;

        for (int y = 0; y < bar.getHeight(); ++y)
            for (int x = 0; x < bar.getWidth(); ++x)
                pixels.setPixelColour (bar.getX() + x, bar.getY() + y,
                                       colours.colour (SpectrogramGeometry::legendIndex (y, bar.getHeight())));
    }

    juce::Graphics g (image);
    GraphImageRenderer::drawTitle (g, title, layout.title, layout.textScale);
    g.setFont (fontFor (layout));

    for (const auto& axis : { timeAxis (layout, totalSeconds, width), frequencyAxis (layout, plan),
                              legendAxis (layout, builder.getLowDb(), builder.getHighDb()) })
    {
        for (const auto& tick : axis.ticks)
            g.fillRect (tick);

        for (const auto& label : axis.labels)
            g.drawText (label.text, label.area, juce::Justification::centred, false);
    }

    return image;
}
