/*
 * Keeps the shared list of compare sources under a mutex and counts every add or remove in
 * version, which is bumped after the lock is released.
 */
#include "display/CompareRegistry.h"

#include <algorithm>

std::shared_ptr<CompareSource> CompareRegistry::add()
{
    std::shared_ptr<CompareSource> source;

    {
        const std::lock_guard<std::mutex> sl (lock);
        // Picks the smallest number no current source holds: with 1, 2 and 4 taken, the new source
        // gets 3.
        auto number = 1;

        while (std::any_of (sources.begin(), sources.end(), [number] (const auto& s) { return s->getNumber() == number; }))
            ++number;

        source = std::make_shared<CompareSource> (number);
        sources.push_back (source);
    }

    version.fetch_add (1);
    return source;
}

void CompareRegistry::remove (const std::shared_ptr<CompareSource>& source)
{
    {
        const std::lock_guard<std::mutex> sl (lock);
        sources.erase (std::remove (sources.begin(), sources.end(), source), sources.end());
    }

    version.fetch_add (1);
}

std::vector<std::shared_ptr<CompareSource>> CompareRegistry::getSources() const
{
    const std::lock_guard<std::mutex> sl (lock);
    // Returns a copy of the list, so callers can walk it without holding the lock.
    return sources;
}

std::shared_ptr<CompareSource> CompareRegistry::find (juce::uint64 id) const
{
    const std::lock_guard<std::mutex> sl (lock);

    for (const auto& s : sources)
        if (s->getId() == id)
            return s;

    return nullptr;
}
