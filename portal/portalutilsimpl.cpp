#include "portal/portalutilsimpl.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>
#include <QTextCodec>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <limits>
#include <unistd.h>

#include "common/envswitches.h"
#include "common/hostnames.h"
#include "common/productinfo.h"
#include "common/productpaths.h"
#include "common/productversion.h"
#include "common/syscalls.h"
#include "common/textexpansion.h"
#include "common/texthelpers.h"
#include "libs/util/kyrgzip.h"
#include "libs/util/savefile.h"

namespace portal {
namespace internal {

namespace {

FileSystemError error(FileSystemError::Code code, const QString &message = QString())
{
    return FileSystemError(code, message);
}

bool pathExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

QString parentDirectory(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).absolutePath();
}

bool verboseBuildInfo()
{
    return envIsEnabled(envSwitchName("VERBOSE_BUILD_INFO"));
}

// The directory made to exist below base (which must exist), each missing
// level made with `mode` (less the umask), or empty.
QString ensureSubdirectory(const QString &base, const QString &subdir, mode_t mode)
{
    if (base.isEmpty() || !QFileInfo(base).isDir())
        return QString();
    QString path = QDir(base).absolutePath();
    for (const QString &level : QDir::cleanPath(subdir).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = QDir(path).filePath(level);
        if (!QFileInfo(path).isDir() && ::mkdir(QFile::encodeName(path).constData(), mode) != 0 &&
            !QFileInfo(path).isDir())
            return QString();
    }
    return QDir(base).filePath(subdir);
}

} // namespace

PortalUtilsImpl::PortalUtilsImpl() : ObjectLooker(nullptr)
{
    registerPmuProbeResultType();
}

PortalUtilsImpl::~PortalUtilsImpl() = default;

void PortalUtilsImpl::printToStdErr(const QString &str)
{
    writeToStandardError(str);
}

void PortalUtilsImpl::printToStdOut(const QString &str)
{
    writeToStandardOutput(str);
}

bool PortalUtilsImpl::isScript(const QString &fname)
{
    return isScriptFile(fname);
}

QString PortalUtilsImpl::getCommandOutput(const QString &cmd, const QStringList &args, int waitForFinishedMs,
                                          bool kill)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(cmd, args, QIODevice::ReadOnly);
    if (!process.waitForStarted(30000))
        return QString();
    // The wait reads the output as it comes, so a chatty command never
    // blocks on a full pipe.
    if (!process.waitForFinished(waitForFinishedMs) && kill && process.state() != QProcess::NotRunning)
        process.kill();
    const QByteArray output = process.readAllStandardOutput();
    // The process does not outlive the call.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(-1);
    }
    return QTextCodec::codecForLocale()->toUnicode(output);
}

QString PortalUtilsImpl::readXmlFile(const QString &fname)
{
    QFile file(fname);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QDomDocument document;
    if (!document.setContent(&file, false))
        return QString();
    return QString::fromUtf8(document.toByteArray(1));
}

FileSystemError PortalUtilsImpl::removeFile(const QString &filePath)
{
    const QFileInfo info(filePath);
    if (!info.isSymLink() && !info.isFile())
        return error(FileSystemError::NotFound);
    return error(QFile::remove(filePath) ? FileSystemError::NoError : FileSystemError::OtherError);
}

namespace {

// A failed rename says why, as the caller shows it.
FileSystemError renameFailed(FileSystemError::Code code, const QString &from, const QString &to, const QString &reason)
{
    return error(code, QStringLiteral("Unable to rename \"%1\" to \"%2\": %3").arg(from, to, reason));
}

} // namespace

