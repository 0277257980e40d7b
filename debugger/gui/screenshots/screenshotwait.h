#pragma once

// Waiting inside a documentation scene for something the event loop
// brings. Inside the screenshot script's coroutine the scene yields and is
// resumed by a queued call; called outside any coroutine (a test calling a
// scene directly) it runs a local event loop instead. Every wait has a
// time-out.

class AttachDialog;
class ProjectFilesIndex;
class QString;

namespace ScreenshotWait {

enum Result { Arrived, TimedOut, NotStarted };

// Starts the dialog's host scan and waits until it completes. NotStarted
// when no scan began (the hosts file was refused) or it was cancelled.
Result forAttachScan(AttachDialog *dialog, int timeoutMs);

// The attach scenes' dialog: its scan started from the first page and
// waited for (30 s at most; a scan that did not complete is logged by the
// image's file name), then the processes page shown.
void scanAndShowProcesses(AttachDialog *dialog, const QString &fileName);

// Starts a rebuild of the index of the source files and waits until it is
// idle again.
Result forIndexRebuild(ProjectFilesIndex *index, int timeoutMs);

} // namespace ScreenshotWait
