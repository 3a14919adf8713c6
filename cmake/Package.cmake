# The Debian/Ubuntu package: after building the plug-in formats, the Standalone and ostrel-render,
#
#   cpack --config <build>/CPackConfig.cmake -G DEB      (run in <build>)
#
# makes ostrel_<VERSION>_<architecture>.deb from the install rules (cmake/Install.cmake) with the
# prefix /usr: the VST3 in /usr/lib/vst3, the LV2 in /usr/lib/lv2, ostrel and ostrel-render in
# /usr/bin, the desktop entry, icons and manual pages. Its dependencies are worked out by
# dpkg-shlibdeps from the libraries the binaries link. cmake/DebianPackageTree.cmake then fits the
# staged files to Debian's rules before they are packed. tests/install/check_deb.sh checks the
# result with lintian and runs it from a scratch root.

if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR CMAKE_CROSSCOMPILING)
    return()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ostrel)
set(CPACK_PACKAGE_VENDOR Varnhold)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Varnhold <${OSTREL_COMPANY_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time fractional-octave spectrum analyser (VST3, LV2, Standalone)")
# Debian wants the lines of the long description under 80 characters; they are kept as written.
set(CPACK_PACKAGE_DESCRIPTION "Ostrel measures audio with a bank of band-pass filters spaced in equal
fractions of an octave, from whole octaves down to 1/192 octave, averages each
band's RMS level over 10 to 500 ms and shows one coloured bar per band over a
dB scale.

This package holds the VST3 and LV2 plug-ins, the Standalone application
(ostrel) and ostrel-render, which analyses an audio file into a picture of the
display (PNG) and the band levels (CSV).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${OSTREL_COMPANY_WEBSITE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Read by cmake/DebianPackageTree.cmake while cpack runs.
set(CPACK_OSTREL_BINARY_DIR "${CMAKE_BINARY_DIR}")
set(CPACK_OSTREL_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_SOURCE_DIR}/cmake/DebianPackageTree.cmake")

configure_file(packaging/copyright.in "${CMAKE_BINARY_DIR}/packaging/copyright" @ONLY)

include(CPack)
