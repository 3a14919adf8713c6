#pragma once

#include <vector>

/**
    Per-band peak hold of displayed levels in dB: each band keeps its highest level for the hold
    time, then falls at fallDbPerSecond until a level reaches it again. Used by the live display
    (one frame per timer tick) and by the render tool (one frame per analysis step). Not
    thread-safe: one owner feeds and reads it.
*/
class PeakHold
{
public:
    static constexpr float fallDbPerSecond = 20.0f;

    /** 0 turns peak hold off (and clears the peaks); an infinite time holds until reset(). */
    void setHoldTime (float seconds);
    float getHoldTime() const noexcept { return holdSeconds; }
    bool isActive() const noexcept { return holdSeconds > 0.0f; }

    /** Forgets every peak; the next frame starts them again. */
    void reset() noexcept;

    /** Takes one frame of levels in dB at a time in seconds (non-decreasing). A frame with a
        different band count starts the peaks again. Does nothing while peak hold is off. */
    void update (const std::vector<float>& levelsDb, double nowSeconds);

    /** The held level of every band in dB; empty while off or before the first frame. */
    const std::vector<float>& getPeaks() const noexcept { return peaks; }

private:
    float holdSeconds = 0.0f;
    std::vector<float> peaks;
    std::vector<double> heldSince;
    double lastTime = 0.0;
};
