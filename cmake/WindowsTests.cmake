# Checks of the Windows build that run under Wine (scripts/test-windows.sh runs them): the
# filter-bank kernels and their run-time dispatch, and a small VST3 host that loads the built
# plug-in DLL. Both are plain mingw-w64 programs without the framework.

add_executable(ostrel_wine_kernel_check
    tests/wine/WineKernelCheck.cpp
    engine/BandKernel.cpp
    engine/BandKernelSse2.cpp
    engine/BandKernelAvx2.cpp
    engine/BandKernelAvx512.cpp)
target_include_directories(ostrel_wine_kernel_check PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_options(ostrel_wine_kernel_check PRIVATE -O3)

add_executable(ostrel_wine_host tests/wine/WineHost.cpp)
target_include_directories(ostrel_wine_host SYSTEM PRIVATE
    ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
target_compile_options(ostrel_wine_host PRIVATE -O1 -Wall -Wextra)
target_link_libraries(ostrel_wine_host PRIVATE user32 gdi32 ole32 version opengl32)
add_dependencies(ostrel_wine_host Ostrel_VST3)
# The version the DLL's resource and factory must carry, from VERSION as the build's own.
target_compile_definitions(ostrel_wine_host PRIVATE
    OSTREL_EXPECTED_VERSION="${PROJECT_VERSION}"
    OSTREL_EXPECTED_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    OSTREL_EXPECTED_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    OSTREL_EXPECTED_VERSION_PATCH=${PROJECT_VERSION_PATCH})
