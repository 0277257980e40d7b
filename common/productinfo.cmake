# Facts of the build for productinfo.cpp. They are fixed when the build is
# configured and written into a generated header that only productinfo.cpp
# includes (it falls back to neutral values without it).

set(CORVETH_MAKER_DOMAIN "tavik.example" CACHE STRING "Maker's web domain (organisation domain of the settings)")
set(CORVETH_SUPPORT_CONTACT "support@tavik.example" CACHE STRING "Support contact address shown in messages")
set(CORVETH_REVIEW_ID "" CACHE STRING "Review identifier of the built change: I and 40 hexadecimal digits")
set(CORVETH_PATCH_NUMBER "" CACHE STRING "Patch number of the built change")

set(CORVETH_BUILD_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}")
set(CORVETH_BUILD_SOURCE_DIRECTORY "${PROJECT_SOURCE_DIR}")
cmake_host_system_information(RESULT CORVETH_BUILD_HOST QUERY HOSTNAME)

# The kernel release as major.minor.
string(REGEX MATCH "^[0-9]+\\.[0-9]+" CORVETH_BUILD_OS_VERSION "${CMAKE_SYSTEM_VERSION}")

# The distribution the build ran on, from os-release(5): its name and version.
set(CORVETH_BUILD_DISTRIBUTION_NAME "")
set(CORVETH_BUILD_DISTRIBUTION_VERSION "")
foreach(os_release /etc/os-release /usr/lib/os-release)
  if(EXISTS ${os_release})
    file(STRINGS ${os_release} os_release_lines REGEX "^(NAME|VERSION_ID)=")
    foreach(line IN LISTS os_release_lines)
      string(REGEX REPLACE "^([A-Z_]+)=\"?([^\"]*)\"?$" "\\1;\\2" pair "${line}")
      list(GET pair 0 key)
      list(LENGTH pair pair_length)
      set(value "")
      if(pair_length GREATER 1)
        list(GET pair 1 value)
      endif()
      string(REGEX REPLACE "[^-A-Za-z0-9 ./_+()]" "" value "${value}")
      if(key STREQUAL "NAME")
        set(CORVETH_BUILD_DISTRIBUTION_NAME "${value}")
      elseif(key STREQUAL "VERSION_ID")
        set(CORVETH_BUILD_DISTRIBUTION_VERSION "${value}")
      endif()
    endforeach()
    break()
  endif()
endforeach()

set(CORVETH_BUILD_COMMIT_ID "")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse HEAD
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE commit RESULT_VARIABLE commit_rc
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commit_rc EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
    set(CORVETH_BUILD_COMMIT_ID "${commit}")
  endif()
endif()

if(CORVETH_REVIEW_ID OR CORVETH_PATCH_NUMBER)
  set(CORVETH_BUILD_REVISION "${CORVETH_REVIEW_ID}.${CORVETH_PATCH_NUMBER}")
else()
  set(CORVETH_BUILD_REVISION "")
endif()

set(corveth_productinfo_dir ${CMAKE_BINARY_DIR}/generated/productinfo)
configure_file(${CMAKE_CURRENT_LIST_DIR}/productinfo_build.h.in
  ${corveth_productinfo_dir}/productinfo_build.h @ONLY)
target_include_directories(corveth-common PRIVATE ${corveth_productinfo_dir})

# The build date and time, in the compiler's form "Mmm dd yyyy hh:mm:ss"
# (the day padded with a blank), local time, taken once when the build is
# configured (SOURCE_DATE_EPOCH, when set, fixes it). It lives in a
# generated source of its own that nothing else includes: a new date
# recompiles that one file.
string(TIMESTAMP corveth_build_month "%b")
string(TIMESTAMP corveth_build_day "%d")
string(TIMESTAMP corveth_build_year_and_time "%Y %H:%M:%S")
string(REGEX REPLACE "^0" " " corveth_build_day "${corveth_build_day}")
set(CORVETH_BUILD_TIMESTAMP "${corveth_build_month} ${corveth_build_day} ${corveth_build_year_and_time}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/buildtimestamp.cpp.in
  ${corveth_productinfo_dir}/buildtimestamp.cpp @ONLY)
target_sources(corveth-common PRIVATE ${corveth_productinfo_dir}/buildtimestamp.cpp)
set_source_files_properties(${corveth_productinfo_dir}/buildtimestamp.cpp PROPERTIES
  SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON SKIP_AUTOGEN ON)
