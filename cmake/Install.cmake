# cmake --install (make install PREFIX=...): the library with the host's file
# system module and hxhost beside it, the public headers, the docs, a CMake
# package (find_package(hx_shared CONFIG)) and a pkg-config file.
#
#   include/hx_shared/            the public headers
#   lib/hx_shared/                hx_shared.so, filesystem_stdio.so, hxhost (which loads
#                                 both from its own directory); on Windows bin/ holds
#                                 hx_shared.dll and OpenAL32.dll
#   bin/hxhost                    a link to lib/hx_shared/hxhost
#   tools/ (Windows)              hxhost.exe with the stand-in file system module
#                                 filesystem_stdio.dll and its own copies of the two
#                                 DLLs: bin/ holds only what a game ships, so the
#                                 engine's own filesystem_stdio.dll is not overwritten
#   lib/cmake/hx_shared/          the CMake package
#   lib/libhx_host_simulator.a   the host simulator (header include/hx_shared/SimulatedHost.h)
#   lib/pkgconfig/hx_shared.pc, hx_host_simulator.pc
#   share/doc/hx_shared/          README, LICENSE, CHANGELOG, docs/ with its examples
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(HX_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/hx_shared)
if(WIN32)
    set(HX_INSTALL_MODULEDIR ${CMAKE_INSTALL_BINDIR})
    set(HX_INSTALL_TOOLDIR tools)
else()
    set(HX_INSTALL_MODULEDIR ${CMAKE_INSTALL_LIBDIR}/hx_shared)
    set(HX_INSTALL_TOOLDIR ${HX_INSTALL_MODULEDIR})
endif()
set(HX_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/hx_shared)
set(HX_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/hx_shared)
set(HX_LIBRARY_FILE $<TARGET_FILE_NAME:hx_shared>)
set(HX_FILESYSTEM_FILE $<TARGET_FILE_NAME:filesystem_stdio>)
set(HX_SIMULATOR_LINK_NAME hx_host_simulator)

file(GLOB HX_PUBLIC_HEADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/include/*.h)
install(FILES ${HX_PUBLIC_HEADERS} DESTINATION ${HX_INSTALL_INCLUDEDIR} COMPONENT runtime)

# The host simulator for a game's own tests: a static library and its header.
set(HX_SIMULATOR_FILE $<TARGET_FILE_NAME:hxhost_sim>)
install(TARGETS hxhost_sim ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
install(FILES ${CMAKE_SOURCE_DIR}/host/public/SimulatedHost.h DESTINATION ${HX_INSTALL_INCLUDEDIR}
    COMPONENT runtime)

install(TARGETS hx_shared LIBRARY DESTINATION ${HX_INSTALL_MODULEDIR} RUNTIME DESTINATION ${HX_INSTALL_MODULEDIR}
    COMPONENT runtime)
if(TARGET filesystem_stdio)
    install(TARGETS filesystem_stdio LIBRARY DESTINATION ${HX_INSTALL_TOOLDIR}
        RUNTIME DESTINATION ${HX_INSTALL_TOOLDIR} COMPONENT runtime)
endif()
if(TARGET hxhost)
    install(TARGETS hxhost RUNTIME DESTINATION ${HX_INSTALL_TOOLDIR} COMPONENT runtime)
    if(WIN32)
        # hxhost loads the library from its own folder.
        install(TARGETS hx_shared RUNTIME DESTINATION ${HX_INSTALL_TOOLDIR} COMPONENT runtime)
    endif()
    if(NOT WIN32)
        install(CODE "
            file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
            file(CREATE_LINK ../${HX_INSTALL_MODULEDIR}/hxhost
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/hxhost\" SYMBOLIC)"
            COMPONENT runtime)
    endif()
endif()
if(WIN32 AND DEFINED HX_OPENAL_DLL)
    install(FILES ${HX_OPENAL_DLL} DESTINATION ${HX_INSTALL_MODULEDIR} COMPONENT runtime)
    if(TARGET hxhost)
        install(FILES ${HX_OPENAL_DLL} DESTINATION ${HX_INSTALL_TOOLDIR} COMPONENT runtime)
    endif()
endif()

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md
    DESTINATION ${HX_INSTALL_DOCDIR} COMPONENT runtime)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/ DESTINATION ${HX_INSTALL_DOCDIR}/docs COMPONENT runtime)

# The package: relocatable, found from its own place under the prefix.
file(RELATIVE_PATH HX_CONFIG_TO_PREFIX /${HX_INSTALL_CMAKEDIR} /)
configure_file(${CMAKE_SOURCE_DIR}/cmake/hx_sharedConfig.cmake.in
    ${CMAKE_BINARY_DIR}/package/hx_sharedConfig.cmake.pre @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package/hx_sharedConfig.cmake
    INPUT ${CMAKE_BINARY_DIR}/package/hx_sharedConfig.cmake.pre)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/hx_sharedConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/package/hx_sharedConfig.cmake
    ${CMAKE_BINARY_DIR}/package/hx_sharedConfigVersion.cmake
    DESTINATION ${HX_INSTALL_CMAKEDIR} COMPONENT runtime)

# pkg-config: ${pcfiledir} keeps it relocatable too.
file(RELATIVE_PATH HX_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
set(HX_PC_PREFIX "\${pcfiledir}/${HX_PC_TO_PREFIX}")
string(REGEX REPLACE "/$" "" HX_PC_PREFIX "${HX_PC_PREFIX}")
set(HX_PC_LIBS "")
if(CMAKE_DL_LIBS)
    set(HX_PC_LIBS "-l${CMAKE_DL_LIBS}")
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/hx_shared.pc.in ${CMAKE_BINARY_DIR}/package/hx_shared.pc.pre @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package/hx_shared.pc INPUT ${CMAKE_BINARY_DIR}/package/hx_shared.pc.pre)
install(FILES ${CMAKE_BINARY_DIR}/package/hx_shared.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT runtime)
configure_file(${CMAKE_SOURCE_DIR}/cmake/hx_host_simulator.pc.in ${CMAKE_BINARY_DIR}/package/hx_host_simulator.pc.pre
    @ONLY)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/package/hx_host_simulator.pc
    INPUT ${CMAKE_BINARY_DIR}/package/hx_host_simulator.pc.pre)
install(FILES ${CMAKE_BINARY_DIR}/package/hx_host_simulator.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT runtime)

# The name of this tree's release archive (scripts/make-dist.sh reads it).
if(WIN32)
    set(HX_DIST_PLATFORM windows-x86)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(HX_DIST_PLATFORM linux-i386)
else()
    set(HX_DIST_PLATFORM linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
file(WRITE ${CMAKE_BINARY_DIR}/dist-name.txt "hx_shared-${PROJECT_VERSION}-${HX_DIST_PLATFORM}\n")
