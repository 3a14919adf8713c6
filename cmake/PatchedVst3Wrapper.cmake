# The framework's VST3 wrapper, compiled into Ostrel_VST3 from a patched copy in the build tree.
# The faults it mends sit in code that runs before any of ours and cannot be reached from the
# plug-in (see the comment at the top of the patch). Only the wrapper's module and the one header
# of the audio-processors module it needs are copied; the copy's folder comes first on the VST3
# target's include path, so that header is taken from the copy, and every other framework file
# from the installed modules. Configuring stops if the patch no longer applies exactly.
#
# Included from cmake/Plugin.cmake for the Linux and the Windows build alike.

set(OSTREL_VST3_WRAPPER_PATCH "${CMAKE_CURRENT_SOURCE_DIR}/cmake/patches/juce-vst3-wrapper.patch")
set(OSTREL_PATCHED_MODULES_DIR "${CMAKE_BINARY_DIR}/patched-juce-modules")
set(ostrel_patched_files
    juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
    juce_audio_processors/format_types/juce_VST3Common.h)

find_program(OSTREL_PATCH_PROGRAM patch REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${OSTREL_VST3_WRAPPER_PATCH}")

# The copy is made again whenever the patch or one of the files it changes is not the same as
# when it was made.
file(SHA256 "${OSTREL_VST3_WRAPPER_PATCH}" ostrel_patch_stamp)
foreach(file IN LISTS ostrel_patched_files)
    file(SHA256 "${JUCE_MODULES_DIR}/${file}" hash)
    string(APPEND ostrel_patch_stamp " ${hash}")
endforeach()

set(stamp_file "${OSTREL_PATCHED_MODULES_DIR}/.stamp")
set(previous_stamp "")
if(EXISTS "${stamp_file}")
    file(READ "${stamp_file}" previous_stamp)
endif()

if(NOT previous_stamp STREQUAL ostrel_patch_stamp)
    file(REMOVE_RECURSE "${OSTREL_PATCHED_MODULES_DIR}")
    file(COPY "${JUCE_MODULES_DIR}/juce_audio_plugin_client" DESTINATION "${OSTREL_PATCHED_MODULES_DIR}")
    file(COPY "${JUCE_MODULES_DIR}/juce_audio_processors/format_types/juce_VST3Common.h"
         DESTINATION "${OSTREL_PATCHED_MODULES_DIR}/juce_audio_processors/format_types")

    # The framework's files end their lines with CR LF; the patch is plain text with LF.
    foreach(file IN LISTS ostrel_patched_files)
        file(READ "${OSTREL_PATCHED_MODULES_DIR}/${file}" text)
        string(REPLACE "\r\n" "\n" text "${text}")
        file(WRITE "${OSTREL_PATCHED_MODULES_DIR}/${file}" "${text}")
    endforeach()

    execute_process(
        COMMAND "${OSTREL_PATCH_PROGRAM}" --batch --forward --fuzz=0 --no-backup-if-mismatch -p1
                -d "${OSTREL_PATCHED_MODULES_DIR}" -i "${OSTREL_VST3_WRAPPER_PATCH}"
        RESULT_VARIABLE result
        OUTPUT_VARIABLE output
        ERROR_VARIABLE output)

    if(NOT result EQUAL 0)
        file(REMOVE_RECURSE "${OSTREL_PATCHED_MODULES_DIR}")
        message(FATAL_ERROR "${OSTREL_VST3_WRAPPER_PATCH} does not apply to the framework in "
                            "${JUCE_MODULES_DIR}:\n${output}")
    endif()

    file(WRITE "${stamp_file}" "${ostrel_patch_stamp}")
endif()

# The wrapper's sources are taken from the copy.
get_target_property(sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
set(original_sources "${sources}")
list(TRANSFORM sources REPLACE "^${JUCE_MODULES_DIR}/juce_audio_plugin_client/"
                               "${OSTREL_PATCHED_MODULES_DIR}/juce_audio_plugin_client/")
if(sources STREQUAL original_sources)
    message(FATAL_ERROR "The framework's VST3 wrapper sources were not found where expected: ${sources}")
endif()
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${sources}")

target_include_directories(Ostrel_VST3 BEFORE PRIVATE "${OSTREL_PATCHED_MODULES_DIR}")
