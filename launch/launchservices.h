#pragma once

// Registers the launch side's service classes with the portal's service
// registry ("launch::internal::LaunchContextImpl",
// "launch::internal::LSystem2Impl", "launch::internal::RemoteProcessListImpl").
// Safe to call more than once.
void registerLaunchServices();

// Registers "launch::internal::SessionLaunchImpl", which describes MPI
// implementations by name from the launch side's registry (an unknown name
// gives "generic", as a launch would). Kept apart from the services above
// so that a test that registers only those, and describes its MPI
// implementations itself, is not answered "generic" for every name; the
// program registers both.
void registerSessionLaunchService();