FileSystemError PortalUtilsImpl::renameFile(const QString &srcFilePath, const QString &destFilePath, bool overwrite)
{
    if (!pathExists(srcFilePath))
        return renameFailed(FileSystemError::NotFound, srcFilePath, destFilePath,
                            QString::fromLocal8Bit(std::strerror(ENOENT)));
    if (overwrite && pathExists(destFilePath)) {
        // One rename replaces the destination, so that there is no moment
        // without a file there; across file systems the destination goes
        // first and the source is moved by copying.
        const QFileInfo dest(destFilePath);
        if (dest.isDir() && !dest.isSymLink())
            return renameFailed(FileSystemError::AlreadyExists, srcFilePath, destFilePath,
                                QString::fromLocal8Bit(std::strerror(EISDIR)));
        // A replacing rename finishes a whole-file save (the system
        // configuration's): a file the user could not write in place stays.
        const QString refusal = reasonFileMayNotBeReplaced(destFilePath);
        if (!refusal.isEmpty())
            return error(FileSystemError::RenameFailed,
                         QStringLiteral("Unable to replace \"%1\": %2").arg(destFilePath, refusal));
        if (::rename(QFile::encodeName(srcFilePath).constData(), QFile::encodeName(destFilePath).constData()) == 0)
            return error(FileSystemError::NoError);
        if (errno != EXDEV)
            return renameFailed(FileSystemError::AlreadyExists, srcFilePath, destFilePath,
                                QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(destFilePath);
    }
    QFile source(srcFilePath);
    if (source.rename(destFilePath))
        return error(FileSystemError::NoError);
    return renameFailed(FileSystemError::AlreadyExists, srcFilePath, destFilePath, source.errorString());
}

FileSystemError PortalUtilsImpl::openForReading(QFile &file)
{
    if (!file.exists())
        return error(FileSystemError::NotFound);
    if (!file.open(QIODevice::ReadOnly))
        return error(FileSystemError::OpenFailed, file.errorString());
    return error(FileSystemError::NoError);
}

FileOperation PortalUtilsImpl::readFile(const QString &filePath, bool text)
{
    QFile file(filePath);
    const FileSystemError opened = openForReading(file);
    if (opened.code != FileSystemError::NoError)
        return FileOperation(opened, QVariant());
    const QByteArray bytes = file.readAll();
    if (text)
        return FileOperation(error(FileSystemError::NoError), QTextCodec::codecForLocale()->toUnicode(bytes));
    return FileOperation(error(FileSystemError::NoError), bytes);
}

FileSystemError PortalUtilsImpl::writeTextFile(const QString &filePath, const QString &data)
{
    return writeBinaryFile(filePath, QTextCodec::codecForLocale()->fromUnicode(data));
}

QString PortalUtilsImpl::temporaryNameBeside(const QString &path)
{
    const QDir dir(parentDirectory(path));
    for (quint64 counter = 0; counter < std::numeric_limits<quint64>::max(); ++counter) {
        const QString name = dir.filePath(QStringLiteral(".morvane-%1").arg(counter));
        if (!pathExists(name))
            return name;
    }
    return QString();
}

namespace {

// Writes the content to an open file and flushes it, with the result of
// writeBinaryFile. `shownPath` is the path the caller named.
FileSystemError writeAll(QFile &file, const QString &shownPath, const PortalUtilsImpl::ContentWriter &write)
{
    const auto failed = [&file, &shownPath]() {
        const QString message = QStringLiteral("Unable to write to file \"%1\": %2").arg(shownPath, file.errorString());
        file.close();
        return error(FileSystemError::WriteFailed, message);
    };
    QString reason;
    if (!write(file, &reason)) {
        if (file.error() != QFileDevice::NoError || reason.isEmpty())
            return failed();
        file.close();
        return error(FileSystemError::OtherError, reason);
    }
    // A write that only fails when the data reaches the disk is a failed write too.
    if (!file.flush())
        return failed();
    return error(FileSystemError::NoError);
}

FileSystemError openFailed(const QString &shownPath, const QString &reason)
{
    return error(FileSystemError::OpenFailed, QStringLiteral("Unable to open file \"%1\": %2").arg(shownPath, reason));
}

// Creates `path`, which must not exist, for writing with the permission
// bits `mode` (less the umask). AlreadyExists when it does.
FileSystemError createNew(QFile &file, const QString &shownPath, mode_t mode)
{
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST)
        return error(FileSystemError::AlreadyExists, QStringLiteral("Unable to open file \"%1\": %2")
                                                         .arg(shownPath, QString::fromLocal8Bit(std::strerror(EEXIST))));
    if (fd < 0)
        return openFailed(shownPath, QString::fromLocal8Bit(std::strerror(errno)));
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return openFailed(shownPath, file.errorString());
    }
    return error(FileSystemError::NoError);
}

} // namespace

FileSystemError PortalUtilsImpl::writeBinaryFile(const QString &filePath, const QByteArray &data)
{
    return writeFileThrough(filePath, [&data](QIODevice &file, QString *) {
        // A short write (the disk filling up) is followed by another, which
        // fails with the reason.
        for (qint64 written = 0; written < data.size();) {
            const qint64 n = file.write(data.constData() + written, data.size() - written);
            if (n <= 0)
                return false;
            written += n;
        }
        return true;
    });
}

