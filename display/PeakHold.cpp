/*
 * Keeps each band's highest level for the hold time, then lowers it at fallDbPerSecond; update
 * moves every band forward together, and a new band count or turning the hold off drops the peaks.
 */
#include "display/PeakHold.h"

#include <algorithm>
#include <cmath>

void PeakHold::setHoldTime (float seconds)
{
    // NaN and negative times become 0, which turns the hold off.
    holdSeconds = std::isnan (seconds) ? 0.0f : std::max (0.0f, seconds);

    if (! isActive())
        reset();
}

void PeakHold::reset() noexcept
{
    peaks.clear();
    heldSince.clear();
}

void PeakHold::update (const std::vector<float>& levelsDb, double nowSeconds)
{
    if (! isActive())
        return;

    if (peaks.size() != levelsDb.size())
    {
        peaks = levelsDb;
        heldSince.assign (levelsDb.size(), nowSeconds);
        lastTime = nowSeconds;
        return;
    }

    // If the clock went back, previous equals now and no band falls this frame.
    const auto previous = std::min (lastTime, nowSeconds);
    lastTime = nowSeconds;

    for (size_t i = 0; i < peaks.size(); ++i)
    {
        // Falling starts when the hold ends, so a frame that spans the end falls only by the
        // time past it.
        const auto fallFrom = std::max (previous, heldSince[i] + (double) holdSeconds);
        // E.g. held since 0 s for 1 s, a frame from 0.9 to 1.5 s falls 0.5 s × 20 = 10 dB.
        if (nowSeconds > fallFrom)
            peaks[i] -= (float) ((nowSeconds - fallFrom) * fallDbPerSecond);

        if (levelsDb[i] >= peaks[i])
        {
            peaks[i] = levelsDb[i];
            heldSince[i] = nowSeconds;
        }
    }
}
