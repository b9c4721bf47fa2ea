# The audio seam: only src/audio/ knows the audio library. Run as a build step
# (cmake -DSOURCE_DIR=... -P SeamRule.cmake); any other source that includes an
# SFML or OpenAL header fails the build, unless it is one of the exceptions
# below, each of which stands where it does on purpose.
set(exceptions
    # The decode and playback floors the benchmarks measure against: the
    # audio library called directly.
    "^bench/"
    # Stands in for the audio library's sleep so the sound fuzzer's streams do not wait.
    "^fuzz/soundgame/ShortStreamSleep\\.cpp$"
    # hxhost's loopback device: it defines the two device entries the library calls.
    "^tools/hxhost/Loopback\\.cpp$"
    # A game module's own test, built against an install, that checks what OpenAL plays.
    "^docs/examples/module/")
if(NOT SOURCE_DIR)
    message(FATAL_ERROR "SeamRule.cmake needs -DSOURCE_DIR=")
endif()
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/include/*.h
    ${SOURCE_DIR}/host/*.cpp ${SOURCE_DIR}/host/*.h ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h
    ${SOURCE_DIR}/tests/*.cpp ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/bench/*.cpp ${SOURCE_DIR}/bench/*.h
    ${SOURCE_DIR}/fuzz/*.cpp ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/docs/*.cpp ${SOURCE_DIR}/docs/*.h)
set(breaches)
foreach(source ${sources})
    if(source MATCHES "^src/audio/")
        continue()
    endif()
    set(excepted FALSE)
    foreach(exception ${exceptions})
        if(source MATCHES "${exception}")
            set(excepted TRUE)
        endif()
    endforeach()
    if(excepted)
        continue()
    endif()
    file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SFML|AL)/")
    foreach(line ${lines})
        list(APPEND breaches "${source}: ${line}")
    endforeach()
endforeach()
if(breaches)
    list(JOIN breaches "\n  " text)
    message(FATAL_ERROR "only src/audio/ may include the audio library's headers:\n  ${text}")
endif()
