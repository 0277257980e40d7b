#pragma once

// The node listing without a cluster: the installation's real remote-exec
// script runs a stand-in for the SSH client, first on PATH, which plays the
// nodes from files in a state folder. For each host it records the words it
// was given (words/<host>), the words the far shell would see (far/<host>)
// and its pid (pids/<host>); it behaves as behave/<host> says ("hang",
// "fail", "missing": the far shell finds no such program and exits with
// 127, "wait": hold on until 64 listings run at once) and answers with
// answers/<host>, else answers/default (a recorded backend listing).
//
// Use pseudo-host addresses (127.42.42.x) as nodes: never this machine and
// never looked up.

#include <QByteArray>
#include <QString>

namespace TestSupport {

// The stand-in's text for the state folder `state`.
QByteArray sshStandInScript(const QString &state);

// Writes the stand-in as `bin`/ssh (executable by its owner only), creates
// the state's sub-folders and puts `bin` first on PATH. False on failure.
bool installSshStandIn(const QString &bin, const QString &state);

// Copies the staged installation's remote-exec script into `directory`
// (readable and executable by its owner). False when it is not staged.
bool copyStagedRemoteExec(const QString &directory);

} // namespace TestSupport
