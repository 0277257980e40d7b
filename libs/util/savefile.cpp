#include "libs/util/savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A device that failed to open, with the reason as its error text.
class RefusedFile : public QFile
{
public:
    RefusedFile(const QString &path, const QString &reason) : QFile(path) { setErrorString(reason); }
};

} // namespace

QString reasonFileMayNotBeReplaced(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QString();
    // The effective ids decide, as they would for an open.
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
        return QString();
    // A file that went away meanwhile is no longer in the way.
    if (errno == ENOENT)
        return QString();
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString reasonFolderTakesNoFile(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    int error = 0;
    if (!folder.exists())
        error = ENOENT;
    else if (!folder.isDir())
        error = ENOTDIR;
    else if (file.isDir())
        error = EISDIR;
    else if (::access(QFile::encodeName(folder.absoluteFilePath()).constData(), W_OK | X_OK) != 0)
        error = errno;
    return error == 0 ? QString() : qt_error_string(error);
}

QString reasonFileCannotBeSaved(const QString &path)
{
    const QFileInfo file(path);
    // A device or a pipe is written in place, whatever its folder takes.
    if (file.exists() && !file.isFile() && !file.isDir())
        return QString();
    const QString folder = reasonFolderTakesNoFile(path);
    return folder.isEmpty() ? reasonFileMayNotBeReplaced(path) : folder;
}

bool makeFolderForSaving(const QString &path, QString *reason)
{
    // The missing levels, outermost first; the first entry that exists ends
    // the walk (a file there makes the next level fail as "Not a directory").
    QStringList missing;
    for (QString folder = QDir::cleanPath(QDir(path).absolutePath()); !QFileInfo::exists(folder);) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    if (missing.isEmpty() && !QFileInfo(path).isDir())
        missing.append(QDir::cleanPath(QDir(path).absolutePath()));
    for (const QString &folder : qAsConst(missing)) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
            continue;
        const int error = errno;
        // Someone else may have made it meanwhile.
        if (error == EEXIST && QFileInfo(folder).isDir())
            continue;
        if (reason)
            *reason = QStringLiteral("Unable to create the folder %1: %2").arg(folder, qt_error_string(error));
        return false;
    }
    return true;
}

std::unique_ptr<QFileDevice> openFileForSaving(const QString &path)
{
    const QFileInfo info(path);
    const QString refusal = reasonFileMayNotBeReplaced(path);
    if (!refusal.isEmpty())
        return std::make_unique<RefusedFile>(path, refusal);
    std::unique_ptr<QFileDevice> file;
    if (!info.exists() || info.isFile())
        file = std::make_unique<QSaveFile>(path);
    else
        file = std::make_unique<QFile>(path);
    file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return file;
}

bool finishSavedFile(QFileDevice *file, const QByteArray &bytes, QString *reason)
{
    const auto fail = [file, reason](const QString &text) {
        if (reason)
            *reason = text;
        discardSavedFile(file);
        return false;
    };
    if (!file->isOpen())
        return fail(file->errorString());
    // A short write (the disk filling up) is followed by another, which
    // fails with the reason.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 n = file->write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return fail(file->errorString());
        written += n;
    }
    // The reason is taken before the device is closed: closing clears the
    // error of an earlier write.
    if (!file->flush() || file->error() != QFileDevice::NoError)
        return fail(file->errorString());
    if (auto *saveFile = qobject_cast<QSaveFile *>(file)) {
        if (!saveFile->commit())
            return fail(saveFile->errorString());
        return true;
    }
    file->close();
    if (file->error() != QFileDevice::NoError)
        return fail(file->errorString());
    return true;
}

void discardSavedFile(QFileDevice *file)
{
    if (auto *saveFile = qobject_cast<QSaveFile *>(file)) {
        if (saveFile->isOpen()) {
            saveFile->cancelWriting();
            saveFile->commit();
        }
        return;
    }
    if (file->isOpen())
        file->close();
}
