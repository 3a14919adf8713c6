# Cross toolchain for Windows x86-64 with Debian's mingw-w64 (posix-thread variant), used as
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake ...
# Programs are built with the C and C++ run-times linked in statically, so that the results need
# only the DLLs that Windows itself ships.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(OSTREL_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER ${OSTREL_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER ${OSTREL_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER ${OSTREL_MINGW_TRIPLE}-windres REQUIRED)
find_program(CMAKE_AR ${OSTREL_MINGW_TRIPLE}-gcc-ar-posix REQUIRED)
find_program(CMAKE_RANLIB ${OSTREL_MINGW_TRIPLE}-gcc-ranlib-posix REQUIRED)
find_program(CMAKE_OBJDUMP ${OSTREL_MINGW_TRIPLE}-objdump)

# Target libraries and headers come from the mingw-w64 tree only; build tools and CMake package
# files (the framework's, Eigen's) come from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${OSTREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
# Debian's framework package keeps its CMake files (and its native juceaide) under the build
# machine's multiarch folder, which a Windows target does not search by itself.
list(APPEND CMAKE_PREFIX_PATH /usr/lib/x86_64-linux-gnu/cmake)

# Static libgcc, libstdc++ and winpthread: no mingw DLLs next to the plug-in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
