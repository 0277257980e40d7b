#pragma once

// The in-process portal, answering for the files a test names that the user
// may not write them, as the system answers a user without write permission
// on them. A test meets a read-only file so whoever runs it: the super-user,
// as CI runs, may write any file whatever its permissions say. Everything
// else is the local portal's own answer.
//
// Installed before anything asks for the local portal:
//
//     m_portal = std::make_unique<ReadOnlyFilesPortal>();
//     QVERIFY(Portal::setLocalPortal(m_portal.get()));

#include "portal/localportal.h"
#include "portal/remotefileinfo.h"

#include <QFileInfo>
#include <QSet>
#include <QString>

class ReadOnlyFilesPortal : public LocalPortal
{
public:
    void addReadOnlyFile(const QString &path) { m_readOnly.insert(key(path)); }
    void clearReadOnlyFiles() { m_readOnly.clear(); }

    RemoteFileInfo getFileInfo(const QString &filename) override
    {
        RemoteFileInfo info = LocalPortal::getFileInfo(filename);
        if (!m_readOnly.isEmpty() && m_readOnly.contains(key(filename)))
            info.isWritable = false;
        return info;
    }

private:
    // One name for the file whichever way a caller spells its path.
    static QString key(const QString &path)
    {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
    }

    QSet<QString> m_readOnly;
};
