#include "protocol/backendtarball.h"

#include "common/envswitches.h"
#include "libs/util/pathstring.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSet>

#include <memory>

namespace {

QString joinPath(const QString &directory, const QString &name)
{
    return PathString(directory).filePath(name);
}

QString userAddOnDirectory()
{
    return QDir(QDir::homePath()).filePath(QStringLiteral(".morvane/gdb"));
}

// The archive is current when every file it would hold was last changed
// strictly before it. A file that does not exist has nothing newer to add.
bool isCurrentTarball(const QString &tarballPath, const Tar::TarEntryList &entries)
{
    const QFileInfo archive(tarballPath);
    if (!archive.exists() || archive.size() == 0)
        return false;
    const QDateTime written = archive.lastModified();
    if (written.date() != QDate::currentDate())
        return false;
    for (const Tar::TarEntry &entry : entries) {
        const QFileInfo source(entry.source);
        if (source.exists() && !(source.lastModified() < written))
            return false;
    }
    return true;
}

} // namespace

bool isSystemLibraryPath(const QString &path, const QString &installDirectory)
{
    if (path.startsWith(installDirectory))
        return false;
    static const char *const systemPrefixes[] = {"/lib/",     "/lib64/",     "/lib32/",
                                                 "/opt/",     "/usr/lib/",   "/usr/lib64/",
                                                 "/usr/lib32/"};
    for (const char *prefix : systemPrefixes) {
        if (path.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QStringList backendRuntimeLibraries(const QString &libDirectory)
{
    QStringList libraries;
    for (const char *name : {"libkyr-util.so", "libQt5Xml.so.5", "libQt5Network.so.5", "libQt5Core.so.5"})
        libraries.append(joinPath(libDirectory, QLatin1String(name)));
    return libraries;
}

Tar::TarEntryList collectBackendFiles(bool includeSystemLibraries, Tar *archiver,
                                      const QStringList &extraFiles,
                                      const QString &installDirectory,
                                      const QString &archivePrefix, int missingFilePolicy)
{
    std::unique_ptr<Tar> ownArchiver;
    if (!archiver) {
        ownArchiver.reset(new Tar);
        archiver = ownArchiver.get();
    }

    const QString canonicalRoot = QFileInfo(installDirectory).canonicalFilePath();
    const QString root = canonicalRoot.isEmpty() ? installDirectory : canonicalRoot;
    const QString libexec = QStringLiteral("%1/libexec").arg(root);
    const QString bin = QStringLiteral("%1/bin").arg(root);
    const QString lib = QStringLiteral("%1/lib").arg(root);
    const QString share = QStringLiteral("%1/share").arg(root);

    // 1-2: the required files.
    QStringList required = {
        joinPath(libexec, QStringLiteral("corveth-treeserver")),
        joinPath(libexec, QStringLiteral("gdb")),
        joinPath(libexec, QStringLiteral("corveth-backend")),
        joinPath(bin, QStringLiteral("corveth-client")),
        joinPath(libexec, QStringLiteral("findarch")),
    };
    required += extraFiles;
    required.append(joinPath(libexec, QStringLiteral("gdb")));

    if (missingFilePolicy != 0 && missingFilePolicy != 1)
        throw QObject::tr("Invalid value '%1' for missingFilePolicy").arg(missingFilePolicy);

    QStringList files;
    for (const QString &path : qAsConst(required)) {
        if (QFileInfo::exists(path))
            files.append(path);
        else if (missingFilePolicy == 1)
            throw QObject::tr("Required file '%1' does not exist").arg(path);
    }

    // 3: optional files.
    for (const QString &path : {joinPath(lib, QStringLiteral("environment")),
                                joinPath(libexec, QStringLiteral("udaserver"))}) {
        if (QFileInfo::exists(path))
            files.append(path);
    }

    // 4-5: the shared libraries the files need.
    QStringList libraries;
    QStringList missing;
    for (const QString &file : QStringList(files)) {
        const QStringList needed = archiver->ldd(file, &missing);
        for (const QString &library : needed) {
            const QFileInfo info(library);
            const QString canonicalDir = QFileInfo(info.path()).canonicalFilePath();
            const QString dir = canonicalDir.isEmpty() ? info.path() : canonicalDir;
            libraries.append(joinPath(dir, info.fileName()));
        }
        for (const QString &library : qAsConst(missing))
            qWarning("Missing shared library (bad rpath?): %s required by %s not found",
                     qPrintable(library), qPrintable(file));
    }
    for (const QString &library : backendRuntimeLibraries(lib)) {
        if (!libraries.contains(library))
            libraries.append(library);
    }

    // 6-7: system libraries on request; the others always.
    if (includeSystemLibraries) {
        files.append(QStringLiteral("/lib64/libthread_db.so.1"));
        files.append(QStringLiteral("/lib64/libnss_files.so.2"));
    }
    for (const QString &library : qAsConst(libraries)) {
        const QString cleaned = QDir::cleanPath(library);
        if (includeSystemLibraries || !isSystemLibraryPath(cleaned, installDirectory))
            files.append(cleaned);
    }

    // 8: metric definitions, without documentation, headers, examples and sources.
    for (const QString &path : archiver->findFiles(PathString(installDirectory).filePath(QStringLiteral("orq/metrics")))) {
        const QString relative = path.startsWith(installDirectory) ? path.mid(installDirectory.size()) : path;
        if (relative.contains(QLatin1String("/doc/")) || relative.contains(QLatin1String("/include/"))
            || relative.contains(QLatin1String("/examples/")) || relative.contains(QLatin1String("/src/")))
            continue;
        files.append(path);
    }

    // 9: missing libraries that the installation has after all.
    for (const QString &library : qAsConst(missing)) {
        const QString candidate = lib + QLatin1Char('/') + QFileInfo(library).fileName();
        if (QFileInfo(candidate).isFile())
            files.append(candidate);
    }

    // 10: the installation's lib directory.
    for (const QString &path : archiver->findFiles(lib)) {
        bool take = true;
        if (path.startsWith(lib)) {
            QString relative = path.mid(lib.size());
            if (relative.startsWith(QLatin1Char('/')))
                relative.remove(0, 1);
            const bool inSubdirectory = relative.contains(QLatin1Char('/'));
            if (!inSubdirectory || path.endsWith(QLatin1String(".pyc"))) {
                const bool library = path.contains(QLatin1String(".so")) || path.contains(QLatin1String(".a"));
                take = !library || path.contains(QLatin1String("uda-plugin"));
            }
        }
        if (!take)
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.append(path);
        else
            qWarning("File cannot be opened for reading: %s", qPrintable(path));
    }

    // 11: shared data, without compiled Python.
    for (const QString &path : archiver->findFiles(share)) {
        if (!path.endsWith(QLatin1String(".pyc")))
            files.append(path);
    }

    // 12: the user's debugger add-ons.
    const QString addOns = userAddOnDirectory();
    if (QFileInfo(addOns).isDir())
        files += archiver->findFiles(addOns);

    // 13: each path once, at its first place.
    {
        QSet<QString> seen;
        QStringList unique;
        for (const QString &path : qAsConst(files)) {
            if (!seen.contains(path)) {
                seen.insert(path);
                unique.append(path);
            }
        }
        files = unique;
    }

    // 14: files the user asked not to send.
    const QString dontSend = envString(envSwitchName("DONT_SEND"));
    if (!dontSend.isNull()) {
        for (const QString &part : dontSend.split(QLatin1Char(',')))
            files.removeAll(part);
    }

    // 15-16: names inside the archive.
    const QString rootSlash = root + QLatin1Char('/');
    const QString addOnsSlash = addOns + QLatin1Char('/');
    Tar::TarEntryList entries;
    for (const QString &path : qAsConst(files)) {
        QString name;
        if (path.startsWith(rootSlash)) {
            name = path.mid(rootSlash.size());
            const QFileInfo info(path);
            if (info.isSymLink()) {
                const QString target = info.symLinkTarget();
                if (!target.startsWith(rootSlash))
                    qWarning("Dangling symlink in backend tarball: %s => %s", qPrintable(path),
                             qPrintable(target));
            }
        } else if (path.startsWith(addOnsSlash)) {
            name = QStringLiteral("share") + QLatin1Char('/') + QStringLiteral("gdb") + QLatin1Char('/')
                   + path.mid(addOnsSlash.size());
        } else {
            name = QStringLiteral("lib/") + QFileInfo(path).fileName();
            if (!isSystemLibraryPath(path, installDirectory))
                qWarning("Unexpected backend dependancy: %s", qPrintable(path));
        }
        if (!archivePrefix.isNull())
            name = joinPath(archivePrefix, name);
        entries.append(Tar::TarEntry(path, name));
    }
    return entries;
}

bool createBackendTarball(const QString &tarballPath, bool includeSystemLibraries, Tar *archiver,
                          const QStringList &extraFiles, const QString &installDirectory,
                          bool withoutSelfExtractor, int missingFilePolicy)
{
    std::unique_ptr<Tar> ownArchiver;
    if (!archiver) {
        ownArchiver.reset(new Tar);
        archiver = ownArchiver.get();
    }

    const Tar::TarEntryList entries = collectBackendFiles(includeSystemLibraries, archiver, extraFiles,
                                                          installDirectory, QString(), missingFilePolicy);

    if (!envIsSet(envSwitchName("ALWAYS_CREATE_BACKEND_TARBALL"))
        && isCurrentTarball(tarballPath, entries))
        return true;

    const QString selfExtractor = withoutSelfExtractor
                                      ? QString()
                                      : installDirectory + QStringLiteral("/libexec/corveth-untar");
    if (!archiver->tar(tarballPath, entries, false, selfExtractor, nullptr)) {
        // Never leave a half-written or stale archive to be reused.
        QFile::remove(tarballPath);
        QString message = archiver->errorString();
        if (message.isEmpty())
            message = QObject::tr("The archiver could not write '%1'").arg(tarballPath);
        throw message;
    }
    return true;
}
