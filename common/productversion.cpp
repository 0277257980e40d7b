/*
 * Answers what this front end is and what host it runs on: version texts, architecture, byte
 * order, processor type and the installation root for a target architecture. releaseVersion falls
 * back on productVersion, and versionWithProtocol shapes that text for the comparison with remote
 * programs. The processor checks start from the machine name of uname, normalised by
 * systemArchitectureName, and read /proc/cpuinfo only where the architecture leaves the answer
 * open. Results are not cached, so a call looks at the environment or the system again.
 */
#include "common/productversion.h"

#include "common/envswitches.h"
#include "common/productinfo.h"
#include "common/productpaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <sys/utsname.h>

QString productVersion()
{
    const QByteArray variable = envSwitchName("VERSION");
    if (envIsSet(variable))
        return envString(variable);
    const QString builtIn = QString::fromLatin1(ProductInfo::builtInVersion);
    if (!builtIn.isEmpty())
        return builtIn;
    return QStringLiteral("<unknown>");
}

QString releaseVersion()
{
    const QByteArray variable = envSwitchName("RELEASE_VERSION");
    if (envIsSet(variable))
        return envString(variable);
    return productVersion();
}

QString versionWithProtocol(int protocol)
{
    return makeVersionWithProtocol(productVersion(), protocol);
}

// With protocol 2, "24.1.2-preview3" becomes "24.1preview3$2". Versions that differ only in a
// positive patch number give the same text: "24.1.2" and "24.1.3" both become "24.1$1" for
// protocol 1.
QString makeVersionWithProtocol(const QString &version, int protocol)
{
    static const QRegularExpression leadingNonDigit(QStringLiteral("^\\D"));
    static const QRegularExpression preview(QStringLiteral("-preview(\\d+)"));

    // A version such as "<unknown>" comes back as it is, without "$" and protocol. An empty
    // version does not match and goes on to become "$1" for protocol 1.
    if (leadingNonDigit.match(version).hasMatch())
        return version;

    QString previewNumber;
    const QRegularExpressionMatch previewMatch = preview.match(version);
    if (previewMatch.hasMatch())
        previewNumber = previewMatch.captured(1);

    // The preview number has to be taken before this cut, which drops everything from the first
    // dash on.
    const int dash = version.indexOf(QLatin1Char('-'));
    const QString stem = dash < 0 ? version : version.left(dash);

    QStringList parts = stem.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    // Drops long numeric parts, so "24.1.2.20240" is left as "24.1.2". Going from the end keeps
    // the indices still to be visited valid after a removal.
    for (int i = parts.size() - 1; i >= 0; --i) {
        const QString &part = parts.at(i);
        if (part.size() >= 5 && part.at(0).isDigit())
            parts.removeAt(i);
    }
    // Runs after the long parts are gone, so that the count of three is that of the short ones.
    // "24.1.2" loses its last part, while "24.1.0" and "24.1.x" keep theirs.
    if (parts.size() == 3) {
        bool ok = false;
        const qlonglong patch = parts.at(2).toLongLong(&ok, 10);
        if (ok && patch > 0)
            parts.removeLast();
    }

    QString result = parts.join(QLatin1Char('.'));
    if (!previewNumber.isEmpty())
        result += QLatin1String("preview") + previewNumber;
    result += QLatin1Char('$') + QString::number(protocol);
    return result;
}

static QString machineName()
{
    struct utsname names;
    // A failed call gives a null text, which systemArchitectureName passes on as "architecture not
    // known".
    if (uname(&names) != 0)
        return QString();
    return QString::fromLatin1(names.machine);
}

QString systemArchitectureName()
{
    const QString machine = machineName();
    if (machine.isEmpty())
        return QString();
    // i386 to i686, matched by hand: the crash report asks for this name
    // while a stopped thread may hold the environment lock that a regular
    // expression's first match takes.
    if (machine.size() == 4 && machine.startsWith(QLatin1Char('i')) && machine.endsWith(QLatin1String("86"))
        && machine.at(1) >= QLatin1Char('3') && machine.at(1) <= QLatin1Char('6'))
        return QStringLiteral("x86");
    if (machine == QLatin1String("amd64"))
        return QStringLiteral("x86_64");
    return machine;
}

QString windowsVersionName()
{
    // On this platform the name is the distribution's pretty name, else the
    // kernel name.
    QString name = QSysInfo::prettyProductName();
    if (name.isEmpty() || name.startsWith(QLatin1String("Unknown")))
        name = QSysInfo::kernelType().isEmpty() ? QString() : QStringLiteral("Linux");
    const QString architecture = systemArchitectureName();
    if (!architecture.isEmpty())
        name += QLatin1Char(' ') + architecture;
    return name;
}

