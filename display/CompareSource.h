#pragma once

#include "display/SpectrumCurve.h"

#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <memory>
#include <mutex>

/**
    One analyser instance as others see it when they compare tracks: a name, a colour and the
    latest levels it published with the frequencies of its bands.

    The levels pass through one slot guarded by a sequence counter (a seqlock): the owner is the
    only writer and never waits; a reader copies the values and takes them only when the counter
    was even and unchanged around its copy, else tries again, so it never sees a half-written
    spectrum. Every value in the slot is an atomic read and written relaxed, so a copy racing a
    write is defined (and only thrown away). The slot's storage holds the most bands any plan has
    and is allocated once, by the first publication, so it never moves under a reader.

    The owner publishes only while at least one reader shows it (isViewed), so an instance
    nobody compares with costs one atomic read per publication tick.

    Name and colour may change (the host's track properties, a rename) and may be read on any
    thread; they are kept under a mutex of their own, never taken by the levels. Levels: one
    writer thread at a time, any number of readers on any threads.
*/
class CompareSource
{
public:
    /** The number-th source ("Ostrel <number>", 1 the first) in the palette colour of its order. */
    explicit CompareSource (int number);
    ~CompareSource();

    /** Unique among the sources of the process, never used again. */
    juce::uint64 getId() const noexcept { return id; }

    /** The number the source was given: its default name and palette colour. */
    int getNumber() const noexcept { return number; }

    /** "Ostrel <number>" until the host or the user names it. */
    juce::String getName() const;
    juce::Colour getColour() const;

    /** Sets the name; an empty name gives the default again. True when it changed. */
    bool setName (const juce::String& newName);

    /** Sets the colour; a transparent colour gives the palette's again. True when it changed. */
    bool setColour (juce::Colour newColour);

    /** "Ostrel <number>". */
    static juce::String defaultName (int number);

    /** A reader starts or stops showing this source. Any thread. */
    void addViewer() noexcept { viewers.fetch_add (1); }
    void removeViewer() noexcept { viewers.fetch_sub (1); }

    /** True while at least one reader shows the source: only then does its owner publish. */
    bool isViewed() const noexcept { return viewers.load() > 0; }

    /** Publishes count levels in dB (band weight applied, level offset not) at their band
        frequencies, at most SpectrumCurve::maxValues of them (the rest are left out). Allocates
        the slot the first time only. The owner's thread; never waits. */
    void publish (const double* frequencies, const float* levelsDb, int count);

    /** Copies the latest complete publication into curve (frequencies and levels, resized to
        it) when its sequence differs from lastSequence, which then takes it; true when curve
        changed. Nothing published, nothing new, or a writer that kept overtaking the copy: false,
        and curve may then hold part of a copy (read into a spare and swap). Never blocks the
        writer. Any thread. */
    bool read (SpectrumCurve& curve, juce::uint32& lastSequence) const;

private:
    struct Slot;

    const juce::uint64 id;
    const int number;

    mutable std::mutex identityLock;
    juce::String name;
    juce::Colour colour;
    bool named = false;

    std::atomic<int> viewers { 0 };
    std::atomic<juce::uint32> sequence { 0 };
    std::atomic<int> count { 0 };
    std::atomic<Slot*> slot { nullptr };
    std::unique_ptr<Slot> ownedSlot;

    JUCE_DECLARE_NON_COPYABLE (CompareSource)
};
