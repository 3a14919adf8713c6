# The analysis engine: its own static library that sees only JUCE's core and audio-basics module
# headers, Eigen and its own folder. Its include root holds nothing but engine/ (a link to the
# source folder), so an engine file that includes a plug-in, editor, controls or style header
# does not compile.

# The JUCE settings that every compilation of JUCE headers in one binary must share; the shared
# code, the engine and the engine's own module library all use them.
add_library(ostrel_juce_config INTERFACE)
target_compile_definitions(ostrel_juce_config INTERFACE
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1)

set(OSTREL_ENGINE_INCLUDE_ROOT "${CMAKE_CURRENT_BINARY_DIR}/engine-include")
file(MAKE_DIRECTORY "${OSTREL_ENGINE_INCLUDE_ROOT}")
file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/engine" "${OSTREL_ENGINE_INCLUDE_ROOT}/engine" SYMBOLIC)

add_library(ostrel_engine STATIC
    engine/BandKernel.cpp
    engine/BandKernelSse2.cpp
    engine/BandKernelAvx2.cpp
    engine/BandKernelAvx512.cpp
    engine/BandLevels.cpp
    engine/BandPassCoefficients.cpp
    engine/BandPlan.cpp
    engine/Class1Design.cpp
    engine/Class1FilterBank.cpp
    engine/Class1Mask.cpp
    engine/EQOptimizedProcessor.cpp
    engine/HalfBandDesign.cpp
    engine/HistoryRing.cpp
    engine/LevelScaling.cpp
    engine/NumberText.cpp
    engine/WideIIRFilterEigen.cpp)

# The module headers and definitions only: the module objects come from the program that links
# the engine (the shared code's copy, or ostrel_engine_juce for engine-only programs), since two
# copies in one binary would clash.
target_include_directories(ostrel_engine
    PRIVATE
        "${OSTREL_ENGINE_INCLUDE_ROOT}"
    PUBLIC
        $<TARGET_PROPERTY:juce_core,INTERFACE_INCLUDE_DIRECTORIES>
        $<TARGET_PROPERTY:juce_audio_basics,INTERFACE_INCLUDE_DIRECTORIES>
    INTERFACE
        "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(ostrel_engine PUBLIC
    $<TARGET_PROPERTY:juce_core,INTERFACE_COMPILE_DEFINITIONS>
    $<TARGET_PROPERTY:juce_audio_basics,INTERFACE_COMPILE_DEFINITIONS>)
target_link_libraries(ostrel_engine
    PUBLIC
        Eigen3::Eigen
        ostrel_juce_config
        juce::juce_recommended_config_flags
    PRIVATE
        juce::juce_recommended_warning_flags)
set_target_properties(ostrel_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)

# juce_core and juce_audio_basics compiled once for the programs that link the engine without the
# plug-in's shared code.
add_library(ostrel_engine_juce STATIC)
target_link_libraries(ostrel_engine_juce
    PRIVATE juce::juce_audio_basics
    PUBLIC ostrel_juce_config juce::juce_recommended_config_flags)

# A program of the engine alone: the engine and the two modules' objects, nothing of the plug-in.
function(ostrel_use_engine_only target)
    target_link_libraries(${target} PRIVATE ostrel_engine ostrel_engine_juce)
endfunction()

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
