# Stages the remote-exec script into the installation tree, executable.
configure_file(${PROJECT_SOURCE_DIR}/scripts/remote-exec ${CORVETH_STAGE_DIR}/libexec/remote-exec
  COPYONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
