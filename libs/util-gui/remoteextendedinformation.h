#pragma once

// The details of one entry of the file dialogs' model: the type text and
// icon the icon provider gives for it and the entry as the file layer sees
// it (for a remote path, as the remote file engine answers). Everything
// else is read from the file information.

#include <QDateTime>
#include <QFileDevice>
#include <QFileInfo>
#include <QIcon>
#include <QString>

#include "libs/util-gui/kyrutilgui_global.h"

class KYR_UTIL_GUI_EXPORT RemoteExtendedInformation
{
public:
    enum EntryKind { Directory, RegularFile, SystemEntry };

    RemoteExtendedInformation() = default;
    explicit RemoteExtendedInformation(const QFileInfo &info) : entryInfo(info) {}

    QString typeText;
    QIcon icon;
    QFileInfo entryInfo;

    EntryKind kind() const
    {
        if (entryInfo.isDir())
            return Directory;
        if (entryInfo.isFile())
            return RegularFile;
        return SystemEntry;
    }

    // 0 for a directory, the file size for a regular file, -1 for anything
    // else and for an entry that is gone (unless it is a link).
    qint64 size() const
    {
        if (!entryInfo.exists() && !entryInfo.isSymLink())
            return -1;
        switch (kind()) {
        case Directory:
            return 0;
        case RegularFile:
            return entryInfo.size();
        case SystemEntry:
            break;
        }
        return -1;
    }

    bool isSymLink() const { return entryInfo.isSymLink(); }
    bool isHidden() const { return entryInfo.isHidden(); }
    QFileDevice::Permissions permissions() const { return entryInfo.permissions(); }
    QDateTime lastModified() const { return entryInfo.lastModified(); }

    // The same entry (path) with the same type text and permissions; size,
    // time and icon are not compared.
    bool operator==(const RemoteExtendedInformation &other) const
    {
        return entryInfo == other.entryInfo && typeText == other.typeText
            && permissions() == other.permissions();
    }
    bool operator!=(const RemoteExtendedInformation &other) const { return !(*this == other); }
};
