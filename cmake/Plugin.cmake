# The plug-in: one shared-code target (processor, editor, controls, style and the JUCE modules,
# compiled once) and the formats built from it.

set(OSTREL_COMPANY_WEBSITE "https://varnhold.audio/ostrel")
set(OSTREL_COMPANY_EMAIL "support@varnhold.audio")
set(OSTREL_LV2_URI "https://varnhold.audio/plugins/ostrel")

# Windows builds (cross-compiled with mingw-w64) make the VST3 plug-in only.
if(WIN32)
    set(OSTREL_FORMATS VST3)
else()
    set(OSTREL_FORMATS VST3 LV2 Standalone)
endif()

juce_add_plugin(Ostrel
    PRODUCT_NAME "Ostrel"
    COMPANY_NAME "Varnhold"
    COMPANY_WEBSITE "${OSTREL_COMPANY_WEBSITE}"
    COMPANY_EMAIL "${OSTREL_COMPANY_EMAIL}"
    PLUGIN_MANUFACTURER_CODE Vrnd
    PLUGIN_CODE Ostl
    VERSION ${OSTREL_VERSION}
    FORMATS ${OSTREL_FORMATS}
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Analyzer
    LV2URI "${OSTREL_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

# The framework's LV2 description gives the scale points of "res" normalised values with number
# labels; once its helper has written the description they become the steps 0 to 7 with the
# names of the resolution table. The plug-in is also described as an analyser, with its
# maintainer's address as a mailto: IRI, and the terms the LV2 specification does not allow where
# the framework puts them are mended, so that lv2_validate finds no error.
if(TARGET Ostrel_LV2)
    add_custom_command(TARGET Ostrel_LV2 POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DDESCRIPTION=$<TARGET_FILE_DIR:Ostrel_LV2>/dsp.ttl" -DPARAMETER=plug:res
                "-DNAMES=${CMAKE_CURRENT_SOURCE_DIR}/engine/Resolution.h"
                -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/RewriteLv2ScalePoints.cmake"
        COMMAND "${CMAKE_COMMAND}" "-DDESCRIPTION=$<TARGET_FILE_DIR:Ostrel_LV2>/dsp.ttl" "-DPLUGIN_URI=${OSTREL_LV2_URI}"
                -DCLASS=lv2:AnalyserPlugin "-DEMAIL=${OSTREL_COMPANY_EMAIL}"
                -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/RewriteLv2Identity.cmake"
        COMMAND "${CMAKE_COMMAND}" "-DBUNDLE=$<TARGET_FILE_DIR:Ostrel_LV2>" "-DPLUGIN_URI=${OSTREL_LV2_URI}"
                -P "${CMAKE_CURRENT_SOURCE_DIR}/cmake/RewriteLv2Terms.cmake"
        VERBATIM)
endif()

# The Standalone application is our own (standalone/, above the editor): a window around the
# framework's Standalone window that listens from the first start.
if(TARGET Ostrel_Standalone)
    target_sources(Ostrel_Standalone PRIVATE
        standalone/NoInputHint.cpp
        standalone/OstrelStandaloneApp.cpp
        standalone/OstrelStandaloneWindow.cpp
        standalone/SettingsFile.cpp)
    target_compile_definitions(Ostrel_Standalone PRIVATE JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)

    # JACK beside ALSA. The device layer is compiled with the shared code; it needs JACK's
    # headers only, as the framework opens the JACK library when it looks for JACK devices, so
    # nothing links it and the package does not depend on a JACK server.
    find_path(OSTREL_JACK_INCLUDE_DIR jack/jack.h DOC "Folder holding jack/jack.h (libjack-jackd2-dev)")
    if(NOT OSTREL_JACK_INCLUDE_DIR)
        message(FATAL_ERROR "jack/jack.h not found: install libjack-jackd2-dev (scripts/install-deps.sh does)")
    endif()
    target_include_directories(Ostrel PRIVATE "${OSTREL_JACK_INCLUDE_DIR}")
    target_compile_definitions(Ostrel PRIVATE JUCE_JACK=1)
endif()

# The framework's CMake always puts "Fx" or "Instrument" in front of the VST3 sub-categories;
# hosts must see exactly "Analyzer".
foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(definitions Ostrel ${property})
    list(TRANSFORM definitions REPLACE "^JucePlugin_Vst3Category=.*$" "JucePlugin_Vst3Category=\"Analyzer\"")
    set_target_properties(Ostrel PROPERTIES ${property} "${definitions}")
endforeach()

target_sources(Ostrel PRIVATE
    plugin/OstrelAudioProcessor.cpp
    plugin/ParameterLayout.cpp
    plugin/StateBlob.cpp
    plugin/ViewStateXml.cpp
    editor/FrequencyZoomGesture.cpp
    editor/OpenGLSupport.cpp
    editor/OstrelAudioProcessorEditor.cpp
    editor/RenameWindow.cpp
    editor/SpectrumGraphComponent.cpp
    editor/UILayer.cpp
    editor/ViewMenu.cpp
    editor/XEventQueueWake.cpp
    controls/SettingsPanel.cpp
    controls/OctaveSelect.cpp
    controls/LevelSlider.cpp
    controls/RmsSlider.cpp
    controls/SliderLabel.cpp
    style/OstrelLookAndFeel.cpp
    style/OstrelLookAndFeel_Widgets.cpp
    style/OstrelLookAndFeel_OtherWidgets.cpp
    style/OstrelLookAndFeel_DocumentWindowButton.cpp
    style/LogoAndTitle.cpp
    style/VarnholdLogo.cpp)

target_include_directories(Ostrel PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/compat)

target_compile_definitions(Ostrel
    PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=1
        JucePlugin_LV2URI="${OSTREL_LV2_URI}")

# The framework's VST3 wrapper, which keeps that container, is compiled from a patched copy: it
# allocated on the audio thread and read outside odd states and blocks before any code of ours runs.
include(cmake/PatchedVst3Wrapper.cmake)

# The framework is packaged without its bundled codecs and image libraries; they come from the
# system on Linux. The Windows build leaves FLAC and Ogg Vorbis out (the plug-in reads no audio
# files) and links PNG, JPEG and zlib statically.
if(WIN32)
    include(cmake/WindowsImageLibs.cmake)
    set(OSTREL_SYSTEM_LIBRARIES ostrel_windows_png ostrel_windows_jpeg ostrel_windows_zlib)
    target_compile_definitions(Ostrel PUBLIC JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0 JUCE_USE_DIRECTWRITE=0)
else()
    set(OSTREL_SYSTEM_LIBRARIES FLAC vorbisenc vorbisfile vorbis ogg png jpeg z)
endif()

target_link_libraries(Ostrel
    PRIVATE
        juce::juce_audio_utils
        juce::juce_opengl
    PUBLIC
        ostrel_engine
        ostrel_juce_config
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        ${OSTREL_SYSTEM_LIBRARIES})

if(WIN32)
    include(cmake/WindowsPlugin.cmake)
endif()

# Tests, benchmarks and tools build against the shared code target and need the same module
# headers and definitions that its sources are compiled with.
function(ostrel_use_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Ostrel,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Ostrel,COMPILE_DEFINITIONS>)
    # The engine library takes its JUCE objects from the shared code: name the shared code again
    # after the engine so that a static link finds them whatever else the program uses.
    target_link_libraries(${target} PRIVATE Ostrel ostrel_engine Ostrel)
endfunction()

# Outputs that appear only when complete (tools/SafeOutputFile, with the clean-up it registers
# with): ostrel-render's outputs and the Standalone's settings file, one library for both.
if(NOT WIN32)
    add_library(ostrel_safe_output STATIC tools/SafeOutputFile.cpp tools/RunCleanup.cpp)
    ostrel_use_shared_code(ostrel_safe_output)

    if(TARGET Ostrel_Standalone)
        target_link_libraries(Ostrel_Standalone PRIVATE ostrel_safe_output)
    endif()
endif()
