/*
 * Works out the colour legend's 1-2-5 mark step, the decimals its texts need, the colour index of
 * each legend row, and each mark's level and row.
 */
#include "display/SpectrogramGeometry.h"

#include "display/ColourMap.h"

#include <algorithm>
#include <cmath>

double SpectrogramGeometry::niceStep (double minimum)
{
    auto decade = std::pow (10.0, std::floor (std::log10 (minimum)));

    // Starts at the decade at or below minimum and climbs; the 1e-9 slack keeps a minimum like
    // 20.0000000001 at 20 instead of 50.
    for (;; decade *= 10.0)
        for (const auto m : { 1.0, 2.0, 5.0 })
            if (m * decade >= minimum * (1.0 - 1.0e-9))
                return m * decade;
}

int SpectrogramGeometry::decimalsFor (double step)
{
    // Step 0.5 gives 1 decimal, 0.02 gives 2, 10 gives 0; the small offset stops an exact 0.1 from
    // rounding up to 2.
    return std::max (0, (int) std::ceil (-std::log10 (step) - 1.0e-9));
}

int SpectrogramGeometry::legendIndex (int y, int legendHeight) noexcept
{
    if (legendHeight <= 1)
        return ColourMap::size - 1;

    const auto fromBottom = (float) (legendHeight - 1 - juce::jlimit (0, legendHeight - 1, y));
    return juce::roundToInt (fromBottom / (float) (legendHeight - 1) * (float) (ColourMap::size - 1));
}

SpectrogramGeometry::LegendScale SpectrogramGeometry::legendScale (float lowDb, float highDb,
                                                                   const juce::Rectangle<int>& bar, double minimumSpacing)
{
    LegendScale scale;

    if (! (highDb > lowDb))
        return scale;

    // Height - 1 maps highDb to the top row and lowDb to the bottom row, bar.getBottom() - 1.
    const auto pixelsPerDb = (double) (bar.getHeight() - 1) / (double) (highDb - lowDb);
    const auto step = niceStep (minimumSpacing / pixelsPerDb);
    scale.decimals = decimalsFor (step);

    // Marks start at the first step multiple at or above lowDb, e.g. -60 to 0 dB over 121 rows at
    // 20 px gives 2 px/dB, step 10, seven marks.
    for (auto k = std::ceil (lowDb / step - 1.0e-9); k * step <= highDb + 1.0e-6; k += 1.0)
    {
        const auto dB = k * step;
        scale.marks.push_back ({ dB, (float) ((double) bar.getBottom() - 1.0 - (dB - lowDb) * pixelsPerDb) });
    }

    return scale;
}
