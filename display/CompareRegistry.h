#pragma once

#include "display/CompareSource.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

/**
    The analyser instances of one loaded module that can compare tracks with each other: one
    CompareSource each, in the order they appeared. Shared through juce::SharedResourcePointer,
    so it is made with the first instance and goes with the last; instances in other processes
    (hosts that run each plug-in apart) have registries of their own and never see each other.

    Instances add and remove themselves on the message thread; readers take a copy of the list
    (getSources) and look at it again only when the version moved, which every addition, removal
    and change of a name or colour does. No instance reaches another's processor or engine: what
    they share is the sources alone. Any thread.
*/
class CompareRegistry
{
public:
    /** A new source, numbered with the lowest number no present source holds, so that a
        project's instances, made again in the same order, get the same default names. */
    std::shared_ptr<CompareSource> add();

    /** Takes the source out: readers drop it at their next look. */
    void remove (const std::shared_ptr<CompareSource>& source);

    /** The present sources in the order they were added. */
    std::vector<std::shared_ptr<CompareSource>> getSources() const;

    /** The present source with that id, or null. */
    std::shared_ptr<CompareSource> find (juce::uint64 id) const;

    /** Moves with every addition, removal and noteChanged(). */
    juce::uint32 getVersion() const noexcept { return version.load(); }

    /** A source's name or colour changed. */
    void noteChanged() noexcept { version.fetch_add (1); }

private:
    mutable std::mutex lock;
    std::vector<std::shared_ptr<CompareSource>> sources;
    std::atomic<juce::uint32> version { 0 };
};
