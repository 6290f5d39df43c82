# The build configured against a libcurl older than the transfers need
# (7.86, as a package file of its own, where pkg-config looks first) stops
# with a message that names the version needed; before, it went on and the
# build failed later, or the program was built without what a cancel needs.
#
# cmake -DSOURCE=<source tree> -DOUT=<folder> -DGENERATOR=<generator> -P LibcurlVersionCheck.cmake

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/pkgconfig")
execute_process(COMMAND pkg-config --variable=pcfiledir libcurl OUTPUT_VARIABLE system_dir
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
if(NOT found EQUAL 0)
  message(FATAL_ERROR "pkg-config finds no libcurl here")
endif()
file(READ "${system_dir}/libcurl.pc" pc)
string(REGEX REPLACE "\nVersion: [^\n]*" "\nVersion: 7.86.0" pc "${pc}")
file(WRITE "${OUT}/pkgconfig/libcurl.pc" "${pc}")

set(ENV{PKG_CONFIG_PATH} "${OUT}/pkgconfig")
execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${OUT}/build" -G "${GENERATOR}"
                        -DTAVRINO_TESTS_ONLY=ON -DTAVRINO_BENCH=OFF
                RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
file(REMOVE_RECURSE "${OUT}")
if(result EQUAL 0)
  message(FATAL_ERROR "configured against libcurl 7.86 without a word:\n${said}")
endif()
string(REGEX REPLACE "[ \n]+" " " said "${said}")
if(NOT said MATCHES "libcurl 7\\.86\\.0 is too old: the score upload needs libcurl 7\\.87 or later")
  message(FATAL_ERROR "configuring against libcurl 7.86 failed without saying why:\n${said}")
endif()
