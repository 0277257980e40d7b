#pragma once

// Registers the launch side's service classes with the portal's service
// registry ("launch::internal::LaunchContextImpl"). Safe to call more than
// once.
void registerLaunchServices();
