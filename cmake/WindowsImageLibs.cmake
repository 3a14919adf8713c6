# The image libraries the framework's graphics module decodes PNG and JPEG with, for the Windows
# cross build. Debian ships zlib for mingw-w64 (libz-mingw-w64-dev) but neither libpng nor
# libjpeg, so both are built here as static libraries from Debian's own source packages,
# fetched with apt-get source (scripts/debian-source.sh) at configure time.

include(ExternalProject)

set(OSTREL_DEBIAN_SOURCE_DIR "${CMAKE_BINARY_DIR}/debian-src" CACHE PATH
    "Where Debian source packages for the Windows build are fetched and unpacked")
set(OSTREL_WINDOWS_DEPS_JOBS 1 CACHE STRING
    "Parallel jobs for building each of the Windows image libraries")

# Fetches (once) and unpacks a Debian source package; the unpacked tree goes into out_var.
function(ostrel_debian_source package out_var)
    execute_process(
        COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/debian-source.sh" "${package}" "${OSTREL_DEBIAN_SOURCE_DIR}"
        OUTPUT_VARIABLE tree
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT IS_DIRECTORY "${tree}")
        message(FATAL_ERROR "Could not fetch the Debian source package ${package}")
    endif()
    message(STATUS "Using ${package} sources from ${tree}")
    set(${out_var} "${tree}" PARENT_SCOPE)
endfunction()

find_library(OSTREL_MINGW_ZLIB NAMES libz.a REQUIRED)
find_path(OSTREL_MINGW_ZLIB_INCLUDE zlib.h REQUIRED)

ostrel_debian_source(libpng1.6 ostrel_libpng_source)
ostrel_debian_source(libjpeg-turbo ostrel_libjpeg_source)

set(ostrel_deps_args
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DCMAKE_INSTALL_PREFIX=${CMAKE_BINARY_DIR}/windows-deps/unused-install)

set(ostrel_png_build "${CMAKE_BINARY_DIR}/windows-deps/libpng")
set(ostrel_png_library "${ostrel_png_build}/libpng16.a")
ExternalProject_Add(ostrel_libpng_build
    SOURCE_DIR "${ostrel_libpng_source}"
    BINARY_DIR "${ostrel_png_build}"
    CMAKE_ARGS ${ostrel_deps_args}
        -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
        -Dld-version-script=OFF
        -DZLIB_LIBRARY=${OSTREL_MINGW_ZLIB} -DZLIB_INCLUDE_DIR=${OSTREL_MINGW_ZLIB_INCLUDE}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target png_static --parallel ${OSTREL_WINDOWS_DEPS_JOBS}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${ostrel_png_library}")

set(ostrel_jpeg_build "${CMAKE_BINARY_DIR}/windows-deps/libjpeg")
set(ostrel_jpeg_library "${ostrel_jpeg_build}/libjpeg.a")
ExternalProject_Add(ostrel_libjpeg_build
    SOURCE_DIR "${ostrel_libjpeg_source}"
    BINARY_DIR "${ostrel_jpeg_build}"
    CMAKE_ARGS ${ostrel_deps_args}
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target jpeg-static --parallel ${OSTREL_WINDOWS_DEPS_JOBS}
    INSTALL_COMMAND ""
    BUILD_BYPRODUCTS "${ostrel_jpeg_library}")

add_library(ostrel_windows_zlib STATIC IMPORTED)
set_target_properties(ostrel_windows_zlib PROPERTIES
    IMPORTED_LOCATION "${OSTREL_MINGW_ZLIB}"
    INTERFACE_INCLUDE_DIRECTORIES "${OSTREL_MINGW_ZLIB_INCLUDE}")

# Headers: the public ones from the source tree, the generated configuration from the build tree
# (created here so that the include paths exist at configure time).
file(MAKE_DIRECTORY "${ostrel_png_build}" "${ostrel_jpeg_build}")

add_library(ostrel_windows_png STATIC IMPORTED)
set_target_properties(ostrel_windows_png PROPERTIES
    IMPORTED_LOCATION "${ostrel_png_library}"
    INTERFACE_INCLUDE_DIRECTORIES "${ostrel_libpng_source};${ostrel_png_build}"
    INTERFACE_LINK_LIBRARIES ostrel_windows_zlib)
add_dependencies(ostrel_windows_png ostrel_libpng_build)

# libjpeg-turbo's Windows configuration leaves "boolean" to <rpcndr.h>, which the framework's
# Windows headers have already read, so it lands outside the namespace the framework includes
# <jpeglib.h> into. compat/mingw/jpeglib.h declares it there first.
add_library(ostrel_windows_jpeg STATIC IMPORTED)
set_target_properties(ostrel_windows_jpeg PROPERTIES
    IMPORTED_LOCATION "${ostrel_jpeg_library}"
    INTERFACE_INCLUDE_DIRECTORIES
        "${CMAKE_SOURCE_DIR}/compat/mingw;${ostrel_libjpeg_source};${ostrel_jpeg_build}")
add_dependencies(ostrel_windows_jpeg ostrel_libjpeg_build)
