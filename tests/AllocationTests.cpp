// Heap use of the audio thread. The program is linked with the linker's --wrap for the C
// allocation functions, so every malloc, calloc, realloc, free and aligned allocation made from
// the engine, Eigen or the framework ends up in the counting wrappers below; operator new and
// delete are replaced to go through them too.

#include "engine/EQOptimizedProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <new>

namespace
{
thread_local bool countingAllocations = false;
thread_local int allocationCount = 0;

void countCall() noexcept
{
    if (countingAllocations)
        ++allocationCount;
}
} // namespace

extern "C"
{
void* __real_malloc (std::size_t);
void* __real_calloc (std::size_t, std::size_t);
void* __real_realloc (void*, std::size_t);
void __real_free (void*);
int __real_posix_memalign (void**, std::size_t, std::size_t);
void* __real_aligned_alloc (std::size_t, std::size_t);
void* __real_memalign (std::size_t, std::size_t);

// clang-format off
void* __wrap_malloc (std::size_t size) { countCall(); return __real_malloc (size); }
void* __wrap_calloc (std::size_t n, std::size_t size) { countCall(); return __real_calloc (n, size); }
void* __wrap_realloc (void* p, std::size_t size) { countCall(); return __real_realloc (p, size); }
void __wrap_free (void* p) { countCall(); __real_free (p); }
int __wrap_posix_memalign (void** p, std::size_t align, std::size_t size) { countCall(); return __real_posix_memalign (p, align, size); }
void* __wrap_aligned_alloc (std::size_t align, std::size_t size) { countCall(); return __real_aligned_alloc (align, size); }
void* __wrap_memalign (std::size_t align, std::size_t size) { countCall(); return __real_memalign (align, size); }
// clang-format on
}

// The standard library's own operator new calls malloc from inside its shared object, where the
// wrapping does not reach; these replacements call it from here.
void* operator new (std::size_t size)
{
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));

    if (void* p = std::aligned_alloc (align, (size + align - 1) / align * align))
        return p;

    throw std::bad_alloc();
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

TEST (Allocations, TheCountingSeesEveryKindOfHeapCall)
{
    // Volatile pointers, so that no allocation and release pair is optimised away.
    void* volatile p = nullptr;
    int* volatile number = nullptr;
    void* aligned = nullptr;

    countingAllocations = true;
    allocationCount = 0;
    p = std::malloc (16);
    p = std::realloc (p, 32);
    std::free (p);
    p = std::calloc (2, 8);
    std::free (p);
    p = std::aligned_alloc (64, 64);
    std::free (p);
    const int failed = posix_memalign (&aligned, 64, 64);
    std::free (aligned);
    number = new int (1);
    delete number;
    countingAllocations = false;

    EXPECT_EQ (failed, 0);
    EXPECT_EQ (allocationCount, 11);
}

TEST (Allocations, ProcessTouchesNoHeapAfterTheFirstBlock)
{
    struct Case
    {
        int engineChannels;
        std::vector<int> suppliedChannels;
    };
    const Case cases[] = {
        { 1, { 1 } },
        { 2, { 2 } },
        { 2, { 1, 2, 2, 1 } }, // a host switching between the mono and the stereo layout
    };
    // 3000 samples pass the side buffer (sized for the prepared 512) in pieces.
    const int blockSizes[] = { 512, 64, 1, 0, 480, 7, 333, 512, 64, 3000 };

    // Each pass over the block sizes runs in the next channel mode.
    const ChannelMode modes[] = { ChannelMode::side, ChannelMode::left, ChannelMode::sum, ChannelMode::right, ChannelMode::mid };

    std::vector<float> left (3000, 0.25f), right (3000, -0.25f);
    const float* pointers[] = { left.data(), right.data() };

    for (int res = 0; res <= BandPlan::maxResolution; ++res)
    {
        for (const auto& c : cases)
        for (const auto kind : { FilterKind::standard, FilterKind::class1 })
        {
            BandPlan plan;
            plan.resolution = res;
            EQOptimizedProcessor engine ([] { return 50.0f; }, plan, c.engineChannels);
            engine.setFilterKind (kind);
            engine.prepare (48000.0, 512);

            engine.process (pointers, 512, c.suppliedChannels.front());

            countingAllocations = true;
            allocationCount = 0;

            for (size_t i = 0; i < 200; ++i)
            {
                engine.setChannelMode (modes[(i / std::size (blockSizes)) % std::size (modes)]);
                engine.process (pointers, blockSizes[i % std::size (blockSizes)],
                                c.suppliedChannels[i % c.suppliedChannels.size()]);
            }

            countingAllocations = false;
            EXPECT_EQ (allocationCount, 0) << "resolution " << res << ", " << c.engineChannels << "-channel engine, "
                                           << filterKinds[(int) kind].optionName;
        }
    }
}
