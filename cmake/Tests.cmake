# Unit, host-level and window tests (GoogleTest + CTest).
find_package(GTest REQUIRED)
include(GoogleTest)

# Tests that only need the plug-in's own classes (engine, processor, editor) link the shared code.
add_executable(ostrel_tests
    tests/TestMain.cpp
    tests/StateTests.cpp
    tests/ProcessorTests.cpp
    tests/BandPlanTests.cpp
    tests/FilterBankTests.cpp
    tests/EngineTests.cpp
    tests/GraphTests.cpp
    tests/EditorTests.cpp
    tests/LookAndFeelTests.cpp
    tests/ControlsTests.cpp
    tests/KernelTests.cpp)
ostrel_use_shared_code(ostrel_tests)
target_link_libraries(ostrel_tests PRIVATE GTest::gtest)
gtest_discover_tests(ostrel_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

# The host-level tests: a small VST3 host built on the framework's own hosting code, which
# loads the built bundle from the build tree the way a DAW does.
juce_add_console_app(ostrel_host_tests PRODUCT_NAME "ostrel_host_tests")
target_sources(ostrel_host_tests PRIVATE tests/host/HostTests.cpp)
target_compile_definitions(ostrel_host_tests PRIVATE
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1)
target_include_directories(ostrel_host_tests PRIVATE
    ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
target_link_libraries(ostrel_host_tests PRIVATE
    juce::juce_audio_processors
    juce::juce_recommended_config_flags
    GTest::gtest
    png jpeg z)
add_dependencies(ostrel_host_tests Ostrel_VST3)
gtest_discover_tests(ostrel_host_tests
    EXTRA_ARGS "${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/VST3/Ostrel.vst3"
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600 LABELS host)

# The LV2 bundle as an LV2 host library sees it under its URI.
add_test(NAME Lv2.BundleIsListedByLilv
    COMMAND bash -c "out=$(LV2_PATH='${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/LV2' lv2info '${OSTREL_LV2_URI}') && echo \"$out\" && echo \"$out\" | grep -q 'Name: *Ostrel'")
set_tests_properties(Lv2.BundleIsListedByLilv PROPERTIES LABELS host)
