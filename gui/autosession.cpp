/*
 * Works out where a job's automatic session file lives. fileFor() finds or makes the autosave
 * directory through the portal and hands it to fileNameIn(), which joins the program's plain file
 * name with pathHash() of its stableExecutablePath(). enabledForTool() is a separate question that
 * fileFor() does not ask.
 */
#include "gui/autosession.h"

#include "common/envswitches.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace AutoSession {

QString stableExecutablePath(const QString &executable)
{
    static const char *const spoolPrefixes[] = {"/spool/alps/", "/alps/spool/"};
    QString path = executable;
    for (const char *prefix : spoolPrefixes) {
        const QString text = QString::fromLatin1(prefix);
        // The closing slash makes the whole directory name numeric: "/spool/alps/12/" is
        // shortened, "/spool/alps/12a/" stays as it is.
        const QRegularExpression jobDirectory(QRegularExpression::escape(text) + QStringLiteral("[0-9]+/"));
        path.replace(jobDirectory, text);
    }
    return path;
}

QString pathHash(const QString &text)
{
    // Unsigned arithmetic wraps at 32 bits, so overflow is well defined. For "ab": 97, then 31 *
    // 97 + 98 = 3105, which is "2e9" in base 36.
    quint32 hash = 0;
    for (const QChar c : text)
        hash = 31u * hash + c.unicode();
    return QString::number(hash, 36);
}

QString fileNameIn(const QString &directory, const QString &executable)
{
    const QString name = QFileInfo(executable).fileName() + QLatin1Char('-') + pathHash(stableExecutablePath(executable));
    return QDir(directory).filePath(name);
}

bool enabledForTool(bool interactive)
{
    return !envIsEnabled(envSwitchName("DISABLE_AUTO_SESSIONS")) && interactive;
}

QString fileFor(const QStringList &executables, Portal *portal)
{
    if (executables.isEmpty() || !portal)
        return QString();
    QString configDirectory;
    if (PortalUtils *utils = portal->portalUtils()) {
        const Maybe<QString> far = utils->configDir();
        if (far.isValid() && !far.value().isEmpty())
            configDirectory = far.value();
    }
    if (configDirectory.isEmpty())
        configDirectory = QDir(QDir::homePath()).filePath(QStringLiteral(".morvane"));
    QString directory = QDir(configDirectory).filePath(QStringLiteral("autosave"));
    RemoteFileInfo info = portal->getFileInfo(directory);
    if (!info.exists) {
        // The configuration directory itself may be missing as well.
        PortalUtils *utils = portal->portalUtils();
        if (!utils || !utils->mkdirp(directory).valueOr(false))
            portal->makeDirectory(directory);
        // Asked again so that a directory just made can give its absolute path; if that is empty,
        // the path put together above is used.
        info = portal->getFileInfo(directory);
    }
    if (!info.absoluteFilePath.isEmpty())
        directory = info.absoluteFilePath;
    return fileNameIn(directory, executables.first());
}

} // namespace AutoSession
