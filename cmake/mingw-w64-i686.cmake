# Cross-compiling for 32-bit Windows with Debian's MinGW-w64 compilers (posix thread model).
# scripts/build-windows.sh passes Qt5_DIR and the SQLite3 paths of its static builds.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(CONSISTRA_TRIPLET i686-w64-mingw32)
# find_program's REQUIRED came with CMake 3.18; the project asks for 3.16.
macro(consistra_find_tool variable)
  find_program(${variable} NAMES ${ARGN})
  if(NOT ${variable})
    string(REPLACE ";" " or " names "${ARGN}")
    message(FATAL_ERROR "No ${names} found: install Debian's MinGW-w64 (scripts/build-windows.sh does)")
  endif()
endmacro()
consistra_find_tool(CMAKE_C_COMPILER ${CONSISTRA_TRIPLET}-gcc-posix ${CONSISTRA_TRIPLET}-gcc)
consistra_find_tool(CMAKE_CXX_COMPILER ${CONSISTRA_TRIPLET}-g++-posix ${CONSISTRA_TRIPLET}-g++)
consistra_find_tool(CMAKE_RC_COMPILER ${CONSISTRA_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CONSISTRA_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# One self-contained file: the C and C++ runtimes and winpthreads linked in, so nothing but
# Windows' own DLLs is needed beside the program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# CTest runs the test programs under wine.
find_program(CONSISTRA_WINE NAMES wine)
if(CONSISTRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CONSISTRA_WINE})
endif()
