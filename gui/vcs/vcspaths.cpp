/*
 * Splits a path into the directory a program runs in and the name it is given, and joins the names
 * a program reports back to the root.
 */
#include "gui/vcs/vcspaths.h"

#include "gui/vcs/vcsprogram.h"
#include "libs/util/pathstring.h"

#include <QFileInfo>

namespace version_control {

PathTarget pathTarget(const QString &path)
{
    PathTarget target;
    const QString canonical = canonicalPath(path);
    // Empty for a relative or missing path, so exists() is false on the returned target.
    if (canonical.isEmpty())
        return target;
    if (QFileInfo(canonical).isDir()) {
        target.directory = canonical;
        target.name = QStringLiteral(".");
        target.isDirectory = true;
    } else {
        // "/repo/src/a.cpp" gives "/repo/src" and "a.cpp"; a link has already been replaced by its
        // target.
        const PathString file(canonical);
        target.directory = file.path();
        target.name = file.fileName();
    }
    return target;
}

QStringList joinedToRoot(const QString &root, const QStringList &names, bool onlyExistingFiles)
{
    QStringList result;
    const PathString base(root);
    for (const QString &name : names) {
        const QString joined = base.filePath(name);
        if (onlyExistingFiles && !QFileInfo::exists(joined))
            continue;
        result << joined;
    }
    return result;
}

} // namespace version_control
