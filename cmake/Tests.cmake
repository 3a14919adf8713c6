# Unit, host-level and window tests (GoogleTest + CTest).
find_package(GTest REQUIRED)
include(GoogleTest)

# The engine's own tests (band plan, filter bank, history ring, kernels) link the engine and its
# two JUCE modules only: no GUI module is compiled into them.
add_executable(ostrel_engine_tests
    tests/BandPlanTests.cpp
    tests/Class1FilterBankTests.cpp
    tests/FilterBankTests.cpp
    tests/KernelTests.cpp
    tests/NumberTextTests.cpp)
ostrel_use_engine_only(ostrel_engine_tests)
target_link_libraries(ostrel_engine_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(ostrel_engine_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

# The display's own tests (axes, views, colour map) link the display, the engine and their JUCE
# modules only: nothing of the plug-in or the editor.
add_executable(ostrel_display_tests tests/DisplayTests.cpp)
ostrel_use_display_only(ostrel_display_tests)
target_link_libraries(ostrel_display_tests PRIVATE GTest::gtest_main)
gtest_discover_tests(ostrel_display_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

# Tests of the plug-in's own classes above the engine (processor, editor) link the shared code.
add_executable(ostrel_tests
    tests/TestMain.cpp
    tests/StateTests.cpp
    tests/ProcessorTests.cpp
    tests/EngineTests.cpp
    tests/GraphTests.cpp
    tests/SceneTests.cpp
    tests/EditorTests.cpp
    tests/LookAndFeelTests.cpp
    tests/ControlsTests.cpp
    tests/XEventQueueWakeTests.cpp)
ostrel_use_shared_code(ostrel_tests)
target_link_libraries(ostrel_tests PRIVATE GTest::gtest)

# The command-line analyser: its classes are tested in process, the built program as a child
# process.
if(TARGET ostrel-render)
    target_sources(ostrel_tests PRIVATE tests/RenderToolTests.cpp)
    target_link_libraries(ostrel_tests PRIVATE ostrel_render_core)
    target_compile_definitions(ostrel_tests PRIVATE OSTREL_RENDER_EXECUTABLE="$<TARGET_FILE:ostrel-render>"
        OSTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
        OSTREL_RENDER_MANUAL_PAGE="${CMAKE_BINARY_DIR}/man/ostrel-render.1")
    add_dependencies(ostrel_tests ostrel-render)

    # cmake --install, system-wide and per user, into a scratch folder (needs the formats built).
    add_test(NAME Install.PutsPluginsAndProgramsWhereLinuxLooks
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/check_layout.sh" "${CMAKE_BINARY_DIR}")
    set_tests_properties(Install.PutsPluginsAndProgramsWhereLinuxLooks PROPERTIES LABELS host)
endif()

gtest_discover_tests(ostrel_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

# Heap use of the audio thread: the C allocation functions are wrapped at link time, so the
# count includes Eigen's and the framework's malloc calls, not only operator new.
add_executable(ostrel_allocation_tests tests/AllocationTests.cpp)
ostrel_use_engine_only(ostrel_allocation_tests)
target_link_libraries(ostrel_allocation_tests PRIVATE GTest::gtest_main)
target_link_options(ostrel_allocation_tests PRIVATE
    "LINKER:--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=free,--wrap=posix_memalign,--wrap=aligned_alloc,--wrap=memalign")
gtest_discover_tests(ostrel_allocation_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600)

# The framework's VST3 and LV2 hosting code, compiled once for the test programs that act as a
# host and load the built bundles the way a DAW does.
add_library(ostrel_test_hosting STATIC)
target_compile_definitions(ostrel_test_hosting PUBLIC
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1)
target_link_libraries(ostrel_test_hosting
    PRIVATE juce::juce_audio_processors
    PUBLIC juce::juce_recommended_config_flags png jpeg z)
target_include_directories(ostrel_test_hosting INTERFACE
    $<TARGET_PROPERTY:ostrel_test_hosting,INCLUDE_DIRECTORIES>
    ${CMAKE_CURRENT_SOURCE_DIR}
    ${JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK)
target_compile_definitions(ostrel_test_hosting INTERFACE
    $<TARGET_PROPERTY:ostrel_test_hosting,COMPILE_DEFINITIONS>)

function(ostrel_add_test_host target source)
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ostrel_test_hosting GTest::gtest)
    # The version the bundle must report, from VERSION as the build's own.
    target_compile_definitions(${target} PRIVATE OSTREL_EXPECTED_VERSION="${PROJECT_VERSION}")
    add_dependencies(${target} Ostrel_VST3)
endfunction()

# The host-level tests load the built bundle from the build tree.
ostrel_add_test_host(ostrel_host_tests tests/host/HostTests.cpp)

# Heap calls on a host's audio thread are counted across the whole process, the plug-in binary's
# included: the test program replaces the allocation functions and exports them to what it loads.
# Sanitizer builds keep their own allocator and skip that count.
target_sources(ostrel_host_tests PRIVATE tests/host/HeapCallCounter.cpp)
if(OSTREL_SANITIZER STREQUAL "")
    target_compile_definitions(ostrel_host_tests PRIVATE OSTREL_COUNT_HEAP_CALLS=1)
    target_link_options(ostrel_host_tests PRIVATE
        "LINKER:--dynamic-list=${CMAKE_CURRENT_SOURCE_DIR}/tests/host/HeapCallCounter.symbols")
    set_property(TARGET ostrel_host_tests APPEND PROPERTY LINK_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/host/HeapCallCounter.symbols")
endif()
gtest_discover_tests(ostrel_host_tests
    EXTRA_ARGS "${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/VST3/Ostrel.vst3"
    DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT 600 LABELS host)

# Odd component states and blocks of any length once more under valgrind: reads outside the state
# or the buffers that happen not to crash show there.
find_program(OSTREL_VALGRIND valgrind REQUIRED)
add_test(NAME HostFramework.OddStatesAndLongBlocksReadNothingOutside
    COMMAND "${OSTREL_VALGRIND}" --error-exitcode=1 "$<TARGET_FILE:ostrel_host_tests>"
            "--gtest_filter=HostFramework.ComponentStates*:HostFramework.BlocksPass*"
            "${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/VST3/Ostrel.vst3")
set_tests_properties(HostFramework.OddStatesAndLongBlocksReadNothingOutside PROPERTIES TIMEOUT 900 LABELS host)

# The window tests: the same host opens the plug-in's editor in a real window on an X display
# with GLX, feeds it tones and checks screenshots; the settings are driven with real pointer
# input (xdotool). The wrapper provides a virtual X server when no display is set.
ostrel_add_test_host(ostrel_window_tests tests/host/WindowTests.cpp)

foreach(window_test IN ITEMS AnalyserShowsTheTonesItIsFed HostChangesMadeWhileClosedReachTheAnalyser
                            AveragingTimeSetWhileClosedReachesTheAnalyser SettingsPanelFollowsThePointer
                            ViewMenuFollowsThePointer ViewsPassUnderTheSettingsPanel
                            FirstLabelStaysWholeAtFineResolutions ShiftDragZoomsAndADoubleClickOnTheLabelsReturns
                            SpectrogramBelowTheBarsShowsTheTone LabelGesturesWorkWhereTheLabelsStandWithTheSpectrogramBelowTheBars
                            WeightingAndRangeFromTheViewMenuRedrawTheBarsAndTheScale)
    add_test(NAME Window.${window_test}
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/display/run_with_display.sh"
            "$<TARGET_FILE:ostrel_window_tests>" "--gtest_filter=Window.${window_test}"
            "${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/VST3/Ostrel.vst3"
            "${CMAKE_BINARY_DIR}/window-screenshots")
    set_tests_properties(Window.${window_test} PROPERTIES TIMEOUT 300 LABELS window SKIP_RETURN_CODE 77)
endforeach()

# On a display without OpenGL the editor must still come up, painted in software.
add_test(NAME Window.AnalyserShowsTheTonesWithoutOpenGL
    COMMAND xvfb-run -a -s "-screen 0 1280x800x24 -extension GLX"
        "$<TARGET_FILE:ostrel_window_tests>" "--gtest_filter=Window.AnalyserShowsTheTonesItIsFed"
        "${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/VST3/Ostrel.vst3"
        "${CMAKE_BINARY_DIR}/window-screenshots-software")
set_tests_properties(Window.AnalyserShowsTheTonesWithoutOpenGL PROPERTIES TIMEOUT 300 LABELS window)

# The Standalone application started as a new user would, on an X display, with its audio input
# read by ALSA from a pipe the test fills with a tone; size and pointer driven with xdotool.
if(TARGET Ostrel_Standalone)
    # The JACK test plays its tone from a JACK client of its own (libjack-jackd2-dev) into a
    # JACK server it starts (jackd2).
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(JACK REQUIRED IMPORTED_TARGET jack)
    add_executable(ostrel_standalone_tests tests/standalone/StandaloneTests.cpp)
    target_link_libraries(ostrel_standalone_tests PRIVATE ostrel_test_hosting GTest::gtest PkgConfig::JACK)
    target_compile_definitions(ostrel_standalone_tests PRIVATE OSTREL_EXPECTED_VERSION="${PROJECT_VERSION}")
    add_dependencies(ostrel_standalone_tests Ostrel_Standalone)

    foreach(standalone_test IN ITEMS AnalysesItsInputFromTheFirstStart WithoutAnyInputDeviceShowsTheAxisAndSaysSo
                                    KeepsItsMinimumSizeAndRemembersItsSize OffersJackAndAnalysesWhatIsPlayedIntoIt
                                    SetsADamagedSettingsFileAsideAndStartsWithDefaults
                                    LeavesADamagedSettingsFileAloneWhereItCannotBeRenamed
                                    ReadsOnlyRegularSettingsFilesAndSavesThroughLinks)
        add_test(NAME Standalone.${standalone_test}
            COMMAND bash "${CMAKE_SOURCE_DIR}/tests/display/run_with_display.sh"
                "$<TARGET_FILE:ostrel_standalone_tests>" "--gtest_filter=Standalone.${standalone_test}"
                "$<TARGET_FILE:Ostrel_Standalone>" "${CMAKE_BINARY_DIR}/standalone-screenshots")
        set_tests_properties(Standalone.${standalone_test} PROPERTIES TIMEOUT 300 LABELS window SKIP_RETURN_CODE 77)
    endforeach()

    # Without a display: --help, --version and the message that there is none.
    add_test(NAME StandaloneCommandLine.AnswersAndEndsWithoutADisplay
        COMMAND ostrel_standalone_tests "--gtest_filter=StandaloneCommandLine.AnswersAndEndsWithoutADisplay"
            "$<TARGET_FILE:Ostrel_Standalone>")
    set_tests_properties(StandaloneCommandLine.AnswersAndEndsWithoutADisplay PROPERTIES TIMEOUT 120)
endif()

# The LV2 bundle as an LV2 host library sees it under its URI.
add_test(NAME Lv2.BundleIsListedByLilv
    COMMAND bash -c "out=$(LV2_PATH='${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/LV2' lv2info '${OSTREL_LV2_URI}') && echo \"$out\" && echo \"$out\" | grep -q 'Name: *Ostrel'")
set_tests_properties(Lv2.BundleIsListedByLilv PROPERTIES LABELS host)

# The LV2 description checked against the LV2 specification (lv2_validate from lv2-dev, which runs
# sord_validate from sordi): every term where the specification allows it.
find_program(OSTREL_LV2_VALIDATE lv2_validate REQUIRED)
add_test(NAME Lv2.DescriptionValidatesWithoutErrors
    COMMAND bash -c "cd '$<TARGET_FILE_DIR:Ostrel_LV2>' && out=$('${OSTREL_LV2_VALIDATE}' ./*.ttl 2>&1); status=$?; echo \"$out\" | grep -v '^Skipping file'; [ $status -eq 0 ] && echo \"$out\" | grep -q '^Found 0 errors'")
set_tests_properties(Lv2.DescriptionValidatesWithoutErrors PROPERTIES LABELS host)

# The LV2 description as a host reads it with lilv: ranges, scale points and the resolution names.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LILV REQUIRED IMPORTED_TARGET lilv-0)
add_executable(ostrel_lv2_tests tests/lv2/Lv2DescriptionTests.cpp)
target_include_directories(ostrel_lv2_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(ostrel_lv2_tests PRIVATE PkgConfig::LILV GTest::gtest)
target_compile_definitions(ostrel_lv2_tests PRIVATE OSTREL_COMPANY_EMAIL="${OSTREL_COMPANY_EMAIL}")
add_dependencies(ostrel_lv2_tests Ostrel_LV2)
gtest_discover_tests(ostrel_lv2_tests
    EXTRA_ARGS "$<TARGET_FILE_DIR:Ostrel_LV2>" "${OSTREL_LV2_URI}"
    DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS host)

# Hostile saved states restored through the built bundle, as a host restores a project.
ostrel_add_test_host(ostrel_host_state_tests tests/host/StateHostTests.cpp)
target_link_libraries(ostrel_host_state_tests PRIVATE GTest::gtest_main)
target_compile_definitions(ostrel_host_state_tests PRIVATE
    OSTREL_VST3_BUNDLE="${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/VST3/Ostrel.vst3")
gtest_discover_tests(ostrel_host_state_tests DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 600 LABELS host)

# Comparing tracks between two instances of the built bundle in one process; their windows need
# an X display (a virtual one when none is set).
ostrel_add_test_host(ostrel_host_compare_tests tests/host/CompareHostTests.cpp)
target_link_libraries(ostrel_host_compare_tests PRIVATE ${CMAKE_DL_LIBS})
target_compile_definitions(ostrel_host_compare_tests PRIVATE
    OSTREL_VST3_BUNDLE="${CMAKE_BINARY_DIR}/Ostrel_artefacts/${CMAKE_BUILD_TYPE}/VST3/Ostrel.vst3"
    OSTREL_LV2_BUNDLE="$<TARGET_FILE_DIR:Ostrel_LV2>"
    OSTREL_LV2_URI="${OSTREL_LV2_URI}")
add_dependencies(ostrel_host_compare_tests Ostrel_LV2)
foreach(compare_test IN ITEMS AWindowShowsAnotherInstancesToneByTrackNameUntilItGoes
                             TheOutlineAndTheLegendAreDrawnInTheTracksColour
                             ThePointerTicksAnotherTrackAndRenamesThisOne
                             LongTrackNamesAreCutToWhatAVst3NameHolds
                             AnLv2HostIsToldOnceOfAViewTheUserChanges)
    add_test(NAME HostCompare.${compare_test}
        COMMAND bash "${CMAKE_SOURCE_DIR}/tests/display/run_with_display.sh"
            "$<TARGET_FILE:ostrel_host_compare_tests>" "--gtest_filter=HostCompare.${compare_test}")
    set_tests_properties(HostCompare.${compare_test} PROPERTIES TIMEOUT 300 LABELS "host;window" SKIP_RETURN_CODE 77)
endforeach()
