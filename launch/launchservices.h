#pragma once

// Registers the launch side's service classes with the portal's service
// registry ("launch::internal::LaunchContextImpl",
// "launch::internal::LSystem2Impl", "launch::internal::SessionLaunchImpl",
// "launch::internal::RemoteProcessListImpl"). Safe to call more than
// once.
void registerLaunchServices();
