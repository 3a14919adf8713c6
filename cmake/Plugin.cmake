# The plug-in: one shared-code target (processor, editor, controls, style and the JUCE modules,
# compiled once) and the formats built from it.

set(OSTREL_COMPANY_WEBSITE "https://varnhold.audio/ostrel")
set(OSTREL_LV2_URI "https://varnhold.audio/plugins/ostrel")

juce_add_plugin(Ostrel
    PRODUCT_NAME "Ostrel"
    COMPANY_NAME "Varnhold"
    COMPANY_WEBSITE "${OSTREL_COMPANY_WEBSITE}"
    COMPANY_EMAIL "support@varnhold.audio"
    PLUGIN_MANUFACTURER_CODE Vrnd
    PLUGIN_CODE Ostl
    VERSION ${OSTREL_VERSION}
    FORMATS VST3 LV2 Standalone
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    VST3_CATEGORIES Analyzer
    LV2URI "${OSTREL_LV2_URI}"
    COPY_PLUGIN_AFTER_BUILD FALSE)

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
    editor/OstrelAudioProcessorEditor.cpp
    editor/SpectrumGraphComponent.cpp
    editor/UILayer.cpp
    controls/SettingsPanel.cpp
    controls/OctaveSelect.cpp
    controls/LevelSlider.cpp
    controls/RmsSlider.cpp
    controls/SliderLabel.cpp
    style/OstrelLookAndFeel.cpp
    style/OstrelLookAndFeel_DocumentWindowButton.cpp
    style/LogoAndTitle.cpp
    style/VarnholdLogo.cpp)

target_include_directories(Ostrel PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/compat)

target_compile_definitions(Ostrel
    PUBLIC
        JUCE_VST3_CAN_REPLACE_VST2=1
        JUCE_DISPLAY_SPLASH_SCREEN=0
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_STRICT_REFCOUNTEDPOINTER=1
        JucePlugin_LV2URI="${OSTREL_LV2_URI}")

target_link_libraries(Ostrel
    PRIVATE
        juce::juce_audio_utils
        juce::juce_opengl
    PUBLIC
        ostrel_engine
        juce::juce_recommended_config_flags
        juce::juce_recommended_warning_flags
        FLAC vorbisenc vorbisfile vorbis ogg png jpeg z)

# Tests, benchmarks and tools build against the shared code target and need the same module
# headers and definitions that its sources are compiled with.
function(ostrel_use_shared_code target)
    target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:Ostrel,INCLUDE_DIRECTORIES>)
    target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:Ostrel,COMPILE_DEFINITIONS>)
    target_link_libraries(${target} PRIVATE Ostrel)
endfunction()
