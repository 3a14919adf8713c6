#pragma once

#include <cstdint>

/** Counts heap calls made on chosen threads across the whole test process.

    The test program replaces the C allocation functions and the global operator new and delete
    (HeapCallCounter.cpp) and exports them, so a plug-in binary loaded into it calls them too:
    what its wrapper code allocates is counted as well as its own sources. Calls are counted only
    on threads that asked for it, so other threads (a plug-in's message thread, the test
    framework) do not disturb a count.
*/
namespace HeapCallCounter
{
struct Counts
{
    std::int64_t operatorNew = 0, operatorDelete = 0, allocations = 0, frees = 0;

    /** All heap calls: operator new and delete and the C allocation functions. */
    std::int64_t total() const { return operatorNew + operatorDelete + allocations + frees; }
};

/** False where the replacement is left out (sanitizer builds bring their own allocator). */
bool isAvailable();

/** Starts or stops counting the calls made on the calling thread. */
void countCallsOnThisThread (bool shouldCount);

/** Sets all counts to zero. */
void reset();

/** The calls counted since the last reset, on all threads that counted. */
Counts get();
} // namespace HeapCallCounter
