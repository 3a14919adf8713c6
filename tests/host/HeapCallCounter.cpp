/*
 * When OSTREL_COUNT_HEAP_CALLS is set, this replaces the C allocation functions and every global
 * operator new and delete with versions that forward to the C library's internal allocator and
 * count each call. Calls are counted only on threads that switched counting on through
 * countCallsOnThisThread. The four counters are shared by all threads, so a caller resets them,
 * runs the code under test and reads them with get. Without the switch, the same interface reports
 * itself unavailable and always returns zero counts.
 */
#include "HeapCallCounter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <new>

#if OSTREL_COUNT_HEAP_CALLS

// The C library's own allocator, which the replacements below forward to.
extern "C"
{
// The replacements call these rather than malloc and free, so they never re-enter their own
// counting wrappers.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);
void* __libc_valloc (size_t);
void* __libc_pvalloc (size_t);
}

namespace
{
// Each thread starts with counting off, so allocations on threads that never opt in leave the
// counters untouched.
thread_local bool countingThisThread = false;
// Relaxed ordering is enough because only the totals are read; they order no other memory.
std::atomic<std::int64_t> operatorNewCalls { 0 }, operatorDeleteCalls { 0 }, allocationCalls { 0 }, freeCalls { 0 };

void note (std::atomic<std::int64_t>& calls)
{
    if (countingThisThread)
        calls.fetch_add (1, std::memory_order_relaxed);
}

// A size of zero is raised to one so that new still yields a distinct pointer. The unaligned
// overloads pass an alignment of 0, which takes malloc; an align_val_t of 64, for example, exceeds
// a 16-byte max_align_t and takes memalign.
void* allocateForNew (std::size_t size, std::size_t alignment, bool mayThrow)
{
    note (operatorNewCalls);
    auto* p = alignment > alignof (std::max_align_t) ? __libc_memalign (alignment, size == 0 ? 1 : size)
                                                     : __libc_malloc (size == 0 ? 1 : size);

    // The nothrow overloads pass false and get null back instead of an exception.
    if (p == nullptr && mayThrow)
        throw std::bad_alloc();

    return p;
}

void freeForDelete (void* p)
{
    // Deleting null is not counted, as free does not count it either.
    if (p != nullptr)
        note (operatorDeleteCalls);

    __libc_free (p);
}
} // namespace

// clang-format off
extern "C"
{
// Each entry point counts one allocation call per call, whatever the size; realloc counts as an
// allocation, never as a free.
void* malloc (size_t size) noexcept                   { note (allocationCalls); return __libc_malloc (size); }
void* calloc (size_t count, size_t size) noexcept     { note (allocationCalls); return __libc_calloc (count, size); }
void* realloc (void* p, size_t size) noexcept         { note (allocationCalls); return __libc_realloc (p, size); }
void* memalign (size_t alignment, size_t size) noexcept      { note (allocationCalls); return __libc_memalign (alignment, size); }
void* aligned_alloc (size_t alignment, size_t size) noexcept { note (allocationCalls); return __libc_memalign (alignment, size); }
void* valloc (size_t size) noexcept                   { note (allocationCalls); return __libc_valloc (size); }
void* pvalloc (size_t size) noexcept                  { note (allocationCalls); return __libc_pvalloc (size); }

void free (void* p) noexcept
{
    if (p != nullptr)
        note (freeCalls);

    __libc_free (p);
}

int posix_memalign (void** result, size_t alignment, size_t size) noexcept
{
    note (allocationCalls);

    // The alignment must be a power of two no smaller than a pointer: 24 fails because 24 & 23 is
    // 16. The call is counted even when it fails, and result is left untouched on either error.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    auto* p = __libc_memalign (alignment, size);

    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}
}

void* operator new (std::size_t n)                                            { return allocateForNew (n, 0, true); }
void* operator new[] (std::size_t n)                                          { return allocateForNew (n, 0, true); }
void* operator new (std::size_t n, const std::nothrow_t&) noexcept            { return allocateForNew (n, 0, false); }
void* operator new[] (std::size_t n, const std::nothrow_t&) noexcept          { return allocateForNew (n, 0, false); }
void* operator new (std::size_t n, std::align_val_t a)                        { return allocateForNew (n, (std::size_t) a, true); }
void* operator new[] (std::size_t n, std::align_val_t a)                      { return allocateForNew (n, (std::size_t) a, true); }
void* operator new (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocateForNew (n, (std::size_t) a, false); }
void* operator new[] (std::size_t n, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateForNew (n, (std::size_t) a, false); }

void operator delete (void* p) noexcept                                       { freeForDelete (p); }
void operator delete[] (void* p) noexcept                                     { freeForDelete (p); }
void operator delete (void* p, std::size_t) noexcept                          { freeForDelete (p); }
void operator delete[] (void* p, std::size_t) noexcept                        { freeForDelete (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept                { freeForDelete (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept              { freeForDelete (p); }
void operator delete (void* p, std::align_val_t) noexcept                     { freeForDelete (p); }
void operator delete[] (void* p, std::align_val_t) noexcept                   { freeForDelete (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept        { freeForDelete (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept      { freeForDelete (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept   { freeForDelete (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { freeForDelete (p); }
// clang-format on

namespace HeapCallCounter
{
bool isAvailable() { return true; }

void countCallsOnThisThread (bool shouldCount) { countingThisThread = shouldCount; }

void reset()
{
    // Only the counters are zeroed; each thread keeps its own counting switch.
    for (auto* calls : { &operatorNewCalls, &operatorDeleteCalls, &allocationCalls, &freeCalls })
        calls->store (0);
}

Counts get()
{
    // The four loads are separate, so while other threads are counting they need not form one
    // consistent snapshot.
    return { operatorNewCalls.load(), operatorDeleteCalls.load(), allocationCalls.load(), freeCalls.load() };
}
} // namespace HeapCallCounter

#else

namespace HeapCallCounter
{
// With counting compiled out, isAvailable returning false lets callers skip checks that would
// otherwise see only zeros.
bool isAvailable() { return false; }
void countCallsOnThisThread (bool) {}
void reset() {}
Counts get() { return {}; }
} // namespace HeapCallCounter

#endif
