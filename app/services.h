#pragma once

// Registers every library's services, once, before the first portal is made:
// the portal's own service classes, the SSH process of the remote connection
// layer, the launch side's services (the session-launch service among
// them), the background tasks' services, the GUI shell's version-control
// services and session state, the reader of the default metric
// definitions, and what the lower layers ask of the layers above them: the
// session's words for groups, processes and threads, the no-browser box of
// the links and the application style.
void registerProgramServices();