int localByteOrder()
{
    return Q_BYTE_ORDER == Q_BIG_ENDIAN ? BigEndianByteOrder : LittleEndianByteOrder;
}

int byteOrderForArchitecture(const QString &architecture)
{
    // The comparison is exact, so "ppc64le" is not caught here and is reported as little-endian.
    if (architecture == QLatin1String("ppc") || architecture == QLatin1String("ppc64"))
        return BigEndianByteOrder;
    return LittleEndianByteOrder;
}

static QByteArray readCpuInfo(bool *ok)
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    // The flag tells a file that cannot be opened from one that is empty; the returned bytes are
    // empty in both cases.
    if (!file.open(QIODevice::ReadOnly)) {
        *ok = false;
        return QByteArray();
    }
    *ok = true;
    return file.readAll();
}

bool cpuInfoNamesXeonPhi(const QByteArray &cpuInfo)
{
    const QStringList lines = QString::fromLocal8Bit(cpuInfo).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // The first matching line decides, even when it does not name a Xeon Phi; later lines are
        // not looked at. A text without such a line gives false.
        if (line.startsWith(QLatin1String("model name")))
            return line.contains(QLatin1String("Xeon Phi"));
    }
    return false;
}

bool isXeonPhi()
{
    if (systemArchitectureName() != QLatin1String("x86_64"))
        return false;
    bool ok = false;
    const QByteArray cpuInfo = readCpuInfo(&ok);
    return ok && cpuInfoNamesXeonPhi(cpuInfo);
}

int localProcessorType()
{
    const QString architecture = systemArchitectureName();
    // The prefix covers "ppc64" and "ppc64le".
    if (architecture.startsWith(QLatin1String("ppc64"))) {
        // POWER hosts name their processor in the "cpu" lines.
        bool ok = false;
        const QByteArray cpuInfo = readCpuInfo(&ok);
        for (const QByteArray &line : cpuInfo.split('\n')) {
            // Lines such as "processor : 0" are passed over, and the first one starting with "cpu"
            // settles the answer. An unreadable file splits into a single empty line and ends as
            // ProcessorOther.
            if (!line.startsWith("cpu"))
                continue;
            if (line.contains("POWER8"))
                return ProcessorPower8;
            if (line.contains("POWER9"))
                return ProcessorPower9;
            break;
        }
        return ProcessorOther;
    }
    if (architecture == QLatin1String("x86_64") && isXeonPhi())
        return ProcessorKNL;
    return ProcessorOther;
}

QString processorVariant()
{
    if (systemArchitectureName() == QLatin1String("x86_64") && isXeonPhi())
        return QStringLiteral("knl");
    return QString(QLatin1String(""));
}

bool isCrayNode()
{
    static const char *const paths[] = { "/etc/cray/nid", "/proc/cray_xt/nid", "/sys/cray", "/etc/opt/cray" };
    for (const char *path : paths) {
        // One existing path is enough. Links are followed, so a dangling link does not count.
        if (QFileInfo::exists(QString::fromLatin1(path)))
            return true;
    }
    return false;
}

bool isSpecialHost()
{
    return false;
}

QString installationForArchitecture(const QString &architecture, const QString &relativePath)
{
    const QString libexec = QDir(ProductPaths::instance()->installationDirectory()).filePath(QStringLiteral("libexec"));
    const QString backend = QDir(libexec).filePath(QLatin1String(ProductInfo::backendProgram) + QLatin1Char('.') + architecture);
    const QFileInfo backendInfo(backend);
    // Must come before the path is resolved, because canonicalFilePath is empty for a file that
    // does not exist. A dangling link ends here too.
    if (!backendInfo.exists())
        return QString();
    // The directory that holds the backend, then its parent.
    const QString holder = QFileInfo(backendInfo.canonicalFilePath()).absolutePath();
    // If the backend is a link to /opt/arm/libexec/corveth-backend, the holder is /opt/arm/libexec
    // and the root /opt/arm, not the installation the link was found in.
    const QString rootPath = QFileInfo(holder).absolutePath();
    if (relativePath.isNull())
        return rootPath;
    return QDir(rootPath).filePath(relativePath);
}

QString optionsWord()
{
    return QCoreApplication::translate("QObject", "Options");
}
