# 32-bit Windows with mingw-w64. The posix thread variant: the win32 one has no
# std::mutex. SSE2 arithmetic as on the other targets. Libraries are found in
# the mingw sysroot and in HX_WINDOWS_DEPS (built by scripts/build-windows-deps.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(HX_MINGW i686-w64-mingw32)
set(CMAKE_C_COMPILER ${HX_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HX_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${HX_MINGW}-windres)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

if(DEFINED ENV{HX_WINDOWS_DEPS} AND NOT HX_WINDOWS_DEPS)
    set(HX_WINDOWS_DEPS $ENV{HX_WINDOWS_DEPS})
endif()
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HX_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${HX_MINGW} ${HX_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
