#pragma once

// The naming rule of the automatic session files: one file per program in
// the "autosave" directory of the configuration directory on the side where
// the program runs, named after the program's file name and a hash of its
// whole path, so that two programs of one name in different directories get
// different files while one program run from different batch spool
// directories keeps its file.

#include <QString>
#include <QStringList>

class Portal;

namespace AutoSession {

// The executable path with the job number of the batch system's spool
// directories taken out: ".../spool/alps/1234/prog" reads ".../spool/alps/prog"
// (the same for "/alps/spool/").
QString stableExecutablePath(const QString &executable);

// The 32-bit string hash of the text (h := 31 h + c over its UTF-16 code
// units) written in base 36 with lower-case letters.
QString pathHash(const QString &text);

// "<file name>-<hash of the stable path>" inside the directory.
QString fileNameIn(const QString &directory, const QString &executable);

// The tools' answer to whether automatic session files are written: not
// when the switch DISABLE_AUTO_SESSIONS is on, else only in an interactive
// run.
bool enabledForTool(bool interactive);

// The automatic session file of a job with these executables (the first one
// names it), inside "autosave" of the portal's configuration directory (the
// local ~/.morvane when the far side does not tell), which is made when it
// is missing. A null text without executables or without a portal.
QString fileFor(const QStringList &executables, Portal *portal);

} // namespace AutoSession
