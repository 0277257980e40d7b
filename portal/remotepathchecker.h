#pragma once

// Whether a program name was found on a portal side's PATH, and where.

#include <QString>
#include <QVariantMap>

class PathChecker;

class RemotePathChecker
{
public:
    RemotePathChecker() = default;
    // From a lookup on this side: found when the resolved path is not null.
    explicit RemotePathChecker(const PathChecker &checker);
    // From a far side's answer: keys "path", "search path" and "success";
    // a missing key gives an empty text or false.
    explicit RemotePathChecker(const QVariantMap &map);
    virtual ~RemotePathChecker();

    QString path() const { return m_path; }
    QString searchPath() const { return m_searchPath; }
    bool success() const { return m_success; }

private:
    QString m_path;
    QString m_searchPath;
    bool m_success = false;
};
