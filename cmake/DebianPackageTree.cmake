# Run by cpack (CPACK_PRE_BUILD_SCRIPTS, see cmake/Package.cmake) on the staged files before
# they are packed into the .deb, to fit them to Debian's rules:
# - binaries stripped of their symbol tables, as dh_strip does, and the plug-ins' shared
#   objects not executable (hosts load them; nobody runs them);
# - the licence as /usr/share/doc/ostrel/copyright in Debian's machine-readable format (pointing
#   to the system's copy of the GPL) instead of the full LICENSE text;
# - a changelog.gz for this version;
# - manual pages compressed with gzip -9n (no time stamp, so the package is reproducible).

set(root "${CPACK_TEMPORARY_DIRECTORY}")
set(usr "${root}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
if(NOT IS_DIRECTORY "${doc}")
    message(FATAL_ERROR "the staged package holds no ${doc}")
endif()

function(ostrel_gzip file)
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "gzip failed on ${file}")
    endif()
endfunction()

# Every ELF file: the programs and the plug-ins' shared objects.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${usr}/*")
foreach(file IN LISTS staged)
    file(READ "${file}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()
    if(file MATCHES "\\.so$")
        set(how --strip-unneeded)
        file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    else()
        set(how --strip-all)
    endif()
    execute_process(COMMAND "${CPACK_OSTREL_STRIP}" ${how} --remove-section=.comment --remove-section=.note "${file}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "strip failed on ${file}")
    endif()
endforeach()

file(REMOVE "${doc}/LICENSE")
file(COPY "${CPACK_OSTREL_BINARY_DIR}/packaging/copyright" DESTINATION "${doc}")

# A native package's changelog: one entry for the version packaged, dated when the package is
# made (or at SOURCE_DATE_EPOCH when that is set).
string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE "${doc}/changelog"
"${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Ostrel ${CPACK_PACKAGE_VERSION}: the VST3 and LV2 plug-ins, the Standalone application and
    ostrel-render.

 -- ${CPACK_PACKAGE_CONTACT}  ${date}
")
ostrel_gzip("${doc}/changelog")

file(GLOB pages "${usr}/share/man/man1/*.1")
foreach(page IN LISTS pages)
    ostrel_gzip("${page}")
endforeach()