FileSystemError PortalUtilsImpl::writeFileThrough(const QString &filePath, const ContentWriter &content)
{
    if (!QFileInfo(parentDirectory(filePath)).isDir())
        return error(FileSystemError::DirectoryNotFound,
                     QStringLiteral("Parent directory of \"%1\" does not exist.").arg(filePath));

    // What a rename cannot replace (a device, a pipe) is written in place; a
    // directory in the way makes the open fail.
    const QFileInfo target(filePath);
    if (target.exists() && !target.isFile()) {
        QFile file(filePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return openFailed(filePath, file.errorString());
        return writeAll(file, filePath, content);
    }

    // A file is replaced only by a complete new one: the data goes to a
    // temporary file beside it, which is renamed over the path once it is
    // written and on the disk. A save killed or failed half-way leaves the
    // old file as it was.
    // A file the user could not write in place is not replaced either.
    const QString refusal = reasonFileMayNotBeReplaced(filePath);
    if (!refusal.isEmpty())
        return openFailed(filePath, refusal);
    const bool replacing = target.exists();
    const QFileDevice::Permissions permissions = replacing ? QFile::permissions(filePath) : QFileDevice::Permissions();
    // Another save in the folder (another thread or program) may take the
    // free name first; then the next free one serves.
    QString temporary;
    QFile file;
    FileSystemError written = error(FileSystemError::AlreadyExists);
    for (int attempt = 0; attempt < 100 && written.code == FileSystemError::AlreadyExists; ++attempt) {
        temporary = temporaryNameBeside(filePath);
        if (temporary.isEmpty())
            return error(FileSystemError::AlreadyExists, QStringLiteral("Unable to allocate temporary file name."));
        file.setFileName(temporary);
        // Until it takes the old file's permissions, the new content is the
        // owner's alone; a new file is created as any other would be.
        written = createNew(file, filePath, replacing ? 0600 : 0666);
    }
    if (written.code != FileSystemError::NoError)
        return written;
    // The file was opened by its descriptor, so QFile::remove() would not
    // know its name: a failed save removes the temporary file by name.
    const auto discard = [&file, &temporary]() {
        file.close();
        QFile::remove(temporary);
    };
    written = writeAll(file, filePath, content);
    if (written.code != FileSystemError::NoError) {
        discard();
        return written;
    }
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        const FileSystemError failed(FileSystemError::WriteFailed,
                                     QStringLiteral("Unable to write to file \"%1\": %2")
                                         .arg(filePath, QString::fromLocal8Bit(std::strerror(errno))));
        discard();
        return failed;
    }
    file.close();
    if (replacing)
        QFile::setPermissions(temporary, permissions);
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(filePath).constData()) != 0) {
        discard();
        return error(FileSystemError::RenameFailed,
                     QStringLiteral("Unable to rename \"%1\" to \"%2\".").arg(temporary, filePath));
    }
    return error(FileSystemError::NoError);
}

FileSystemError PortalUtilsImpl::makeDirectory(const QString &fullPath)
{
    if (!QFileInfo(parentDirectory(fullPath)).isDir())
        return error(FileSystemError::DirectoryNotFound);
    if (pathExists(fullPath))
        return error(FileSystemError::AlreadyExists);
    return error(QDir().mkdir(fullPath) ? FileSystemError::NoError : FileSystemError::OtherError);
}

FileSystemError PortalUtilsImpl::removeDirectory(const QString &path)
{
    if (!QFileInfo(path).isDir())
        return error(FileSystemError::DirectoryNotFound);
    return error(QDir().rmdir(path) ? FileSystemError::NoError : FileSystemError::OtherError);
}

FileSystemError PortalUtilsImpl::copyFile(const QString &source, const QString &dest)
{
    if (!QFileInfo(parentDirectory(dest)).isDir())
        return error(FileSystemError::DirectoryNotFound);
    if (pathExists(dest))
        return error(FileSystemError::AlreadyExists);
    if (!QFileInfo::exists(source))
        return error(FileSystemError::NotFound);
    {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            return error(FileSystemError::OpenFailed);
    }
    return error(QFile::copy(source, dest) ? FileSystemError::NoError : FileSystemError::OtherError);
}

FileOperation PortalUtilsImpl::createTempFile(const QString &pattern)
{
    const QString name = pattern.isEmpty() ? QDir(QDir::tempPath()).filePath(QStringLiteral("XXXXXX")) : pattern;
    QTemporaryFile file(name);
    file.setAutoRemove(false);
    if (!file.open())
        return FileOperation(error(FileSystemError::OpenFailed), QVariant());
    const QString created = file.fileName();
    file.close();
    return FileOperation(error(FileSystemError::NoError), created);
}

