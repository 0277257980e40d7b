# Every precompiled header of a clang build is made without the headers'
# time stamps (-Xclang -fno-pch-timestamp). With them, a package upgrade
# that installs headers with their packaged times leaves a .pch that clang
# refuses and ninja, which sees nothing newer, never rebuilds.
#   cmake -DSOURCE_DIR=<checkout> -DWORK_DIR=<scratch folder> -P clangpch.cmake

find_program(CLANGXX clang++)
find_program(CLANG clang)
find_program(NINJA ninja)
if(NOT CLANGXX OR NOT CLANG OR NOT NINJA)
  set(missing "clang, clang++ and ninja are needed (Debian clang, ninja-build)")
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${missing}")
  endif()
  message("SKIP: ${missing}")
  return()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env CC=${CLANG} CXX=${CLANGXX}
          ${CMAKE_COMMAND} -S "${SOURCE_DIR}" -B "${WORK_DIR}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
          -DCORVETH_BUILD_BENCHMARKS=OFF
  RESULT_VARIABLE configured OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "The clang build could not be configured:\n${output}")
endif()
execute_process(COMMAND ${NINJA} -C "${WORK_DIR}" -t commands
  RESULT_VARIABLE listed OUTPUT_VARIABLE commands ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "ninja could not list the build's commands:\n${errors}")
endif()

string(REPLACE "\n" ";" commands "${commands}")
set(made 0)
foreach(command IN LISTS commands)
  if(command MATCHES "-emit-pch")
    math(EXPR made "${made} + 1")
    if(NOT command MATCHES "-Xclang -fno-pch-timestamp")
      message(FATAL_ERROR "A precompiled header is made with the headers' time stamps:\n${command}")
    endif()
  endif()
endforeach()
if(made EQUAL 0)
  message(FATAL_ERROR "The clang build makes no precompiled header: the check found nothing to check")
endif()
message("${made} precompiled headers, all made without time stamps")
