# hxhost.exe: the same main() and check as on Linux. nlohmann's JSON is header
# only: the build machine's copy serves, through a folder that holds only it
# (the machine's whole include folder must not reach the cross compiler).
find_path(HX_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(nlohmann_include ${CMAKE_CURRENT_BINARY_DIR}/nlohmann-include)
file(MAKE_DIRECTORY ${nlohmann_include})
file(CREATE_LINK ${HX_NLOHMANN_DIR}/nlohmann ${nlohmann_include}/nlohmann SYMBOLIC)

add_library(hxhost_tool STATIC
    hxhost/Check.cpp hxhost/CheckProblems.cpp hxhost/CheckReport.cpp hxhost/CoreRuntime.cpp
    hxhost/Options.cpp hxhost/PathCase.cpp hxhost/ScriptLines.cpp hxhost/System.cpp hxhost/PlayUnavailable.cpp)
target_include_directories(hxhost_tool PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/hxhost)
target_include_directories(hxhost_tool SYSTEM PRIVATE ${nlohmann_include})
target_link_libraries(hxhost_tool PUBLIC hx_tool_support hxhost_sim hx_services hx_version)

add_executable(hxhost hxhost/main.cpp)
target_link_libraries(hxhost PRIVATE hxhost_tool)
set_target_properties(hxhost PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(hxhost hx_shared filesystem_stdio)
