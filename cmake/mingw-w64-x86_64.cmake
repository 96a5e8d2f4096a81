# Cross build for 64-bit Windows with Debian's MinGW-w64 compiler.
#
# The posix threads variant, so that std::thread and std::mutex exist. The C
# and C++ runtimes of the compiler and winpthread are linked statically into
# every DLL and program: the binaries then need nothing but the system's own
# DLLs, wherever they run, Wine included.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRENFRAME_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRENFRAME_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRENFRAME_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BRENFRAME_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${BRENFRAME_MINGW_PREFIX}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${BRENFRAME_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
