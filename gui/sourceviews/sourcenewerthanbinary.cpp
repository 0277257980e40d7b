/*
 * Compares modification times, read through the active portal, of a source file and the programs
 * listed as containing it. The caller owns the table that links them and passes it to both
 * functions.
 */
#include "gui/sourceviews/sourcenewerthanbinary.h"

#include "libs/util/pathstring.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "protocol/replies/filesresponse.h"

void setBinaryFileTable(QMap<QString, QStringList> &table, const FilesResponse *files)
{
    if (files)
        table = files->files();
}

bool isSourceNewerThanBinary(const QMap<QString, QStringList> &binarySources, const QString &sourcePath,
                             QString &binary)
{
    Portal *portal = Portal::activePortal();
    if (!portal)
        return false;
    const RemoteFileInfo source = portal->getFileInfo(sourcePath);
    if (!source.exists || !source.lastModified.isValid())
        return false;
    for (auto it = binarySources.cbegin(); it != binarySources.cend(); ++it) {
        // Tested before the portal is asked, so that only programs listing this source cost a file
        // lookup.
        if (!it.value().contains(sourcePath))
            continue;
        const RemoteFileInfo program = portal->getFileInfo(it.key());
        // Equal times do not count as newer. A program that is missing or has no valid time is
        // passed over, and the search goes on with the next.
        if (program.exists && program.lastModified.isValid() && program.lastModified < source.lastModified) {
            binary = PathString::fileNameOf(it.key());
            return true;
        }
    }
    return false;
}
