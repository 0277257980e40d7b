#pragma once

// Registers the portal's own service classes with the service registry:
// the far host's utilities and debugger list, build and repeated commands,
// the find tool, directory listings, process information, file-system
// watchers and the test service. Safe to call more than once.
void registerPortalServices();