FileOperation PortalUtilsImpl::createTempFile()
{
    return createTempFile(QString());
}

SystemInfo PortalUtilsImpl::getSystemInfo()
{
    return *SystemInfo::local();
}

bool PortalUtilsImpl::mkdirp(const QString &dir)
{
    return ::mkdirp(dir);
}

QString PortalUtilsImpl::homeDir()
{
    return QDir::homePath();
}

QString PortalUtilsImpl::configDir()
{
    // A relative configuration directory (the default ".morvane") lies in
    // the user's home directory.
    const QString directory = ProductPaths::instance()->userConfigDirectory();
    if (directory.isEmpty() || QDir::isAbsolutePath(directory))
        return directory;
    return QDir(QDir::homePath()).filePath(directory);
}

QString PortalUtilsImpl::getHostAddress()
{
    return localHostAddress();
}

QString PortalUtilsImpl::workingDirectory()
{
    return QDir::currentPath();
}

QString PortalUtilsImpl::ensureConfigDirectorySubdir(const QString &subdir)
{
    return ensureSubdirectory(configDir(), subdir, 0777);
}

QString PortalUtilsImpl::ensureSharedDirectorySubdir(const QString &sharedDir, const QString &subdirPath)
{
    // Each missing level is the user's alone: what other users could write
    // there might end up loaded into the user's jobs. The shared directory
    // comes as configured: "~" (the default) is the home directory here, as
    // the launch side reads it.
    return ensureSubdirectory(expandLocalPath(sharedDir),
                              expandEnvironmentVariables(subdirPath), S_IRWXU);
}

QString PortalUtilsImpl::searchForFile(const QString &debugPath, const QStringList &searchDirs)
{
    if (debugPath.isEmpty())
        return QString();
    const QString cleaned = QDir::cleanPath(debugPath);
    const QFileInfo direct(cleaned);
    if (direct.isFile())
        return direct.absoluteFilePath();

    const QString fileName = direct.fileName();
    if (fileName.isEmpty())
        return QString();
    const QStringList given = debugPath.split(QLatin1Char('/'));
    QString winner;
    int best = 0;
    for (const QString &dir : searchDirs) {
        const QFileInfo candidate(QDir(dir), fileName);
        if (!candidate.exists())
            continue;
        const QStringList parts = candidate.absoluteFilePath().split(QLatin1Char('/'));
        int count = 0;
        for (int a = given.size() - 1, b = parts.size() - 1; a >= 0 && b >= 0; --a, --b, ++count)
            if (given.at(a) != parts.at(b))
                break;
        if (count > best) {
            best = count;
            winner = candidate.absoluteFilePath();
        }
    }
    return winner;
}

QStringList PortalUtilsImpl::filesInDir(const QString &absoluteDir, const QString &basename)
{
    const QDir dir(absoluteDir);
    if (absoluteDir.isEmpty() || !dir.exists())
        return QStringList();
    const QString wanted = basename.toLower();
    QStringList result;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::Readable | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries)
        if (entry.completeBaseName().toLower() == wanted)
            result << entry.absoluteFilePath();
    return result;
}

StringMap PortalUtilsImpl::getEnvironmentVariables(const QStringList &vars)
{
    StringMap map;
    for (const QString &name : vars)
        map.insert(name, QString::fromLocal8Bit(qgetenv(name.toLocal8Bit().constData())));
    return map;
}

QString PortalUtilsImpl::findArch(const QString &arch, const QString &relPath)
{
    return installationForArchitecture(arch, relPath);
}

QString PortalUtilsImpl::findArch(const QString &arch)
{
    return installationForArchitecture(arch, QString());
}

int PortalUtilsImpl::remoteDaemonPid()
{
    return int(::getpid());
}

QString PortalUtilsImpl::getVersion()
{
    QString version = productVersion();
    if (version.isNull())
        version = QStringLiteral("NA");
    if (verboseBuildInfo())
        version += QStringLiteral(", %1").arg(QLatin1String(ProductInfo::revision));
    version += QStringLiteral(", ID %1").arg(QLatin1String(ProductInfo::commitId));
    version += QStringLiteral(", ReviewID %1").arg(QLatin1String(ProductInfo::reviewId));
    version += QStringLiteral(", PatchID %1").arg(QLatin1String(ProductInfo::patchNumber));
    return version;
}

