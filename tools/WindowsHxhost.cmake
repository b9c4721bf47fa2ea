# What hxhost.exe and the tools' support library need on Windows (used by
# tools/CMakeLists.txt): the mingw dependencies, WGL (opengl32, gdi32), and
# OpenAL32.dll, whose import table entries hxhost redirects for its loopback
# device (hxhost/Loopback.h).
# zlib (under libpng) linked in: a clean Windows has no zlib1.dll. Named
# directly, over what a tree configured before cached (the import library).
find_library(HX_ZLIB_STATIC NAMES libz.a REQUIRED)
foreach(variable ZLIB_LIBRARY ZLIB_LIBRARY_RELEASE ZLIB_LIBRARY_DEBUG)
    set(${variable} ${HX_ZLIB_STATIC})
endforeach()
find_package(PNG REQUIRED)
# nlohmann's JSON is header only: the build machine's copy serves, through a
# folder that holds only it (the machine's whole include folder must not
# reach the cross compiler).
find_path(HX_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(nlohmann_include ${CMAKE_CURRENT_BINARY_DIR}/nlohmann-include)
file(MAKE_DIRECTORY ${nlohmann_include})
file(CREATE_LINK ${HX_NLOHMANN_DIR}/nlohmann ${nlohmann_include}/nlohmann SYMBOLIC)

set(HX_TOOL_GL_LIBS GLEW::GLEW OpenGL::GL gdi32)
set(HX_HXHOST_LIBS ${OPENAL_LIBRARY})
set(HX_HXHOST_PRIVATE_INCLUDES ${nlohmann_include} ${HX_WINDOWS_DEPS}/include)
# The manifest (UTF-8 code page, long paths) and the version, as resources.
set(HX_HXHOST_RESOURCES hxhost/windows/hxhost.rc)
set_property(SOURCE hxhost/windows/hxhost.rc APPEND PROPERTY OBJECT_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/hxhost/windows/hxhost.manifest)

function(hx_windows_hxhost target)
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/hxhost/windows)
    hx_link_map(${target})
endfunction()
