# Stages the Torsamp availability check into the installation tree,
# executable.
configure_file(${CMAKE_CURRENT_LIST_DIR}/check-torsamp ${CORVETH_STAGE_DIR}/libexec/check-torsamp
  COPYONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The events every Linux kernel provides, for the perf metrics dialog of a
# target host whose processor the catalogue does not list.
configure_file(${CMAKE_CURRENT_LIST_DIR}/../cpumetrics/pmu-events/probe/kernel_provided_events.json
  ${CORVETH_STAGE_DIR}/orq/metrics/pmu-events/probe/kernel_provided_events.json COPYONLY)
