#pragma once

// Registers the launch side's service classes with the portal's service
// registry ("launch::internal::LaunchContextImpl",
// "launch::internal::LSystem2Impl", "launch::internal::RemoteProcessListImpl").
// Safe to call more than once.
void registerLaunchServices();

// Registers "launch::internal::SessionLaunchImpl". Kept apart: while this
// build has no MPI implementations of its own, every name it is asked about
// resolves to the generic implementation, whose description would replace
// the front end's own answer for an unknown implementation.
void registerSessionLaunchService();
