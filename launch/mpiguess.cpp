// The Cray workload-manager question and the guess of the implementation
// from the launchers on the PATH.

#include "launch/mpidetection.h"

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/productpaths.h"
#include "common/productversion.h"
#include "launch/mpihelpers.h"
#include "launch/mpiversion.h"
#include "protocol/processes/procinfo.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QtDebug>

#include <cstdlib>
#include <unistd.h>

namespace launch {
namespace internal {

namespace {

// The same switch as for the rule-based detection, so one setting traces both.
bool guessTraced()
{
    return envSwitchEnabled("DEBUG_HEURISTICS");
}

#define CORVETH_GUESS_TRACE(...)                                                                                       \
    do {                                                                                                               \
        if (guessTraced())                                                                                             \
            qDebug(__VA_ARGS__);                                                                                       \
    } while (false)

// Tried in order. The second entry adds no directory, which leaves QLibrary with the bare name and
// the system's own library search.
const QStringList &wlmLibraryDirectories()
{
    static const QStringList directories{ QStringLiteral("/opt/cray/wlm_detect/default/lib64/"), QString() };
    return directories;
}

// Asks for the active workload manager first and for the default only when the first symbol is
// missing or answers null. A null result means that neither answered.
QString resolveWorkloadManagerName(QLibrary &library)
{
    using Entry = char *(*)();
    for (const char *symbol : { "wlm_detect_get_active", "wlm_detect_get_default" }) {
        // The cast is unchecked: both symbols must really be functions without arguments that
        // return a char pointer.
        const auto entry = reinterpret_cast<Entry>(library.resolve(symbol));
        if (!entry) {
            CORVETH_GUESS_TRACE("Unable to resolve symbol %s", symbol);
            continue;
        }
        CORVETH_GUESS_TRACE("Symbol %s resolved", symbol);
        char *answer = entry();
        if (!answer) {
            CORVETH_GUESS_TRACE("An error occurred whilst calling %s", symbol);
            continue;
        }
        CORVETH_GUESS_TRACE("The workload manager returned by %s is %s", symbol, answer);
        const QString name = QString::fromLocal8Bit(answer);
        // The text has been copied into name by now. Only the answer of wlm_detect_get_active is
        // released here; that of the default query is left alone.
        if (qstrcmp(symbol, "wlm_detect_get_active") == 0)
            std::free(answer);
        return name;
    }
    return QString();
}

// The candidates of the guess, in their tie-break order.
const QStringList &guessCandidates()
{
    // Only names in this list can win, so a newly scored name has to be added here as well.
    // "OpenMPI (Compatibility)" gets no points of its own; guessMpiName puts it in place of a
    // winning "OpenMPI".
    static const QStringList names{
        QStringLiteral("Cray PALS"),         QStringLiteral("mpich 2"),
        QStringLiteral("mpich 3 mpmd"),      QStringLiteral("intel-mpi"),
        QStringLiteral("ibm mpi(pe)"),       QStringLiteral("mpich 4 mpmd"),
        QStringLiteral("OpenMPI"),           QStringLiteral("mvapich 2"),
        QStringLiteral("Cray XT/XE/XK (MPI/shmem)"), QStringLiteral("bullx mpi"),
        QStringLiteral("GCC libupc SMP (no TLS)"), QStringLiteral("berkeley-upc"),
        QStringLiteral("IBM Spectrum MPI PMIx"), QStringLiteral("none"),
        QStringLiteral("slurm mpmd"),        QStringLiteral("hpe-mpt-218"),
        QStringLiteral("mpc"),               QStringLiteral("mpich 2 mpmd"),
        QStringLiteral("intel-mpi mpmd"),    QStringLiteral("OpenMPI (Compatibility)"),
        QStringLiteral("IBM Spectrum MPI"),
    };
    return names;
}

// A running tally per configuration name. A name starts at zero on its first add(), and value()
// gives zero for one never scored. set() throws away all earlier points, so its place among the
// add() calls matters.
class GuessScores
{
public:
    void add(const char *name, int points) { m_scores[QString::fromLatin1(name)] += points; }
    void set(const char *name, int points) { m_scores[QString::fromLatin1(name)] = points; }
    int value(const char *name) const { return m_scores.value(QString::fromLatin1(name)); }
    bool has(const char *name) const { return m_scores.contains(QString::fromLatin1(name)); }
    void addEach(std::initializer_list<const char *> names, int points)
    {
        for (const char *name : names)
            add(name, points);
    }

