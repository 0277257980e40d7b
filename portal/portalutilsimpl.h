#pragma once

// The service behind the standing PortalUtils proxy: files, directories,
// short commands, environment values, directories and build facts of the
// host this portal lives on. Every slot is synchronous; the object keeps no
// state. The class name, slot names and their types are shared with the
// remote daemon.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>

#include "portal/filesystemerror.h"
#include "portal/portalcontainers.h"
#include "portal/portaltags.h"
#include "portal/systeminfo.h"
#include "profiler/data/pmuproberesult.h"
#include "protocol/objectlooker.h"

namespace portal {
namespace internal {

class PortalUtilsImpl : public ObjectLooker
{
    Q_OBJECT

public:
    PortalUtilsImpl();
    ~PortalUtilsImpl() override;

    // Writes `content` into the open file, in as many pieces as it likes;
    // false when it failed (a failed write to the file, or another reason
    // it gives).
    using ContentWriter = std::function<bool(QIODevice &file, QString *reason)>;

    // Opens a file of this host for reading, with readFile's answers
    // (NotFound, or OpenFailed with the reason).
    static FileSystemError openForReading(QFile &file);
    // writeBinaryFile with the content written by `content`: the file is
    // replaced whole or left as it was. A failed write to the file is
    // WriteFailed as there; another failure of `content` is OtherError with
    // its reason.
    static FileSystemError writeFileThrough(const QString &filePath, const ContentWriter &content);

    // The first ".morvane-N" (N = 0, 1, 2, ...) that does not exist in the
    // directory of `path`; empty when the counter is used up.
    static QString temporaryNameBeside(const QString &path);
    // The "include" directory of the script library that serves the script.
    static QString findScriptIncludeDirectory(const QString &dashDashScript);
    // The probe files of one directory, in case-insensitive name order.
    static QList<PmuTargetCpu> readPmuProbeDirectory(const QString &directory);

public slots:
    ASYNC void printToStdErr(const QString &str);
    ASYNC void printToStdOut(const QString &str);
    bool isScript(const QString &fname);
    QString getCommandOutput(const QString &cmd, const QStringList &args, int waitForFinishedMs, bool kill);
    QString readXmlFile(const QString &fname);
    FileSystemError removeFile(const QString &filePath);
    FileSystemError renameFile(const QString &srcFilePath, const QString &destFilePath, bool overwrite);
    FileOperation readFile(const QString &filePath, bool text);
    FileSystemError writeTextFile(const QString &filePath, const QString &data);
    FileSystemError writeBinaryFile(const QString &filePath, const QByteArray &data);
    FileSystemError makeDirectory(const QString &fullPath);
    FileSystemError removeDirectory(const QString &path);
    FileSystemError copyFile(const QString &source, const QString &dest);
    FileOperation createTempFile(const QString &pattern);
    FileOperation createTempFile();
    CACHED SystemInfo getSystemInfo();
    bool mkdirp(const QString &dir);
    CACHED QString homeDir();
    CACHED QString configDir();
    CACHED QString getHostAddress();
    QString workingDirectory();
    QString ensureConfigDirectorySubdir(const QString &subdir);
    QString ensureSharedDirectorySubdir(const QString &sharedDir, const QString &subdirPath);
    QString searchForFile(const QString &debugPath, const QStringList &searchDirs);
    QStringList filesInDir(const QString &absoluteDir, const QString &basename);
    StringMap getEnvironmentVariables(const QStringList &vars);
    QString findArch(const QString &arch, const QString &relPath);
    QString findArch(const QString &arch);
    int remoteDaemonPid();
    QString getVersion();
    QString getBuild();
    QStringList getStartupScripts(const QString &dashDashScript, const QString &commands);
    PmuProbeResult getPmuProbes();
};

} // namespace internal
} // namespace portal
