# Helpers shared by every folder of the project.

# corveth_use_pch(<target>): reuse the project's precompiled Qt header.
function(corveth_use_pch target)
  target_precompile_headers(${target} REUSE_FROM corveth-pch)
endfunction()

# corveth_use_test_pch(<target>): the tests' precompiled header (Qt Test and
# the Qt modules every test executable links).
function(corveth_use_test_pch target)
  target_precompile_headers(${target} REUSE_FROM corveth-test-support)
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

# corveth_internal_library(<name> [SUBDIRS <dirs...>] LIBS <deps...>): a
# static library of one folder of the program, built from all sources in
# that folder (and in the listed subfolders). Includes name their folder from
# the top of the tree ("protocol/stream/xmlstream.h"), so the only include
# folder is the top.
function(corveth_internal_library name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;SUBDIRS" ${ARGN})
  corveth_glob_sources(srcs)
  foreach(dir ${ARG_SUBDIRS})
    corveth_glob_sources(sub ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    list(APPEND srcs ${sub})
  endforeach()
  list(APPEND srcs ${ARG_SOURCES})
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  corveth_use_pch(${name})
endfunction()

# Checked builds run several times slower; their tests get longer limits.
set(CORVETH_TEST_TIMEOUT_SCALE 1 CACHE STRING "Factor applied to every test's time limit")

# corveth_test(<name> SOURCES <files...> [LIBS <deps...>] LABELS <labels...>
#              [TIMEOUT <s>] [COST <s>] [ENV <VAR=value...>]
#              [DEPENDS <targets...>] [INCLUDES <dirs...>]
#              [DEFINES <definitions...>])
# One Qt Test class, in <name>.cpp, registered with CTest as <name>. The
# classes of one test folder are built into one executable, tests-<folder>,
# which runs the class its first argument names (tests/support/testmain.h).
# LIBS, DEPENDS, INCLUDES and DEFINES apply to that executable. Tests run
# with offscreen widgets and find the staged installation, the build and the
# sources through the environment. The time-out (15 minutes unless given)
# only ends a test that hangs: the suite must pass on a loaded machine, where
# a test may take many times as long as on an idle one.
function(corveth_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;COST" "SOURCES;LIBS;LABELS;ENV;DEPENDS;INCLUDES;DEFINES" ${ARGN})
  if(NOT "${name}.cpp" IN_LIST ARG_SOURCES)
    message(FATAL_ERROR "corveth_test(${name}): the test class lives in ${name}.cpp, which SOURCES must list")
  endif()
  get_filename_component(area ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(exe tests-${area})
  if(NOT TARGET ${exe})
    add_executable(${exe})
    target_link_libraries(${exe} PRIVATE corveth-test-support)
    corveth_use_test_pch(${exe})
    # A folder's test classes are compiled together, one translation unit
    # for the whole folder.
    set_target_properties(${exe} PROPERTIES UNITY_BUILD_BATCH_SIZE 0)
    # The generated file of moc output from headers is often empty in a test
    # folder; loading the large precompiled header for it would cost more
    # than it saves.
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${exe}_autogen/mocs_compilation.cpp
      TARGET_DIRECTORY ${exe} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  target_sources(${exe} PRIVATE ${ARG_SOURCES})
  # A test helper header with its own QObjects fills that file with moc
  # output, which then parses most of Qt: there the header pays off.
  foreach(source ${ARG_SOURCES})
    get_filename_component(source_path ${source} ABSOLUTE)
    if(source_path MATCHES "\\.h$" AND EXISTS ${source_path})
      file(STRINGS ${source_path} qobject_lines REGEX "Q_OBJECT|Q_GADGET")
      if(qobject_lines)
        set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${exe}_autogen/mocs_compilation.cpp
          TARGET_DIRECTORY ${exe} PROPERTIES SKIP_PRECOMPILE_HEADERS OFF)
      endif()
    endif()
  endforeach()
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
  if(ARG_DEPENDS)
    add_dependencies(${exe} ${ARG_DEPENDS})
  endif()
  if(ARG_INCLUDES)
    target_include_directories(${exe} PRIVATE ${ARG_INCLUDES})
  endif()
  if(ARG_DEFINES)
    target_compile_definitions(${exe} PRIVATE ${ARG_DEFINES})
  endif()
  add_test(NAME ${name} COMMAND ${exe} ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 900)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${CORVETH_TEST_TIMEOUT_SCALE}")
  # Qt Test ends a test function after five minutes of its own; on a loaded
  # machine a long function may need more, so only the test's own time-out
  # ends it.
  math(EXPR function_timeout_ms "${ARG_TIMEOUT} * 1000")
  # A test known to run long (COST: its seconds on an idle two-core
  # machine) starts first, so that it does not end a parallel run alone.
  if(ARG_COST)
    set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
  endif()
  set_tests_properties(${name} PROPERTIES
    LABELS "${ARG_LABELS}"
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTEST_FUNCTION_TIMEOUT=${function_timeout_ms};CORVETH_STAGE_DIR=${CORVETH_STAGE_DIR};CORVETH_TEST_BINARY_DIR=${CMAKE_BINARY_DIR};CORVETH_SOURCE_DIR=${PROJECT_SOURCE_DIR};CORVETH_TEST_TIMEOUT_SCALE=${CORVETH_TEST_TIMEOUT_SCALE};${ARG_ENV}")
endfunction()

# corveth_benchmark(<name> SOURCES <files...> LIBS <deps...>)
function(corveth_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  # Benchmarks are built by the "benchmarks" target (scripts/dev bench, CI),
  # not by every build: the test build does not need them.
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  add_dependencies(benchmarks ${name})
  # corveth-platform: benchsupport.h sizes the thread pool as the program does.
  target_link_libraries(${name} PRIVATE benchmark::benchmark corveth-platform ${ARG_LIBS})
  corveth_use_pch(${name})
  # A benchmark without a class of its own for moc needs no code generator
  # step: a scan and an empty compile saved for each of them.
  set(needs_moc FALSE)
  foreach(src ${ARG_SOURCES})
    file(STRINGS ${src} moc_lines REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(moc_lines)
      set(needs_moc TRUE)
    endif()
  endforeach()
  if(NOT needs_moc)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endif()
endfunction()

# corveth_use_moc_wrapper(): every target of the tree that runs moc runs it
# through cmake/moc.sh.in, which leaves out the include paths where they
# change nothing in moc's output. AUTOMOC finds moc through Qt's imported
# moc target when the build system is generated, so pointing that target at
# the wrapper covers every target at once. Called once.
function(corveth_use_moc_wrapper)
  get_target_property(QT_MOC Qt5::moc IMPORTED_LOCATION)
  set(wrapper ${CMAKE_BINARY_DIR}/cmake/moc.sh)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/moc.sh.in ${wrapper} @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set_target_properties(Qt5::moc PROPERTIES IMPORTED_LOCATION ${wrapper})
endfunction()
