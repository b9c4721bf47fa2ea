# Windows x86 (mingw-w64): the dependencies come from scripts/build-windows-deps.sh
# (HX_WINDOWS_DEPS, the folder it prints) under the target names the Linux
# build uses, so the library's own CMake code is the same on both.
if(NOT HX_WINDOWS_DEPS OR NOT EXISTS ${HX_WINDOWS_DEPS}/.complete)
    message(FATAL_ERROR "HX_WINDOWS_DEPS must name the folder scripts/build-windows-deps.sh prints")
endif()
list(APPEND CMAKE_PREFIX_PATH ${HX_WINDOWS_DEPS})
# A tree configured before against another folder (the script's pins or steps
# changed) forgets what it found there, so nothing links from the old one.
if(DEFINED CACHE{HX_WINDOWS_DEPS_FOUND_IN} AND NOT HX_WINDOWS_DEPS_FOUND_IN STREQUAL HX_WINDOWS_DEPS)
    get_cmake_property(cached CACHE_VARIABLES)
    foreach(variable ${cached})
        get_property(value CACHE ${variable} PROPERTY VALUE)
        string(FIND "${value}" "${HX_WINDOWS_DEPS_FOUND_IN}" at)
        if(at GREATER_EQUAL 0)
            unset(${variable} CACHE)
        endif()
    endforeach()
endif()
set(HX_WINDOWS_DEPS_FOUND_IN ${HX_WINDOWS_DEPS} CACHE INTERNAL "The dependency folder last configured against")

# SFML, its codecs, GLEW and the compiler's runtime go inside the DLL; OpenAL
# Soft stays a DLL of its own (LGPL), shipped beside it.
find_package(OpenAL REQUIRED)
# SFML's package looks for "openal32" in lower case only: name the library.
set(OpenAL_LIB ${OPENAL_LIBRARY} CACHE FILEPATH "OpenAL import library for SFML" FORCE)
set(SFML_STATIC_LIBRARIES TRUE)
find_package(SFML 2.5 REQUIRED COMPONENTS audio system)
# The same SFML as DLLs, for the test programs that reach inside the client
# (tests/windows/SharedAudioModule.cmake): hx_sfml_dll_audio, hx_sfml_dll_system.
set(HX_SFML_DLL_DIR ${HX_WINDOWS_DEPS}/sfml-dll)
foreach(part system audio)
    add_library(hx_sfml_dll_${part} SHARED IMPORTED)
    set_target_properties(hx_sfml_dll_${part} PROPERTIES
        IMPORTED_LOCATION ${HX_SFML_DLL_DIR}/bin/sfml-${part}-2.dll
        IMPORTED_IMPLIB ${HX_SFML_DLL_DIR}/lib/libsfml-${part}.a
        INTERFACE_INCLUDE_DIRECTORIES ${HX_WINDOWS_DEPS}/include)  # the same headers, and OpenAL's
endforeach()
set_target_properties(hx_sfml_dll_audio PROPERTIES INTERFACE_LINK_LIBRARIES hx_sfml_dll_system)
set(GLEW_USE_STATIC_LIBS ON)
find_package(GLEW REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
set(HX_OPENAL_DLL ${HX_WINDOWS_DEPS}/bin/OpenAL32.dll)
# Programs (the tests, the host) need no runtime DLL of the compiler either.
string(APPEND CMAKE_EXE_LINKER_FLAGS " -static -static-libgcc -static-libstdc++")

# hx_link_map(target): the linker's map of a shipped binary, link-maps/<file>.map,
# naming every archive it took code from (the release's licence check reads it).
function(hx_link_map target)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/link-maps)
    target_link_options(${target} PRIVATE -Wl,-Map=${CMAKE_BINARY_DIR}/link-maps/${target}.map)
endfunction()

# hx_windows_module(target): a DLL in the build tree's top folder, exporting
# only what src/module/exports.def lists, needing no runtime DLL of the
# compiler (libstdc++, libgcc, winpthread linked in), with OpenAL32.dll copied
# beside it.
function(hx_windows_module target)
    set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".dll"
        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src/module/exports.def)
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    hx_link_map(${target})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different ${HX_OPENAL_DLL} ${CMAKE_BINARY_DIR}/OpenAL32.dll)
endfunction()

# Windows programs of the tests run under wine, in a 32-bit prefix of this tree.
# One program as the emulator: test discovery does not pass a list on.
file(WRITE ${CMAKE_BINARY_DIR}/wine-run
    "#!/bin/sh\nexec '${CMAKE_SOURCE_DIR}/cmake/wine-run.sh' '${CMAKE_BINARY_DIR}/wine-prefix' '${CMAKE_BINARY_DIR}' \"$@\"\n")
file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
    GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