QString PortalUtilsImpl::getBuild()
{
    const QString name = QString::fromLatin1(ProductInfo::buildOsFamily);
    const QString release = QString::fromLatin1(ProductInfo::buildOsName);
    const QString version = QString::fromLatin1(ProductInfo::buildOsVersion);
    QString text;
    if (name.isEmpty()) {
        text = QStringLiteral("<unknown>");
    } else {
        if (!release.isEmpty())
            text += release + QLatin1Char(' ');
        if (!(name == QLatin1String("Linux") && !release.isEmpty()))
            text += name + QLatin1Char(' ');
        if (!version.isEmpty())
            text += version + QLatin1Char(' ');
        text += QString::fromLatin1(ProductInfo::buildArchitecture);
    }
    if (verboseBuildInfo())
        text += QStringLiteral(", host %1").arg(QString::fromLatin1(ProductInfo::buildHost));
    text += QStringLiteral(", %1").arg(QString::fromLatin1(ProductInfo::buildTimestamp));
    return text;
}

QString PortalUtilsImpl::findScriptIncludeDirectory(const QString &dashDashScript)
{
    QDir dir(QFileInfo(dashDashScript).absolutePath());
    for (;;) {
        if (QFileInfo(dir.filePath(QStringLiteral("include/common.js"))).isFile())
            return dir.filePath(QStringLiteral("include"));
        if (!dir.cdUp())
            break;
    }
    return ProductPaths::instance()->installationDirectory() + QStringLiteral("/test/kyrscripts/include");
}

QStringList PortalUtilsImpl::getStartupScripts(const QString &dashDashScript, const QString &commands)
{
    const QString include = findScriptIncludeDirectory(dashDashScript);
    QStringList result;
    result << (dashDashScript.isEmpty() ? QString() : QFileInfo(dashDashScript).canonicalFilePath());

    auto addFile = [&](const QString &name, bool warn) {
        if (name.isEmpty())
            return;
        QString text, errorText;
        if (readLocalTextFile(name, text, &errorText)) {
            result << name << text;
        } else if (warn) {
            qWarning("Could not execute script file: \"%s\" (%s)", qPrintable(name), qPrintable(errorText));
        }
    };
    addFile(QDir(include).filePath(QStringLiteral("core.js")), true);
    addFile(QDir(QDir::homePath()).filePath(QStringLiteral(".kyrscriptrc")), false);
    if (!commands.isEmpty()) {
        const QString common = QDir(include).filePath(QStringLiteral("common.js"));
        QString text = commands;
        if (QFileInfo(common).isFile())
            text = QStringLiteral("include('%1');").arg(common) + text;
        result << QStringLiteral("<command-line>") << text;
    }
    addFile(dashDashScript, commands.isEmpty() || !dashDashScript.isEmpty());
    return result;
}

QList<PmuTargetCpu> PortalUtilsImpl::readPmuProbeDirectory(const QString &directory)
{
    QList<PmuTargetCpu> targets;
    const QDir dir(directory);
    if (directory.isEmpty() || !dir.exists())
        return targets;
    const QFileInfoList entries =
        dir.entryInfoList(QStringList(QStringLiteral("*.json")), QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        PmuTargetCpu target;
        target.probeFile = entry.absoluteFilePath();
        QFile file(target.probeFile);
        if (file.open(QIODevice::ReadOnly)) {
            const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
            if (document.isObject()) {
                const QJsonObject object = document.object();
                target.hostName = object.value(QStringLiteral("Hostname")).toString();
                target.cpuId = object.value(QStringLiteral("Cpu ID")).toString();
                const QJsonArray events = object.value(QStringLiteral("PerfEvents")).toArray();
                for (const QJsonValue &event : events) {
                    QVariantMap map = event.isObject() ? event.toObject().toVariantMap() : QVariantMap();
                    map.insert(QStringLiteral("Morvane/Category"), entry.baseName());
                    target.perfEvents << map;
                }
            }
        }
        targets << target;
    }
    return targets;
}

PmuProbeResult PortalUtilsImpl::getPmuProbes()
{
    const QString relative = QStringLiteral("/orq/metrics/pmu-events/known-hosts");
    PmuProbeResult result;
    result.targets << readPmuProbeDirectory(configDir() + relative);
    result.targets << readPmuProbeDirectory(ProductPaths::instance()->installationDirectory() + relative);
    return result;
}

} // namespace internal
} // namespace portal

#include "moc_portalutilsimpl.cpp"
