#pragma once

#include <QString>
#include <QStringList>

namespace PeerScript {

// The steps a scripted peer plays: the lines of the file after "--script
// FILE" (blank lines and lines starting with '#' skipped), then the
// remaining arguments, one step each. False with `error` set when the
// script file cannot be read.
bool loadSteps(const QStringList &arguments, QStringList *steps, QString *error);

} // namespace PeerScript
