# What the window shows and how it is drawn: the graph's scene (layout, content, painter), the
# views beyond the specified bars (peak hold, reference, tilt, weighting, compared tracks, the
# live spectrogram), the horizontal and vertical axes, the spectrogram's colour map and legend.
# Its own static library that sees the engine and the framework's graphics module (with the
# modules below it) but nothing of the plug-in, editor, controls, style or tools: its include root holds nothing but display/ and engine/ (links to the source
# folders), so a display file that includes anything above it does not compile.

set(OSTREL_DISPLAY_INCLUDE_ROOT "${CMAKE_CURRENT_BINARY_DIR}/display-include")
file(MAKE_DIRECTORY "${OSTREL_DISPLAY_INCLUDE_ROOT}")

foreach(folder IN ITEMS display engine)
    file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}/${folder}" "${OSTREL_DISPLAY_INCLUDE_ROOT}/${folder}" SYMBOLIC)
endforeach()

add_library(ostrel_display STATIC
    display/ColourMap.cpp
    display/CompareMasking.cpp
    display/CompareName.cpp
    display/CompareRegistry.cpp
    display/CompareSelection.cpp
    display/CompareSource.cpp
    display/CurveOutline.cpp
    display/DrawnOffset.cpp
    display/FrequencyAxis.cpp
    display/FrequencyWeighting.cpp
    display/FrequencyZoom.cpp
    display/GraphContent.cpp
    display/GraphGeometry.cpp
    display/GraphLayout.cpp
    display/GraphPainter.cpp
    display/GraphScene.cpp
    display/LevelAxis.cpp
    display/NoteName.cpp
    display/PeakHold.cpp
    display/PeakLines.cpp
    display/RoundFrequencies.cpp
    display/SpectrogramGeometry.cpp
    display/SpectrogramHistory.cpp
    display/SpectrogramLayout.cpp
    display/SpectrogramView.cpp
    display/SpectrumCurve.cpp
    display/Tilt.cpp)

# The module headers and definitions only, as for the engine: the module objects come from the
# program that links the display (the shared code's copy, or ostrel_display_juce for programs of
# the display alone).
set(ostrel_display_modules juce_core juce_events juce_graphics juce_audio_basics)
list(TRANSFORM ostrel_display_modules REPLACE "(.+)" "$<TARGET_PROPERTY:\\1,INTERFACE_INCLUDE_DIRECTORIES>"
     OUTPUT_VARIABLE ostrel_display_module_includes)
list(TRANSFORM ostrel_display_modules REPLACE "(.+)" "$<TARGET_PROPERTY:\\1,INTERFACE_COMPILE_DEFINITIONS>"
     OUTPUT_VARIABLE ostrel_display_module_definitions)

target_include_directories(ostrel_display
    PRIVATE
        "${OSTREL_DISPLAY_INCLUDE_ROOT}"
    PUBLIC
        ${ostrel_display_module_includes}
    INTERFACE
        "${CMAKE_CURRENT_SOURCE_DIR}")
target_compile_definitions(ostrel_display PUBLIC ${ostrel_display_module_definitions})

target_link_libraries(ostrel_display
    PUBLIC
        ostrel_juce_config
        juce::juce_recommended_config_flags
    PRIVATE
        juce::juce_recommended_warning_flags)

# The engine comes after the display on every link line, but none of its usage requirements
# reach the display's own compilation: they name the whole source folder for the engine's
# users, and the display's include root must stay its only way to the engine's headers.
target_link_libraries(ostrel_display INTERFACE $<LINK_ONLY:ostrel_engine>)
set_target_properties(ostrel_display PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The plug-in's shared code (and with it every format, tool, test and benchmark built on it)
# draws through the display.
target_link_libraries(Ostrel PUBLIC ostrel_display)

# juce_core, juce_events, juce_graphics and juce_audio_basics compiled once for the programs of the
# display and the engine alone, in place of ostrel_engine_juce.
add_library(ostrel_display_juce STATIC EXCLUDE_FROM_ALL)
target_link_libraries(ostrel_display_juce
    PRIVATE juce::juce_graphics juce::juce_audio_basics
    PUBLIC ostrel_juce_config juce::juce_recommended_config_flags png jpeg z)

# A program of the display and the engine alone: nothing of the plug-in, the editor or above.
function(ostrel_use_display_only target)
    target_link_libraries(${target} PRIVATE ostrel_display ostrel_engine ostrel_display_juce)
endfunction()
