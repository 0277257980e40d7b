#pragma once

// Standing proxy of the far service "portal::internal::PortalUtilsImpl":
// files, directories, commands, environment variables and the description
// of the far host. The far host's SystemInfo, home directory,
// configuration directory and host address are kept after the first valid
// answer (CACHED) for the life of the proxy; a failed call is tried again
// next time.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "portal/filesystemerror.h"
#include "portal/portalcontainers.h"
#include "portal/portalobject.h"
#include "portal/systeminfo.h"
#include "profiler/data/pmuproberesult.h"

class PortalUtils : public PortalObject
{
    Q_OBJECT

public:
    static const char *const farClassName;

    explicit PortalUtils(Portal *portal, QObject *parent = nullptr);
    ~PortalUtils() override;

    // PortalUtils has no signals.
    void dispatchSignal(const QString &signature, const QVariantList &arguments) override;

public slots:
    virtual ASYNC bool printToStdErr(const QString &str);
    virtual ASYNC bool printToStdOut(const QString &str);
    virtual Maybe<bool> isScript(const QString &fname);
    virtual Maybe<QString> getCommandOutput(const QString &cmd, const QStringList &args, int waitForFinishedMs,
                                            bool kill);
    virtual Maybe<QString> readXmlFile(const QString &fname);
    virtual Maybe<FileSystemError> removeFile(const QString &filePath);
    virtual Maybe<FileSystemError> renameFile(const QString &srcFilePath, const QString &destFilePath,
                                              bool overwrite);
    // The data is a QString when `text`, else a QByteArray.
    virtual Maybe<FileOperation> readFile(const QString &filePath, bool text);
    virtual Maybe<FileSystemError> writeTextFile(const QString &filePath, const QString &data);
    virtual Maybe<FileSystemError> writeBinaryFile(const QString &filePath, const QByteArray &data);
    virtual Maybe<FileSystemError> makeDirectory(const QString &fullPath);
    virtual Maybe<FileSystemError> removeDirectory(const QString &path);
    virtual Maybe<FileSystemError> copyFile(const QString &source, const QString &dest);
    // The data is the new file's name.
    virtual Maybe<FileOperation> createTempFile();
    virtual Maybe<FileOperation> createTempFile(const QString &pattern);
    virtual CACHED Maybe<SystemInfo> getSystemInfo();
    virtual Maybe<bool> mkdirp(const QString &dir);
    virtual CACHED Maybe<QString> homeDir();
    virtual CACHED Maybe<QString> configDir();
    virtual CACHED Maybe<QString> getHostAddress();
    virtual Maybe<QString> workingDirectory();
    virtual Maybe<QString> ensureConfigDirectorySubdir(const QString &subdir);
    virtual Maybe<QString> ensureSharedDirectorySubdir(const QString &sharedDir, const QString &subdirPath);
    virtual Maybe<QString> searchForFile(const QString &debugPath, const QStringList &searchDirs);
    virtual Maybe<QStringList> filesInDir(const QString &absoluteDir, const QString &basename);
    virtual Maybe<StringMap> getEnvironmentVariables(const QStringList &vars);
    virtual Maybe<QString> findArch(const QString &arch);
    virtual Maybe<QString> findArch(const QString &arch, const QString &relPath);
    virtual Maybe<int> remoteDaemonPid();
    virtual Maybe<QString> getVersion();
    virtual Maybe<QString> getBuild();
    virtual Maybe<QStringList> getStartupScripts(const QString &dashDashScript, const QString &commands);
    // The hardware-counter probes known on the far side.
    virtual Maybe<PmuProbeResult> getPmuProbes();

private:
    // The first valid answer, or the call's (not kept when invalid).
    template <typename T>
    Maybe<T> cached(Maybe<T> &cache, const char *slot, const char *typeName)
    {
        if (cache.isValid())
            return cache;
        const Maybe<T> answer = callSlot<T>(slot, typeName);
        if (answer.isValid())
            cache = answer;
        return answer;
    }

    Maybe<SystemInfo> systemInfoCache;
    Maybe<QString> homeDirCache;
    Maybe<QString> configDirCache;
    Maybe<QString> hostAddressCache;
};
