#pragma once

// Registers what the GUI shell's library provides to the layers below it:
// the version-control services ("version_control::GitImpl",
// "version_control::MercurialImpl", "version_control::SubversionImpl") with
// the portal's service registry, and the views' session state as the owner
// of the thread filter that the configuration reads and writes, and the
// builder of the system model's "add watch" command. Safe to call more
// than once.
void registerGuiServices();
