# Stages the static checker of the C family into the installation tree:
# libexec/cppcheck runs the system's cppcheck, when there is one.
find_program(CORVETH_CPPCHECK cppcheck)
if(CORVETH_CPPCHECK)
  configure_file(${PROJECT_SOURCE_DIR}/scripts/cppcheck.in ${CORVETH_STAGE_DIR}/libexec/cppcheck @ONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()
