/*
 * Implements a source's identity and its seqlock. Name and colour are read and set under
 * identityLock. publish() and read() pass levels through one slot of atomic arrays, allocated on
 * first use, together with a sequence counter that is odd while a write is under way. The owner's
 * thread alone publishes; readers on any thread retry when the counter moved during their copy.
 */
#include "display/CompareSource.h"

#include "display/CompareName.h"
#include "display/ComparePalette.h"

#include <algorithm>
#include <thread>

struct CompareSource::Slot
{
    std::unique_ptr<std::atomic<double>[]> frequencies { new std::atomic<double>[(size_t) SpectrumCurve::maxValues] };
    std::unique_ptr<std::atomic<float>[]> levelsDb { new std::atomic<float>[(size_t) SpectrumCurve::maxValues] };
};

namespace
{
// Starts at 1 and only counts up, so each source in the process gets its own non-zero id.
std::atomic<juce::uint64> nextId { 1 };

/** How often a reader tries again when a write overtakes its copy before it gives up until the
    next tick. A writer publishes every 20 ms at the most, so a second try nearly always succeeds. */
constexpr int maxReadAttempts = 16;
} // namespace

// The palette index is number - 1 because numbers start at 1, so source 1 takes the palette's
// first colour.
CompareSource::CompareSource (int sourceNumber)
    : id (nextId.fetch_add (1)), number (sourceNumber), name (defaultName (sourceNumber)),
      colour (ComparePalette::colour (sourceNumber - 1))
{
}

CompareSource::~CompareSource() = default;

juce::String CompareSource::defaultName (int n)
{
    return "Ostrel " + juce::String (n);
}

juce::String CompareSource::getName() const
{
    const std::lock_guard<std::mutex> sl (identityLock);
    return name;
}

juce::Colour CompareSource::getColour() const
{
    const std::lock_guard<std::mutex> sl (identityLock);
    return colour;
}

bool CompareSource::setName (const juce::String& newName)
{
    const auto trimmed = CompareName::trimmed (newName);
    const auto wanted = trimmed.isEmpty() ? defaultName (number) : trimmed;
    const std::lock_guard<std::mutex> sl (identityLock);

    if (wanted == name)
        return false;

    name = wanted;
    return true;
}

bool CompareSource::setColour (juce::Colour newColour)
{
    // Any colour given is made fully opaque; a transparent one brings back this number's palette
    // colour.
    const auto wanted = newColour.isTransparent() ? ComparePalette::colour (number - 1) : newColour.withAlpha ((juce::uint8) 255);
    const std::lock_guard<std::mutex> sl (identityLock);

    if (wanted == colour)
        return false;

    colour = wanted;
    return true;
}

void CompareSource::publish (const double* frequencies, const float* levelsDb, int numValues)
{
    // The first publication allocates the slot and stores its pointer with release, so a reader
    // that acquires the pointer sees the arrays fully built.
    if (ownedSlot == nullptr)
    {
        ownedSlot = std::make_unique<Slot>();
        slot.store (ownedSlot.get(), std::memory_order_release);
    }

    // The count is clamped to 0..maxValues: a negative count publishes nothing, and a larger one
    // keeps the first maxValues.
    const auto n = juce::jlimit (0, SpectrumCurve::maxValues, numValues);
    const auto s = sequence.load (std::memory_order_relaxed);

    // Odd while writing; the fence keeps the values' stores after it.
    sequence.store (s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence (std::memory_order_release);

    count.store (n, std::memory_order_relaxed);

    for (int i = 0; i < n; ++i)
    {
        ownedSlot->frequencies[(size_t) i].store (frequencies[i], std::memory_order_relaxed);
        ownedSlot->levelsDb[(size_t) i].store (levelsDb[i], std::memory_order_relaxed);
    }

    // Between writes the counter is even. A publication starting at 4 holds 5 while writing and
    // ends at 6.
    sequence.store (s + 2, std::memory_order_release);
}

bool CompareSource::read (SpectrumCurve& curve, juce::uint32& lastSequence) const
{
    const auto* storage = slot.load (std::memory_order_acquire);

    if (storage == nullptr)
        return false;

    for (int attempt = 0; attempt < maxReadAttempts; ++attempt)
    {
        const auto before = sequence.load (std::memory_order_acquire);

        // Equal to the caller's last sequence: nothing new since its last copy, so curve is left
        // alone.
        if (before == lastSequence)
            return false;

        // An odd counter means a write is under way and the copy would be torn, so yield and look
        // again.
        if ((before & 1u) != 0)
        {
            std::this_thread::yield();
            continue;
        }

        const auto n = (size_t) count.load (std::memory_order_relaxed);
        curve.frequencies.resize (n);
        curve.levelsDb.resize (n);

        for (size_t i = 0; i < n; ++i)
        {
            curve.frequencies[i] = storage->frequencies[i].load (std::memory_order_relaxed);
            curve.levelsDb[i] = storage->levelsDb[i].load (std::memory_order_relaxed);
        }

        // The values' loads stay before the check that no write began meanwhile.
        std::atomic_thread_fence (std::memory_order_acquire);

        // If the counter is unchanged, no write began during the copy and it is whole; otherwise
        // try again.
        if (sequence.load (std::memory_order_relaxed) == before)
        {
            lastSequence = before;
            return true;
        }
    }

    return false;
}
