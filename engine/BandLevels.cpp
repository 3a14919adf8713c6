#include "engine/BandLevels.h"

#include <algorithm>
#include <utility>

BandLevels::BandLevels (int bands, int planBands, double rate)
    : numBands (bands),
      numPlanBands (planBands),
      sampleRate (rate),
      levels (Eigen::ArrayXf::Zero (bands)),
      previousLevels (Eigen::ArrayXf::Zero (bands)),
      changes (Eigen::ArrayXf::Zero (bands)),
      levelHistory (bands),
      changeHistory (bands)
{
}

bool BandLevels::intervalDue (juce::uint32 samplesCounted) const noexcept
{
    const double elapsed = (double) (float) samplesCounted / sampleRate;
    const double limit = (double) (intervalMs / 1000.0f);
    return elapsed >= limit;
}

void BandLevels::endInterval (const float* intervalRms) noexcept
{
    previousLevels = levels;
    levels = Eigen::Map<const Eigen::ArrayXf> (intervalRms, numBands);
    changes = levels - previousLevels;
    levelHistory.pushAndAverage (levels);
    changeHistory.pushAndAverage (changes);
    ++intervalCount;
}

void BandLevels::copyTo (std::vector<float>& levelsOut, std::vector<float>& changesOut) const
{
    const auto size = levelsOut.size();

    // A plan below 44.1 kHz holds fewer bands than the bank; its readers size their vectors to
    // the plan, and bands 0 .. count - 1 of the bank are the plan's bands.
    const bool sizeFits = size == (size_t) numBands || (size > 0 && size == (size_t) numPlanBands);

    if (! sizeFits || changesOut.size() != size)
        return;

    std::copy_n (levels.data(), size, levelsOut.data());
    std::copy_n (changes.data(), size, changesOut.data());
}

int BandLevels::historyPositions (float ms) const noexcept
{
    const auto k = ms / intervalMs;
    // Values from the "time" parameter give 1 to 50 positions; anything beyond 10 s of
    // history is capped so that a stray value cannot exhaust memory.
    return k >= 1.0f ? (int) std::min (k, (float) maxHistoryPositions) : 0;
}

void BandLevels::setAveragingTime (float ms, juce::SpinLock& lock)
{
    // An interval ended meanwhile makes the copy stale: then it starts again, and after a few
    // tries (an engine run far faster than real time) resizes in place.
    const int newPositions = historyPositions (ms);
    HistoryRing newLevels { numBands }, newChanges { numBands };

    for (int attempt = 0;; ++attempt)
    {
        int oldPositions;
        juce::uint32 intervalsSeen = 0;

        {
            const juce::SpinLock::ScopedLockType sl (lock);
            oldPositions = levelHistory.size();

            if (newPositions == oldPositions)
                return;

            if (attempt == maxResizeAttempts)
            {
                levelHistory.resize (newPositions);
                changeHistory.resize (newPositions);
                return;
            }
        }

        newLevels.resize (oldPositions);
        newChanges.resize (oldPositions);

        {
            const juce::SpinLock::ScopedLockType sl (lock);

            if (levelHistory.size() != oldPositions)
                continue;

            newLevels = levelHistory; // same sizes: copies, allocates nothing
            newChanges = changeHistory;
            intervalsSeen = intervalCount;
        }

        newLevels.resize (newPositions);
        newChanges.resize (newPositions);

        const juce::SpinLock::ScopedLockType sl (lock);

        if (levelHistory.size() == oldPositions && intervalCount == intervalsSeen)
        {
            std::swap (levelHistory, newLevels);
            std::swap (changeHistory, newChanges);
            return; // the old rings are freed after the lock is released
        }
    }
}
