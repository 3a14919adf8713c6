# The analysis engine: its own static library, compiled against the same JUCE headers and
# definitions as the shared code, whose JUCE module objects it links with.

add_library(ostrel_engine STATIC
    engine/BandKernel.cpp
    engine/BandKernelSse2.cpp
    engine/BandKernelAvx2.cpp
    engine/BandKernelAvx512.cpp
    engine/BandPlan.cpp
    engine/EQOptimizedProcessor.cpp
    engine/HistoryRing.cpp
    engine/WideIIRFilterEigen.cpp)

target_include_directories(ostrel_engine
    PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}
    PRIVATE $<TARGET_PROPERTY:Ostrel,INCLUDE_DIRECTORIES>)
target_compile_definitions(ostrel_engine PRIVATE $<TARGET_PROPERTY:Ostrel,COMPILE_DEFINITIONS>)
# The JUCE objects live in the shared code target; the two static libraries reference each
# other, which the linker resolves by repeating them.
target_link_libraries(ostrel_engine PUBLIC Eigen3::Eigen PRIVATE Ostrel)
set_target_properties(ostrel_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The band kernels: one build per instruction set, chosen at run time, so that one binary serves
# every x86-64 processor. No contraction into fused multiply-adds: every variant must give the
# same bits as the plain loop.
set_source_files_properties(engine/BandKernel.cpp engine/BandKernelSse2.cpp
    PROPERTIES COMPILE_OPTIONS "-ffp-contract=off")
set_source_files_properties(engine/BandKernelAvx2.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx2;-ffp-contract=off")
set_source_files_properties(engine/BandKernelAvx512.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx512f;-ffp-contract=off")

# mingw-w64 cannot realign the stack for 32- and 64-byte vectors (Windows x64 unwinding), so
# the assembler turns any aligned vector move in the wide variants into an unaligned one: a
# spilled register can then never fault on a stack slot that is only 16-byte aligned.
if(MINGW)
    set_property(SOURCE engine/BandKernelAvx2.cpp engine/BandKernelAvx512.cpp
        APPEND PROPERTY COMPILE_OPTIONS "-Wa,-muse-unaligned-vector-move")
endif()
