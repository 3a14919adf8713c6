# Installation with `cmake --install <build>` (Linux): the plug-ins where Linux hosts look for
# them, the Standalone application and ostrel-render with the other programs. Build the
# targets first; installing builds nothing.
#
#   System-wide, default prefix /usr/local (or --prefix /usr):
#       <prefix>/lib/vst3/Ostrel.vst3   <prefix>/lib/lv2/Ostrel.lv2
#       <prefix>/bin/ostrel (Standalone)   <prefix>/bin/ostrel-render
#       <prefix>/share/applications/ostrel.desktop, share/icons/hicolor/*/apps/ostrel.*,
#       share/man/man1/ostrel.1 and ostrel-render.1
#   Per user, --prefix ~/.local:
#       ~/.vst3/Ostrel.vst3   ~/.lv2/Ostrel.lv2   (the per-user folders hosts scan)
#       ~/.local/bin/ostrel   ~/.local/bin/ostrel-render   ~/.local/share/...  (as above)
#
# OSTREL_VST3_INSTALL_DIR and OSTREL_LV2_INSTALL_DIR choose other plug-in folders (a relative
# path is taken under the prefix). The folders are worked out when installing, so a --prefix
# given to `cmake --install` counts. DESTDIR is honoured for staged installs.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

include(GNUInstallDirs)

set(OSTREL_VST3_INSTALL_DIR "" CACHE STRING
    "Folder for Ostrel.vst3; relative paths are under the install prefix. Empty: ~/.vst3 when the prefix is ~/.local, else lib/vst3")
set(OSTREL_LV2_INSTALL_DIR "" CACHE STRING
    "Folder for Ostrel.lv2; relative paths are under the install prefix. Empty: ~/.lv2 when the prefix is ~/.local, else lib/lv2")

install(CODE "set(ostrel_vst3_setting \"${OSTREL_VST3_INSTALL_DIR}\")
set(ostrel_lv2_setting \"${OSTREL_LV2_INSTALL_DIR}\")")

install(CODE [[
function(ostrel_install_bundle bundle setting system_folder user_folder)
    if(NOT IS_DIRECTORY "${bundle}")
        message(FATAL_ERROR "${bundle} has not been built: build the plug-in formats before installing")
    endif()

    string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")

    if(NOT setting STREQUAL "")
        if(IS_ABSOLUTE "${setting}")
            set(folder "${setting}")
        else()
            set(folder "${prefix}/${setting}")
        endif()
    elseif(DEFINED ENV{HOME} AND prefix STREQUAL "$ENV{HOME}/.local")
        set(folder "$ENV{HOME}/${user_folder}")
    else()
        set(folder "${prefix}/${system_folder}")
    endif()

    # A bundle from an older version is replaced whole, so no stale file stays inside it.
    get_filename_component(name "${bundle}" NAME)
    file(REMOVE_RECURSE "$ENV{DESTDIR}${folder}/${name}")
    file(INSTALL "${bundle}" DESTINATION "${folder}" USE_SOURCE_PERMISSIONS)
endfunction()
]])

if(TARGET Ostrel_VST3)
    install(CODE "ostrel_install_bundle(\"$<GENEX_EVAL:$<TARGET_PROPERTY:Ostrel_VST3,JUCE_PLUGIN_ARTEFACT_FILE>>\" \"\${ostrel_vst3_setting}\" lib/vst3 .vst3)")
endif()

if(TARGET Ostrel_LV2)
    install(CODE "ostrel_install_bundle(\"$<GENEX_EVAL:$<TARGET_PROPERTY:Ostrel_LV2,JUCE_PLUGIN_ARTEFACT_FILE>>\" \"\${ostrel_lv2_setting}\" lib/lv2 .lv2)")
endif()

# The Standalone with its desktop entry, its icon (made from the logo's mark whenever the
# Standalone is built; PNGs only where ImageMagick is installed) and its manual page.
if(TARGET Ostrel_Standalone)
    install(PROGRAMS "$<TARGET_FILE:Ostrel_Standalone>" DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME ostrel)

    find_program(OSTREL_CONVERT convert DOC "ImageMagick's convert, which draws the application icon's PNGs")
    set(ostrel_icon_dir "${CMAKE_BINARY_DIR}/icons")
    set(ostrel_icon_sizes 48 128 256)
    set(ostrel_icons "${ostrel_icon_dir}/ostrel.svg")
    if(OSTREL_CONVERT)
        foreach(size IN LISTS ostrel_icon_sizes)
            list(APPEND ostrel_icons "${ostrel_icon_dir}/${size}/ostrel.png")
            install(FILES "${ostrel_icon_dir}/${size}/ostrel.png"
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
        endforeach()
    else()
        message(WARNING "ImageMagick's convert was not found: the application icon is installed as SVG only")
    endif()
    add_custom_command(OUTPUT ${ostrel_icons}
        COMMAND "${CMAKE_COMMAND}" "-DARTWORK=${CMAKE_SOURCE_DIR}/style/VarnholdLogoArtwork.h" "-DPALETTE=${CMAKE_SOURCE_DIR}/display/GraphColours.h"
                "-DOUT_DIR=${ostrel_icon_dir}" "-DSIZES=${ostrel_icon_sizes}" "-DCONVERT=${OSTREL_CONVERT}"
                -P "${CMAKE_SOURCE_DIR}/cmake/MakeIcons.cmake"
        DEPENDS "${CMAKE_SOURCE_DIR}/style/VarnholdLogoArtwork.h" "${CMAKE_SOURCE_DIR}/display/GraphColours.h"
                "${CMAKE_SOURCE_DIR}/cmake/MakeIcons.cmake"
        COMMENT "Drawing the application icon"
        VERBATIM)
    add_custom_target(ostrel_icons DEPENDS ${ostrel_icons})
    add_dependencies(Ostrel_Standalone ostrel_icons)

    install(FILES "${ostrel_icon_dir}/ostrel.svg" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
    install(FILES packaging/ostrel.desktop DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    install(FILES packaging/ostrel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# ostrel-render, with the manual page it writes of its --help text, made each time it is linked.
if(TARGET ostrel-render)
    install(TARGETS ostrel-render RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    add_custom_command(TARGET ostrel-render POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:ostrel-render>"
                "-DOUT=${CMAKE_BINARY_DIR}/man/ostrel-render.1"
                -P "${CMAKE_SOURCE_DIR}/cmake/MakeManPage.cmake"
        VERBATIM)
    install(FILES "${CMAKE_BINARY_DIR}/man/ostrel-render.1" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/ostrel)
