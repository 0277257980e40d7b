#pragma once

// Registers what the remote connection layer provides to the layers below
// it: the SSH process in which the portal's processes run their programs
// (HostProcess's factory). Safe to call more than once.
void registerRemoteServices();
