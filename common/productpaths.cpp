/*
 * Holds the one process-wide set of installation paths and words the messages about missing parts
 * of an installation. setDefaults passes a root to setInstallationDirectory, which rebuilds the
 * derived paths from it and then checks four of them; setAllDirectories overwrites the fields with
 * no check. Until one of these setters runs, only the background temp directory has been given a
 * value.
 */
#include "common/productpaths.h"

#include "common/envswitches.h"
#include "common/productinfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

ProductPaths::ProductPaths()
{
    // Read once, when the instance is created. The class has no setter for it, so a later change
    // of the environment has no effect.
    m_backgroundTempDirectory = envPathOr(envSwitchName("BG_TMPDIR"), QStringLiteral("/tmp"));
}

QString ProductPaths::executableDirectory()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (the command line is read
    // first), the running program's own path.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
}

ProductPaths *ProductPaths::instance()
{
    // The object is never deleted, so code that runs during process exit can still read the paths.
    static ProductPaths *const paths = new ProductPaths;
    return paths;
}

void ProductPaths::setInstallationDirectory(const QString &directory)
{
    const QDir root(directory);
    m_installationDirectory = directory;

    const QString applicationDirectory = executableDirectory();
    // Only the last path component counts: a program in /opt/corveth/libexec takes this branch,
    // one in /opt/corveth/bin the other.
    if (QFileInfo(applicationDirectory).fileName() == QLatin1String("libexec")) {
        m_libexecDirectory = root.filePath(QStringLiteral("libexec"));
        m_binDirectory = m_libexecDirectory;
        m_dataDirectory = m_libexecDirectory;
    } else {
        m_binDirectory = directory;
        m_dataDirectory = directory;
        m_libexecDirectory = directory;
    }

    m_resourceDirectory = root.filePath(QStringLiteral("resource"));
    m_iconsDirectory = root.filePath(QStringLiteral("icons"));
    m_metricsDirectory = root.filePath(QStringLiteral("orq/metrics"));

    checkInstallationDirectory(m_installationDirectory);
    checkInstallationDirectory(m_binDirectory);
    checkInstallationDirectory(m_dataDirectory);
    checkInstallationDirectory(m_libexecDirectory);
}

void ProductPaths::setDefaults()
{
    // The ".." stays in the stored path, as in /opt/corveth/bin/.. for a program in
    // /opt/corveth/bin. The application object must exist by now, because applicationDirPath gives
    // an empty text without it.
    setInstallationDirectory(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    setUserConfigDirectory(QStringLiteral(".morvane"));
}

void ProductPaths::setAllDirectories(const QString &directory)
{
    m_installationDirectory = directory;
    m_binDirectory = directory;
    m_dataDirectory = directory;
    m_libexecDirectory = directory;
    m_resourceDirectory = directory;
    m_iconsDirectory = directory;
}

void checkInstallationDirectory(const QString &directory)
{
    if (!QFileInfo(directory).isDir()) {
        qWarning("Unable to find directory '%s'.\nYour Tavik product installation may be incomplete or corrupted.",
                 directory.toLatin1().constData());
    }
}

QString remoteProgramMissingText(const QString &program, const QString &installation)
{
    const QString relative = installation.isEmpty() ? program : QDir(installation).relativeFilePath(program);
    // The backend stands for the suite's remote programs: an installation
    // that has it lacks only the program named, and the text says no more.
    const QFileInfo backend(QDir(installation).filePath(QStringLiteral("libexec/")
                                                        + QString::fromLatin1(ProductInfo::backendProgram)));
    // The backend cannot vouch for itself: when it is the program asked about, the longer text is
    // used. The multi-argument arg() fills the places in one pass, so a "%1" inside a path is not
    // expanded again.
    if (!installation.isEmpty() && backend.isFile() && QFileInfo(program) != backend)
        return QCoreApplication::translate("ProductPaths", "%1 is not installed in %2.").arg(relative, installation);
    return QCoreApplication::translate("ProductPaths",
                                       "%1 is not installed in %2: the %3 remote programs are not installed.")
        .arg(relative, installation, QString::fromLatin1(ProductInfo::productName));
}
