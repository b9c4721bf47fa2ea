# The test programs that reach inside the client (the client fixture, the
# reliability suites, the soak) use the library's audio layer on their own
# side as well: they make clips and read OpenAL's state back. On Linux the
# module and the program share SFML's one shared library, so one audio device.
# Against the shipped DLL, whose SFML is static, such a program would hold a
# second SFML, which opens a second device and makes its context current for
# the whole process, and the module's voices stop working. So here those
# programs link the library's layers on SFML's DLLs and load a module built
# the same way, hx_shared_sfml_dll.dll: the shipped DLL's sources on SFML's
# DLLs. Every other Windows suite loads the shipped hx_shared.dll.
hx_library_layers(_sfml_dll hx_sfml_dll_audio hx_sfml_dll_system)
add_library(hx_shared_sfml_dll SHARED)
target_link_libraries(hx_shared_sfml_dll PRIVATE hx_module_sfml_dll)
hx_windows_module(hx_shared_sfml_dll)
# SFML's DLLs on the tests' DLL search path (the build tree's top folder).
add_custom_command(TARGET hx_shared_sfml_dll POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:hx_sfml_dll_audio>
        $<TARGET_FILE:hx_sfml_dll_system> ${CMAKE_BINARY_DIR})
set(HX_CLIENT_CORE hx_core_sfml_dll)
set(HX_CLIENT_MODULE hx_shared_sfml_dll)
