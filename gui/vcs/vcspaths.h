#pragma once

// Path steps shared by the version-control back ends.

#include <QString>
#include <QStringList>

namespace version_control {

// Where a program asked about `path` runs and what it is given: for an
// existing directory the directory itself and ".", for an existing file its
// directory and its name; both empty when the path does not exist.
struct PathTarget
{
    QString directory;
    QString name;
    bool isDirectory = false;

    bool exists() const { return !directory.isEmpty(); }
};
PathTarget pathTarget(const QString &path);

// Each repository-relative name joined to the root, keeping only those
// that exist when asked.
QStringList joinedToRoot(const QString &root, const QStringList &names, bool onlyExistingFiles);

} // namespace version_control
