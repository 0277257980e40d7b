#pragma once

// The options a reverse-connect request may set. The command line of such a
// request comes from the cluster, so it may only describe the job to
// launch: the program and its arguments, the process and thread counts, the
// MPI choice and its arguments, the queue, the working directory and the
// program's input. Any other option (configuration files, scripts, logs,
// remote hosts ...) is left out and named to the user.

#include <QStringList>

class BaseArgParser;

namespace ReverseConnectOptions {

// Canonical names of the options a request may set.
const QStringList &allowedOptions();

// The command line (program path first) without the options that are not
// allowed and their values; the trailing program and its arguments stay as
// they are. `ignored` receives the words left out, as given. The parser
// tells the options' value kinds; a word it does not know counts as a flag.
QStringList filter(const QStringList &commandLine, const BaseArgParser &parser, QStringList *ignored);

// What the user is told about the words left out.
QString ignoredText(const QStringList &ignored);

} // namespace ReverseConnectOptions