    // Only a strictly higher score takes the lead, so of two equal candidates the one listed first
    // wins, and a total of zero or less never does. When nothing wins, score is left as the caller
    // set it.
    QString winner(int &score) const
    {
        QString best;
        int bestScore = 0;
        for (const QString &candidate : guessCandidates()) {
            if (!m_scores.contains(candidate))
                continue;
            const int points = m_scores.value(candidate);
            CORVETH_GUESS_TRACE("%s%d", qPrintable(candidate.leftJustified(30)), points);
            if (points > bestScore) {
                best = candidate;
                bestScore = points;
            }
        }
        if (!best.isNull())
            score = bestScore;
        return best;
    }

private:
    QHash<QString, int> m_scores;
};

// Finished says only that the program ended in time; its exit code is not looked at.
enum class GuessProbeEnd { Finished, NotStarted, TimedOut };

// Writes out and err only when the probe finished, so after any other end they still hold the
// texts of the previous probe and must not be read.
GuessProbeEnd runGuessProbe(const char *program, const char *argument, int timeout, QString &out, QString &err)
{
    QProcess process;
    prepareChildProcess(&process);
    // Open MPI's launcher answers no question to root unless these allow
    // it; they are the probe's alone (a launch gets what the user set).
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT"), QStringLiteral("1"));
    environment.insert(QStringLiteral("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.start(QString::fromLatin1(program), QStringList(QString::fromLatin1(argument)), QIODevice::ReadWrite);
    if (!process.waitForStarted(30000))
        return GuessProbeEnd::NotStarted;
    if (!process.waitForFinished(timeout)) {
        // waitForFinished also returns false for a process that is no longer running. Only one
        // still running has timed out and needs killing.
        if (process.state() == QProcess::Running) {
            qWarning("MPI Autodetection timed out, if you aren't using MPI, use --no-mpi.");
            process.kill();
            process.waitForFinished(30000);
            return GuessProbeEnd::TimedOut;
        }
        return GuessProbeEnd::NotStarted;
    }
    out = QString::fromLocal8Bit(process.readAllStandardOutput());
    err = QString::fromLocal8Bit(process.readAllStandardError());
    return GuessProbeEnd::Finished;
}

// Looks at the PATH alone, unlike findLauncher. With the MPIRUN switch set to an mpirun,
// findLauncher would answer null for mpicc even when it is on the PATH.
bool guessOnPath(const char *name)
{
    return PathChecker(QString::fromLatin1(name)).found();
}

// Scores first what the launcher file contains, then what it prints for --help, -version and -v. A
// probe that fails ends the function, which saves waiting for further timeouts, and the points
// gained so far stand.
void scoreMpirun(GuessScores &scores, const QString &location, int timeout)
{
    QFile file(location);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray content = file.readAll();
        // The literal is split because E is a hexadecimal digit and would otherwise be read as
        // part of the \x7f escape.
        if (content.startsWith("\x7f" "ELF")) {
            // A binary gives no text to search, so the families get the same small share and the
            // probes must separate them.
            scores.addEach({ "mpich 2", "mpich 3 mpmd", "mpich 4 mpmd", "mvapich 2", "OpenMPI", "bullx mpi" }, 10);
        } else {
            const QString text = QString::fromLocal8Bit(content);
            if (text.contains(QLatin1String("MPICH1 compatibility mode")))
                scores.add("mpich 2", 100);
            if (text.contains(QLatin1String("Argonne National Laboratory.")))
                scores.add("mpich 2", 100);
            if (text.contains(QLatin1String("Intel(R) MPI Library")))
                scores.add("intel-mpi", 1000);
        }
    }
    QString out;
    QString err;
    if (runGuessProbe("mpirun", "--help", timeout, out, err) != GuessProbeEnd::Finished)
        return;
    if (out.contains(QLatin1String("Intel(R) MPI Library")))
        scores.add("intel-mpi", 1000);
    if (out.contains(QLatin1String("mpirun (Open MPI)")) || err.contains(QLatin1String("mpirun (Open MPI)")))
        scores.add("OpenMPI", 1000);
    // Must follow the Open MPI check above, whose 1000 points are cancelled here: under a bullx
    // path only "bullx mpi" keeps its score. Elsewhere "bullx mpi" loses even its small shared
    // points.
    if (location.contains(QLatin1String("bullx"))) {
        scores.add("bullx mpi", 1000);
        scores.set("OpenMPI", 0);
    } else {
        scores.set("bullx mpi", 0);
    }
    if (err.contains(QLatin1String("MPI Tuner utility")))
        scores.add("intel-mpi", 100);
    if (out.contains(QLatin1String("MPICH2")))
        scores.add("mpich 2", 1000);
    // The trailing space keeps MPICH2 out. The help text does not separate versions 3 and 4, so
    // both gain the same; scoreMpiexec may settle it by the version. Failing that they stay equal,
    // and "mpich 3 mpmd" wins by its earlier place in guessCandidates.
    if (out.contains(QLatin1String("MPICH "))) {
        scores.add("mpich 3 mpmd", 1000);
        scores.add("mpich 4 mpmd", 1000);
    }
    if (runGuessProbe("mpirun", "-version", timeout, out, err) != GuessProbeEnd::Finished)
        return;
    if (out.contains(QLatin1String("Spectrum MPI"))) {
        scores.add("IBM Spectrum MPI", 1000);
        // Outweighs the points for a poe launcher: "ibm mpi(pe)" falls from 100 + 1000 = 1100 to
        // 100, behind the 1000 just given to Spectrum MPI.
        scores.add("ibm mpi(pe)", -1000);
    }
    if (runGuessProbe("mpirun", "-v", timeout, out, err) != GuessProbeEnd::Finished)
        return;
    if (err.contains(QLatin1String("HPE MPT")) || err.contains(QLatin1String("HPE HMPT")))
        scores.add("hpe-mpt-218", 1000);
}

// Runs after scoreMpirun and may correct it, because set() drops points given there. As in that
// function, a probe that does not finish ends the scoring and keeps what was gained.
void scoreMpiexec(GuessScores &scores, int timeout)
{
    QString out;
    QString err;
    if (runGuessProbe("mpiexec", "--help", timeout, out, err) != GuessProbeEnd::Finished)
        return;
    if (out.contains(QLatin1String("MPICH2")) || out.contains(QLatin1String("mpich2")))
        scores.add("mpich 2", 1000);
    if (out.contains(QLatin1String("PALS")))
        scores.add("Cray PALS", 1000);
    if (runGuessProbe("mpiexec", "--version", timeout, out, err) != GuessProbeEnd::Finished)
        return;
    if (out.contains(QLatin1String("HYDRA"))) {
        // The version settles what the help text left open. For "Version: 4.1" the scores of mpich
        // 2 and 3 are cleared and mpich 4 gains 1000, on top of any 1000 from mpirun --help.
        if (QRegularExpression(QStringLiteral("Version:[ \\t]*3")).match(out).hasMatch()) {
            scores.set("mpich 2", 0);
            scores.add("mpich 3 mpmd", 1000);
            scores.set("mpich 4 mpmd", 0);
        } else if (QRegularExpression(QStringLiteral("Version:[ \\t]*4")).match(out).hasMatch()) {
            scores.set("mpich 2", 0);
            scores.set("mpich 3 mpmd", 0);
            scores.add("mpich 4 mpmd", 1000);
        }
    }
    // Placed after the HYDRA block so that points just given to mpich 3 or 4 are withdrawn when
    // the same output also names mvapich2.
    if (out.contains(QLatin1String("mvapich2"), Qt::CaseInsensitive)) {
        scores.set("mpich 3 mpmd", 0);
        scores.set("mpich 4 mpmd", 0);
        scores.add("mvapich 2", 1000);
    }
    if (out.contains(QLatin1String("PALS")))
        scores.add("Cray PALS", 1000);
}

} // namespace

// Asks the wlm_detect library in this process, and the helper program only when the library loads
// from neither place. Nothing is remembered, so each call repeats the whole query.
QString crayWorkloadManager()
{
    for (const QString &directory : wlmLibraryDirectories()) {
        QLibrary library(directory + QStringLiteral("libwlm_detect"));
        if (library.load()) {
            CORVETH_GUESS_TRACE("Library %s loaded", qPrintable(library.fileName()));
            // The first library that loads has the last word: if it gives no name the result is
            // null, and the helper is not asked.
            return resolveWorkloadManagerName(library);
        }
        CORVETH_GUESS_TRACE("Unable to load library %s", qPrintable(library.fileName()));
    }
    QProcess helper;
    helper.start(ProductPaths::instance()->libexecDirectory() + QStringLiteral("/corveth-cti"),
                 QStringList(QStringLiteral("--wlm")), QIODevice::ReadWrite);
    // Bounds the wait at five seconds per step. A helper that never started falls through, gives
    // no output and so leads to a null result.
    if (helper.waitForStarted(5000) && !helper.waitForFinished(5000)) {
        helper.kill();
        helper.waitForFinished(5000);
    }
    const QString text = QString::fromLocal8Bit(helper.readAllStandardOutput());
    CORVETH_GUESS_TRACE("%s output %s", "corveth-cti", qPrintable(text));
    // The output is returned untrimmed. The comparisons below are on the whole text, so they hold
    // only when the helper prints the bare name.
    return text.isEmpty() ? QString() : text;
}

bool isCrayWorkloadManagerSlurm()
{
    return crayWorkloadManager().compare(QLatin1String("slurm"), Qt::CaseInsensitive) == 0;
}

bool isCrayWorkloadManagerPals()
{
    return crayWorkloadManager().compare(QLatin1String("pals"), Qt::CaseInsensitive) == 0;
}

// When the MPIRUN switch has a value it replaces the PATH search for every name. With
// /opt/mpi/bin/mpirun set, asking for mpirun gives that launcher and asking for aprun gives null,
// even if aprun is on the PATH.
QString findLauncher(const QString &name)
{
    const QString value = envString(envSwitchName("MPIRUN"));
    if (!value.isEmpty()) {
        const QByteArray fileName = QFileInfo(value).fileName().toLocal8Bit();
        if (QFileInfo(value).fileName() != name) {
            CORVETH_GUESS_TRACE("%s (file name of %s from MORVANE_MPIRUN) != %s", fileName.constData(),
                                qPrintable(value), qPrintable(name));
            return QString();
        }
        CORVETH_GUESS_TRACE("%s (file name of %s from MORVANE_MPIRUN) == %s", fileName.constData(), qPrintable(value),
                            qPrintable(name));
        const PathChecker checker(value);
        if (checker.found()) {
            CORVETH_GUESS_TRACE("found %s (from MORVANE_MPIRUN) at %s in PATH", qPrintable(value),
                                qPrintable(checker.path()));
            return checker.path();
        }
        CORVETH_GUESS_TRACE("did not find %s (from MORVANE_MPIRUN) in PATH", qPrintable(value));
        // A value that cannot be found is still returned as given, so a non-null answer does not
        // prove that the launcher exists.
        return value;
    }
    const PathChecker checker(name);
    if (checker.found()) {
        CORVETH_GUESS_TRACE("found %s at %s in PATH", qPrintable(name), qPrintable(checker.path()));
        return checker.path();
    }
    CORVETH_GUESS_TRACE("did not find %s in PATH", qPrintable(name));
    return QString();
}

// Adds and subtracts points per launcher and tool found, then lets the launchers' own output weigh
// in. The order counts: the set() calls in scoreMpirun and scoreMpiexec erase earlier points, and
// the mpmd scores are derived from finished totals.
QString guessMpiName(int &score)
{
    const int timeout = mpiDetectionTimeout();
    if (guessTraced()) {
        const QByteArray variable = envSwitchName("MPIRUN");
        if (!envIsSet(variable))
            qDebug("MORVANE_MPIRUN is not set");
        else if (envString(variable).isEmpty())
            qDebug("MORVANE_MPIRUN is empty");
        else
            qDebug("MORVANE_MPIRUN is %s", qPrintable(envString(variable)));
    }
    const auto found = [](const char *name) { return !findLauncher(QString::fromLatin1(name)).isNull(); };
    const auto foundNonEmpty = [](const char *name) { return !findLauncher(QString::fromLatin1(name)).isEmpty(); };
    GuessScores scores;
    // One point is enough to win when nothing else ends above zero, as on a machine without any
    // launcher.
    scores.set("none", 1);
    scores.add("ibm mpi(pe)", 100);
    scores.add("Cray PALS", found("cray") || found("mpiexec.pals") ? 1000 : -1000);
    // With the 100 points above this comes to 1100 when poe is found and to -900 when it is not.
    scores.add("ibm mpi(pe)", found("poe") ? 1000 : -1000);
    const QString mpirun = findLauncher(QStringLiteral("mpirun"));
    // Ten points either way only tilt the balance; a mark in a launcher's output is worth 100 or
    // 1000. A binary mpirun with mpicc on the PATH ends at -10 + 10 = 0 if no probe adds to it.
    scores.addEach({ "OpenMPI", "bullx mpi", "mvapich 2", "mpich 2", "mpich 3 mpmd", "mpich 4 mpmd", "intel-mpi" },
                   !mpirun.isNull() && !guessOnPath("mpicc") ? 10 : -10);
    scores.add("Cray XT/XE/XK (MPI/shmem)", found("aprun") ? 2000 : -1000);
    scores.add("IBM Spectrum MPI PMIx", found("jsrun") ? 2000 : -1000);
    scores.add("berkeley-upc", foundNonEmpty("upcrun") ? 1000 : -1000);
    scores.add("GCC libupc SMP (no TLS)", guessOnPath("gupc") ? 1000 : -1000);
    if (isCrayWorkloadManagerSlurm())
        scores.add("slurm mpmd", 3000);
    if (isCrayWorkloadManagerPals())
        scores.add("Cray PALS", 2000);
    if (!mpirun.isNull())
        scoreMpirun(scores, mpirun, timeout);
    const bool mpiexec = found("mpiexec");
    if (mpiexec)
        scoreMpiexec(scores, timeout);
    const bool mpcrun = found("mpcrun");
    scores.add("mpc", mpcrun ? 1000 : -10);
    // Takes "none" to -999, so it cannot win once one of these launchers is there. If no other
    // candidate is above zero either, the result is a null name.
    if (!mpirun.isNull() || mpiexec || found("aprun") || found("poe") || mpcrun)
        scores.add("none", -1000);
    // Has to wait for both scoring functions. The mpmd form is put 10 above the plain one, so a
    // total of 1020 becomes 1030 and the plain name never wins. A score cleared to zero, as for a
    // HYDRA version 3 or 4, gives no mpmd entry.
    if (scores.value("mpich 2") != 0)
        scores.set("mpich 2 mpmd", scores.value("mpich 2") + 10);
    // The -10 does not rule the candidate out: with the 1000 points from mpirun -v it still stands
    // at 990.
    scores.add("hpe-mpt-218", foundNonEmpty("mpiexec_mpt") ? 1000 : -10);
    // Unlike the mpich 2 case this asks for a positive total, so a negative one is not carried
    // over.
    if (scores.value("intel-mpi") > 0)
        scores.set("intel-mpi mpmd", scores.value("intel-mpi") + 10);
    QString winner = scores.winner(score);
    // Only the name changes; score stays the one that "OpenMPI" reached.
    if (winner == QLatin1String("OpenMPI") && windowsVersionName().contains(QLatin1String("(cellbe)")))
        winner = QStringLiteral("OpenMPI (Compatibility)");
    return winner;
}

bool openMpiRefusesThisUser()
{
    // The effective user decides, so a set-user-ID start counts as root. An unset variable reads
    // as empty and differs from "1", as does any other value such as "true".
    return ::geteuid() == 0
           && (qgetenv("OMPI_ALLOW_RUN_AS_ROOT") != "1" || qgetenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM") != "1");
}

MPIVersion *guessMpiVersion()
{
    // The guess starts several child processes, so it is made once, on the first call. A PATH
    // changed later has no effect on it, and clearDetectionCache() does not reset it.
    static const QString guessed = [] {
        int score = 0;
        const QString name = guessMpiName(score);
        // The probes were allowed to run as root; the launches are not. Said
        // only when the guess is traced: every start guesses, most to run
        // nothing (a saved profile), and a launch that Open MPI refuses
        // says why itself.
        if (score >= 100 && name.startsWith(QLatin1String("OpenMPI")) && openMpiRefusesThisUser())
            CORVETH_GUESS_TRACE("Open MPI's launcher runs as root only with OMPI_ALLOW_RUN_AS_ROOT=1 and "
                                "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 in the environment: set both before starting a "
                                "run as root.");
        // Rejects weak guesses: 20 points from a binary mpirun without mpicc are not enough, one
        // recognised output mark is. When nothing won, score is still 0 and the null text leads to
        // "none" below.
        return score >= 100 ? name : QString();
    }();
    return MPIVersion::findByName(guessed.isNull() ? QStringLiteral("none") : guessed);
}

} // namespace internal
} // namespace launch
