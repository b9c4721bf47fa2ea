# hxhost.exe and the tools' support library for Windows: the same sources as
# on Linux, against the mingw dependencies. OpenGL is WGL (opengl32, gdi32);
# OpenAL is OpenAL32.dll, whose import table entries hxhost redirects for its
# loopback device (hxhost/Loopback.h).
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

add_library(hx_tool_support STATIC ${HX_TOOL_SUPPORT_SOURCES})
target_include_directories(hx_tool_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(hx_tool_support PUBLIC hx_options GLEW::GLEW OpenGL::GL gdi32)

file(GLOB HXHOST_SOURCES CONFIGURE_DEPENDS hxhost/*.cpp)
list(REMOVE_ITEM HXHOST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/hxhost/main.cpp)
add_library(hxhost_tool STATIC ${HXHOST_SOURCES})
target_include_directories(hxhost_tool PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/hxhost)
target_include_directories(hxhost_tool SYSTEM PRIVATE ${nlohmann_include} ${HX_WINDOWS_DEPS}/include)
target_link_libraries(hxhost_tool PUBLIC hx_tool_support hxhost_sim hx_services hx_version PNG::PNG
    ${OPENAL_LIBRARY} GLEW::GLEW OpenGL::GL)

# The manifest (UTF-8 code page, long paths) and the version, as resources.
add_executable(hxhost hxhost/main.cpp hxhost/windows/hxhost.rc)
target_include_directories(hxhost PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/hxhost/windows)
set_property(SOURCE hxhost/windows/hxhost.rc APPEND PROPERTY OBJECT_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/hxhost/windows/hxhost.manifest)
target_link_libraries(hxhost PRIVATE hxhost_tool)
hx_link_map(hxhost)
set_target_properties(hxhost PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(hxhost hx_shared filesystem_stdio)
