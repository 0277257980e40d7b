# Helpers shared by every folder of the project.

# corveth_use_pch(<target>): reuse the project's precompiled Qt header.
function(corveth_use_pch target)
  target_precompile_headers(${target} REUSE_FROM corveth-pch)
endfunction()

# corveth_glob_sources(<var> [<dir>]): every .cpp/.h of a folder (not its
# subfolders). New files are picked up at the next build.
function(corveth_glob_sources var)
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 1)
    set(dir ${ARGV1})
  endif()
  file(GLOB found CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h ${dir}/*.ui ${dir}/*.qrc)
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# corveth_internal_library(<name> LIBS <deps...>): a static library of one
# folder of the program, built from all sources in that folder.
function(corveth_internal_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  corveth_glob_sources(srcs)
  list(APPEND srcs ${ARG_SOURCES})
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR} ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  corveth_use_pch(${name})
endfunction()

# corveth_test(<name> SOURCES <files...> LIBS <deps...> LABELS <labels...>
#              [TIMEOUT <s>] [ENV <VAR=value...>])
# A Qt Test executable registered with CTest. Tests run with their own
# temporary HOME and offscreen widgets.
function(corveth_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE corveth-test-support Qt5::Test ${ARG_LIBS})
  corveth_use_pch(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;CORVETH_STAGE_DIR=${CORVETH_STAGE_DIR};CORVETH_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};CORVETH_SOURCE_DIR=${PROJECT_SOURCE_DIR};${ARG_ENV}")
endfunction()

# corveth_benchmark(<name> SOURCES <files...> LIBS <deps...>)
function(corveth_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE benchmark::benchmark ${ARG_LIBS})
  corveth_use_pch(${name})
endfunction()
