#include "portal/portalutils.h"

const char *const PortalUtils::farClassName = "portal::internal::PortalUtilsImpl";

PortalUtils::PortalUtils(Portal *portal, QObject *parent) : PortalObject(portal, parent)
{
    createFarObject(farClassName);
}

PortalUtils::~PortalUtils()
{
    releaseFarObject();
}

void PortalUtils::dispatchSignal(const QString &, const QVariantList &) {}

bool PortalUtils::printToStdErr(const QString &str)
{
    return callSlotNoResult("printToStdErr", true, PORTAL_ARG(QString, str));
}

bool PortalUtils::printToStdOut(const QString &str)
{
    return callSlotNoResult("printToStdOut", true, PORTAL_ARG(QString, str));
}

Maybe<bool> PortalUtils::isScript(const QString &fname)
{
    return callSlot<bool>("isScript", "bool", PORTAL_ARG(QString, fname));
}

Maybe<QString> PortalUtils::getCommandOutput(const QString &cmd, const QStringList &args, int waitForFinishedMs,
                                             bool kill)
{
    return callSlot<QString>("getCommandOutput", "QString", PORTAL_ARG(QString, cmd), PORTAL_ARG(QStringList, args),
                             PORTAL_ARG(int, waitForFinishedMs), PORTAL_ARG(bool, kill));
}

Maybe<QString> PortalUtils::readXmlFile(const QString &fname)
{
    return callSlot<QString>("readXmlFile", "QString", PORTAL_ARG(QString, fname));
}

Maybe<FileSystemError> PortalUtils::removeFile(const QString &filePath)
{
    return callSlot<FileSystemError>("removeFile", "FileSystemError", PORTAL_ARG(QString, filePath));
}

Maybe<FileSystemError> PortalUtils::renameFile(const QString &srcFilePath, const QString &destFilePath,
                                               bool overwrite)
{
    return callSlot<FileSystemError>("renameFile", "FileSystemError", PORTAL_ARG(QString, srcFilePath),
                                     PORTAL_ARG(QString, destFilePath), PORTAL_ARG(bool, overwrite));
}

Maybe<FileOperation> PortalUtils::readFile(const QString &filePath, bool text)
{
    return callSlot<FileOperation>("readFile", "FileOperation", PORTAL_ARG(QString, filePath),
                                   PORTAL_ARG(bool, text));
}

Maybe<FileSystemError> PortalUtils::writeTextFile(const QString &filePath, const QString &data)
{
    return callSlot<FileSystemError>("writeTextFile", "FileSystemError", PORTAL_ARG(QString, filePath),
                                     PORTAL_ARG(QString, data));
}

Maybe<FileSystemError> PortalUtils::writeBinaryFile(const QString &filePath, const QByteArray &data)
{
    return callSlot<FileSystemError>("writeBinaryFile", "FileSystemError", PORTAL_ARG(QString, filePath),
                                     PORTAL_ARG(QByteArray, data));
}

Maybe<FileSystemError> PortalUtils::makeDirectory(const QString &fullPath)
{
    return callSlot<FileSystemError>("makeDirectory", "FileSystemError", PORTAL_ARG(QString, fullPath));
}

Maybe<FileSystemError> PortalUtils::removeDirectory(const QString &path)
{
    return callSlot<FileSystemError>("removeDirectory", "FileSystemError", PORTAL_ARG(QString, path));
}

Maybe<FileSystemError> PortalUtils::copyFile(const QString &source, const QString &dest)
{
    return callSlot<FileSystemError>("copyFile", "FileSystemError", PORTAL_ARG(QString, source),
                                     PORTAL_ARG(QString, dest));
}

Maybe<FileOperation> PortalUtils::createTempFile()
{
    return callSlot<FileOperation>("createTempFile", "FileOperation");
}

Maybe<FileOperation> PortalUtils::createTempFile(const QString &pattern)
{
    return callSlot<FileOperation>("createTempFile", "FileOperation", PORTAL_ARG(QString, pattern));
}

Maybe<SystemInfo> PortalUtils::getSystemInfo()
{
    return cached(systemInfoCache, "getSystemInfo", "SystemInfo");
}

Maybe<bool> PortalUtils::mkdirp(const QString &dir)
{
    return callSlot<bool>("mkdirp", "bool", PORTAL_ARG(QString, dir));
}

Maybe<QString> PortalUtils::homeDir()
{
    return cached(homeDirCache, "homeDir", "QString");
}

Maybe<QString> PortalUtils::configDir()
{
    return cached(configDirCache, "configDir", "QString");
}

Maybe<QString> PortalUtils::getHostAddress()
{
    return cached(hostAddressCache, "getHostAddress", "QString");
}

Maybe<QString> PortalUtils::workingDirectory()
{
    return callSlot<QString>("workingDirectory", "QString");
}

Maybe<QString> PortalUtils::ensureConfigDirectorySubdir(const QString &subdir)
{
    return callSlot<QString>("ensureConfigDirectorySubdir", "QString", PORTAL_ARG(QString, subdir));
}

Maybe<QString> PortalUtils::ensureSharedDirectorySubdir(const QString &sharedDir, const QString &subdirPath)
{
    return callSlot<QString>("ensureSharedDirectorySubdir", "QString", PORTAL_ARG(QString, sharedDir),
                             PORTAL_ARG(QString, subdirPath));
}

Maybe<QString> PortalUtils::searchForFile(const QString &debugPath, const QStringList &searchDirs)
{
    return callSlot<QString>("searchForFile", "QString", PORTAL_ARG(QString, debugPath),
                             PORTAL_ARG(QStringList, searchDirs));
}

Maybe<QStringList> PortalUtils::filesInDir(const QString &absoluteDir, const QString &basename)
{
    return callSlot<QStringList>("filesInDir", "QStringList", PORTAL_ARG(QString, absoluteDir),
                                 PORTAL_ARG(QString, basename));
}

Maybe<StringMap> PortalUtils::getEnvironmentVariables(const QStringList &vars)
{
    return callSlot<StringMap>("getEnvironmentVariables", "StringMap", PORTAL_ARG(QStringList, vars));
}

Maybe<QString> PortalUtils::findArch(const QString &arch)
{
    return callSlot<QString>("findArch", "QString", PORTAL_ARG(QString, arch));
}

Maybe<QString> PortalUtils::findArch(const QString &arch, const QString &relPath)
{
    return callSlot<QString>("findArch", "QString", PORTAL_ARG(QString, arch), PORTAL_ARG(QString, relPath));
}

Maybe<int> PortalUtils::remoteDaemonPid()
{
    return callSlot<int>("remoteDaemonPid", "int");
}

Maybe<QString> PortalUtils::getVersion()
{
    return callSlot<QString>("getVersion", "QString");
}

Maybe<QString> PortalUtils::getBuild()
{
    return callSlot<QString>("getBuild", "QString");
}

Maybe<QStringList> PortalUtils::getStartupScripts(const QString &dashDashScript, const QString &commands)
{
    return callSlot<QStringList>("getStartupScripts", "QStringList", PORTAL_ARG(QString, dashDashScript),
                                 PORTAL_ARG(QString, commands));
}

Maybe<PmuProbeResult> PortalUtils::getPmuProbes()
{
    return callSlot<PmuProbeResult>("getPmuProbes", "PmuProbeResult");
}

#include "moc_portalutils.cpp"
