// The checks the front end asks for before a job starts: the target's
// architecture, the debugged starter's launcher and MPI versions known not
// to work.

#include "launch/lsystem2impl.h"

#include "common/environmentlist.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchhandler.h"
#include "launch/mpiversion.h"
#include "protocol/exceptionbase.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <memory>

namespace launch {
namespace internal {

namespace {

SystemInfo::TargetArchitecture architectureFromFileOutput(const QString &output)
{
    struct Signature {
        QStringList all;       // every one of these
        QStringList any;       // or one of these
        SystemInfo::TargetArchitecture code;
    };
    const Signature table[] = {
        { {}, { "80386", "80486", "80586", "80686" }, SystemInfo::X86 },
        { {}, { "x86-64" }, SystemInfo::X86_64 },
        { { "PowerPC", "64-bit" }, {}, SystemInfo::Ppc64 },
        { {}, { "cisco 7500" }, SystemInfo::Ppc64 },
        { {}, { "PowerPC" }, SystemInfo::Ppc },
        { {}, { "RISC System/6000" }, SystemInfo::Ppc },
        { {}, { "IA-64", "IA64" }, SystemInfo::IA64 },
        { {}, { "64-bit XCOFF" }, SystemInfo::Ppc64 },
        { {}, { "SPARC V9" }, SystemInfo::S64fx },
    };
    for (const Signature &row : table) {
        bool match = !row.all.isEmpty();
        for (const QString &word : row.all)
            match = match && output.contains(word);
        for (const QString &word : row.any)
            match = match || output.contains(word);
        if (match)
            return row.code;
    }
    return SystemInfo::NoArchitecture;
}

} // namespace

void LSystem2Impl::decideOnTargetArchitecture(QString realTarget)
{
    m_targetArchitecture = SystemInfo::NoArchitecture;
    QString path = realTarget;
    if (QFileInfo::exists(path)) {
        QFileInfo info(path);
        int links = 0;
        while (info.isSymLink() && ++links < 64) {
            const QString next = info.symLinkTarget();
            path = next;
            if (!QFileInfo::exists(next))
                break;
            info = QFileInfo(next);
        }
    }
    const PathChecker file(QStringLiteral("file"));
    if (!file.found())
        return;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(file.path(), QStringList(path));
    if (!process.waitForStarted(30000))
        return;
    process.waitForFinished(30000);
    m_targetArchitecture = architectureFromFileOutput(QString::fromLocal8Bit(process.readAll()));
}

void LSystem2Impl::checkMpiRunExists()
{
    if (!debugStarterProcess() || !launchHandler() || !launchHandler()->isImmediateLaunch()
        || launchHandler()->isQuickRestartRequested() || !mpiVersion())
        return;
    const QString command = mpiVersion()->starterCommand(config());
    if (!PathChecker(command).found())
        throw new ExceptionBase(5010, command);
}

void LSystem2Impl::checkForUnsupportedMPIs()
{
    if (!mpiVersion())
        return;
    const QString name = mpiVersion()->name();
    if (name != QLatin1String("mpich 3") && name != QLatin1String("mpich 3 mpmd"))
        return;
    const PathChecker launcher(mpiVersion()->mpirunCommand(config()));
    if (!launcher.found())
        return;
    auto process = std::make_unique<QProcess>();
    process->start(launcher.path(), QStringList(QStringLiteral("-info")));
    if (!process->waitForStarted(30000) || !process->waitForFinished(2000))
        return;
    static const QRegularExpression versionLine(QStringLiteral("Version:\\s*([0-9][^\\n]*)\\n"));
    const QString version = versionLine.match(QString::fromLocal8Bit(process->readAllStandardOutput())).captured(1);
    if (version == QLatin1String("3.0.3") || version == QLatin1String("3.0.4"))
        throw new ExceptionBase(5087, version);
}

} // namespace internal
} // namespace launch
