/*
 * Works out which MPI implementation a launcher command belongs to by scoring it against each
 * registered implementation's rule, and checks attach host lists. detectFromLauncher resolves the
 * command, looks in a process-wide cache and, on a miss, runs one RuleDetection: run() scores the
 * rules and applies overrides, then winner() picks the single best score or nothing. The path is
 * resolved before the cache is asked, because the key is built from it. Path lookups and probe
 * runs go through the EnvironmentProvider, either an installed one or a default that asks the real
 * machine. The host-list check shares no state with the detection.
 */
#include "launch/mpidetection.h"

#include "common/environmentlist.h"
#include "common/envswitches.h"
#include "common/syscalls.h"
#include "launch/mpihelpers.h"
#include "launch/mpiversion.h"
#include "protocol/processes/procinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QSet>
#include <QtDebug>

namespace launch {
namespace internal {

namespace {

class DefaultEnvironmentProvider : public EnvironmentProvider
{
public:
    bool getCommandOutput(const QString &program, const QStringList &arguments, QByteArray &standardOutput,
                          QByteArray &standardError, bool *timedOut) override
    {
        QProcess process;
        prepareChildProcess(&process);
        process.start(program, arguments, QIODevice::ReadWrite);
        // A program that does not start within 30 seconds returns false with timedOut untouched,
        // which is how probeOutput tells "could not be run" from "too slow".
        if (!process.waitForStarted(30000))
            return false;
        // A launcher that reads its standard input sees end of file at once instead of waiting for
        // text until the timeout.
        process.closeWriteChannel();
        if (process.waitForFinished(mpiDetectionTimeout())) {
            standardOutput = process.readAllStandardOutput();
            standardError = process.readAllStandardError();
            return true;
        }
        process.kill();
        // Gives the killed child time to end before the QProcess goes out of scope, where it would
        // still count as running.
        process.waitForFinished(30000);
        if (timedOut)
            *timedOut = true;
        return false;
    }

    QString findInPath(const QString &command) override
    {
        const PathChecker checker(command);
        // Null means not found: RuleDetection tests the answer with isNull(), not isEmpty().
        return checker.found() ? checker.path() : QString();
    }
};

EnvironmentProvider *installedProvider = nullptr;

bool heuristicsTraced()
{
    return envSwitchEnabled("DEBUG_HEURISTICS");
}

// The do/while form makes a trace one statement, so it can stand in the unbraced if/else of
// winner(). The arguments are evaluated only when tracing is on, so they must have no side
// effects.
#define CORVETH_HEURISTICS_TRACE(...)                                                                                  \
    do {                                                                                                               \
        if (heuristicsTraced())                                                                                        \
            qDebug(__VA_ARGS__);                                                                                       \
    } while (false)

// The weights are spaced so that stronger evidence outranks weaker: a name gives 10 or 100, a path
// or system condition 1000, each output match 10000. An exact name with direct launch, the rule's
// own name and one output match gives 100 + 2 + 1 + 10000 = 10103.
const int exactNameScore = 100;
const int partialNameScore = 10;
const int initialMinimumScore = 10;
// These two replace the minimum of 10 when several rules name the launcher exactly. 101 is just
// above a bare exact name, so the own-rule point (100 + 1) is enough. 110 is above 100 + 2 + 1 =
// 103, so a path, system or output match is needed too.
const int sharedNameSameOwner = 101;
const int sharedNameOtherOwner = 110;
const int outputMatchScore = 10000;
const int directLaunchBonus = 2;
const int systemConditionBonus = 1000;
const int pathFragmentBonus = 1000;
const int ownRuleBonus = 1;
// Without an output match a score is at most 100 + 2 + 1000 + 1000 + 1 = 2103, so only a rule
// whose probe output matched can override others.
const int overrideThreshold = 10000;

// looksLikeMpi can be true with a null implementation: a name fitted, but the rule was rejected
// later, scored too low or tied.
struct DetectionOutcome
{
    MPIVersion *implementation = nullptr;
    bool looksLikeMpi = false;
};

using DetectionKey = QPair<QString, bool>;

// Holds plain pointers to registry instances, which must outlive the entries. Nothing locks it, so
// callers must not use it from two threads at once.
QHash<DetectionKey, DetectionOutcome> &detectionCache()
{
    static QHash<DetectionKey, DetectionOutcome> cache;
    return cache;
}

// One run of the scoring over every implementation's rule.
class RuleDetection
{
public:
    RuleDetection(const QString &launcherCommand, bool acceptAnyName, bool *timedOut)
        : m_provider(EnvironmentProvider::instance()), m_timedOut(timedOut)
    {
        m_resolved = m_provider->findInPath(launcherCommand);
        m_found = !m_resolved.isNull();
        m_fileName = QFileInfo(launcherCommand).fileName();
        m_acceptAny = acceptAnyName;
        // A bare name that comes from the PATH, such as mpirun, lets every rule compete whatever
        // its command names. A command with a directory, such as ./mpirun, keeps the caller's
        // flag, and so does a bare name that is also an executable file in the working directory.
        if (launcherCommand == m_fileName && m_found) {
            const QFileInfo local(launcherCommand);
            if (!(local.exists() && local.isExecutable() && !local.isDir()))
                m_acceptAny = true;
        }
    }

    // The path half of the cache key. Without a resolved path no path fragment can match and no
    // probe runs, so the file name stands for the command well enough.
    QString resolvedLauncher() const { return m_found ? m_resolved : m_fileName; }

    // False when a probe could not be run: then there is no result at all.
    bool run(bool &looksLikeMpi)
    {
        for (MPIVersion *implementation : MPIVersion::allImplementations()) {
            if (!scoreImplementation(implementation, looksLikeMpi))
                return false;
        }
        // Needs all scores in place, since an override may hit an implementation that comes
        // earlier in the list.
        applyOverrides();
        CORVETH_HEURISTICS_TRACE("minimum score: %d", m_minimum);
        return true;
    }

    MPIVersion *winner() const
    {
        MPIVersion *best = nullptr;
        int bestScore = -1;
        for (MPIVersion *implementation : m_order) {
            const int score = m_scores.value(implementation);
            if (score < m_minimum)
                continue;
            if (score > bestScore) {
                best = implementation;
                bestScore = score;
            } else if (score == bestScore) {
                // A tie drops the leader but keeps bestScore, so a third rule with the same score
                // cannot slip in as winner; only a higher one can. Scores 101, 101, 103 give the
                // third, while 103, 103, 101 give null.
                CORVETH_HEURISTICS_TRACE("%s has the same score as %s so neither will be used",
                                         qPrintable(implementation->name()),
                                         best ? qPrintable(best->name()) : "(dropped)");
                best = nullptr;
            }
        }
        if (best)
            CORVETH_HEURISTICS_TRACE("best: %s score: %d", qPrintable(best->name()), bestScore);
        else
            CORVETH_HEURISTICS_TRACE("no best");
        return best;
    }

private:
    // Returning true means "go on with the next rule", also when this rule was rejected and left
    // no score. False is kept for a probe that could not be run, which ends the whole run.
    bool scoreImplementation(MPIVersion *implementation, bool &looksLikeMpi)
    {
        const DetectionRule rule = implementation->detectionRule();
        const QByteArray name = implementation->name().toLocal8Bit();
        int score = 0;
        bool acceptedByName = false;
        // The first entry that fits decides, so the order of commandNames matters: for the
        // launcher mpirun_rsh, a list that starts with mpirun gives the partial 10 points even if
        // mpirun_rsh follows.
        for (const QString &command : rule.commandNames) {
            if (command == m_fileName) {
                recordExactClaim(rule);
                score += exactNameScore;
                acceptedByName = true;
                break;
            }
            if (m_fileName.contains(command)) {
                score += partialNameScore;
                acceptedByName = true;
                break;
            }
        }
        if (!acceptedByName && !m_acceptAny) {
            CORVETH_HEURISTICS_TRACE("%s: !commandNameAccepted", name.constData());
            return true;
        }
        // Set before the path, system and output checks, so a launcher with a familiar name counts
        // as MPI even when no rule holds in the end.
        if (acceptedByName)
            looksLikeMpi = true;
        if (!rule.pathFragment.isEmpty()) {
            bool inPath = false;
            if (m_found) {
                // The fragment is sought inside each path component, the file name included: bullx
                // fits /opt/bullx/bin/mpirun. A fragment that contains a slash can never match.
                for (const QString &part : m_resolved.split(QLatin1Char('/')))
                    inPath = inPath || part.contains(rule.pathFragment);
            }
            if (!inPath) {
                CORVETH_HEURISTICS_TRACE("%s: !matchingDirectoryInPath", name.constData());
                return true;
            }
        }
        // Checked before the probe, so a rule that does not apply to this system starts no child
        // process for it.
        if (rule.systemCondition && !rule.systemCondition()) {
            CORVETH_HEURISTICS_TRACE("%s: !systemCondition()", name.constData());
            return true;
        }
        // A launcher that was not found cannot be probed. Its rule is then not rejected but scored
        // without the output points.
        const bool probes = rule.outputStream != DetectionRule::NoProbe
            && (!rule.outputSubstrings.isEmpty() || !rule.outputPatterns.isEmpty()) && m_found;
        if (probes) {
            bool matched = false;
            if (!scoreOutput(rule, name, score, matched))
                return false;
            if (!matched) {
                CORVETH_HEURISTICS_TRACE("%s: !outputMatches", name.constData());
                return true;
            }
        }
        if (implementation->usesDirectLaunch())
            score += directLaunchBonus;
        if (rule.systemCondition)
            score += systemConditionBonus;
        if (!rule.pathFragment.isEmpty())
            score += pathFragmentBonus;
        if (implementation->name() == rule.defaultName)
            score += ownRuleBonus;
        m_scores.insert(implementation, score);
        m_order << implementation;
        CORVETH_HEURISTICS_TRACE("%s: score: %d", name.constData(), score);
        return true;
    }

    // Called for each exact name match, before the rule's other checks, so a rule rejected later
    // still raises the bar for the rest. The first claim only leaves its defaultName as the
    // reference; a null one leaves the reference unset, and the next claim then counts as first.
    void recordExactClaim(const DetectionRule &rule)
    {
        if (m_reference.isNull()) {
            m_reference = rule.defaultName;
            return;
        }
        const int raised = !rule.defaultName.isNull() && rule.defaultName == m_reference ? sharedNameSameOwner
                                                                                          : sharedNameOtherOwner;
        m_minimum = qMax(m_minimum, raised);
    }

    // Runs the launcher once per distinct command line and detection. Rules that share a probe
    // argument, say --version, read the kept texts.
    bool probeOutput(const QByteArray &name, const QString &probeArgument, QString &out, QString &err)
    {
        const QString commandLine = m_resolved + QLatin1Char(' ') + probeArgument;
        CORVETH_HEURISTICS_TRACE("%s: command '%s'", name.constData(), qPrintable(commandLine));
        if (m_standardOutput.contains(commandLine)) {
            out = m_standardOutput.value(commandLine);
            err = m_standardError.value(commandLine);
            return true;
        }
        QByteArray standardOutput;
        QByteArray standardError;
        if (m_provider->getCommandOutput(m_resolved, QStringList(probeArgument), standardOutput, standardError,
                                         m_timedOut)) {
            out = QString::fromLocal8Bit(standardOutput);
            err = QString::fromLocal8Bit(standardError);
            m_standardOutput.insert(commandLine, out);
            m_standardError.insert(commandLine, err);
            return true;
        }
        // A timeout counts as an answer without text, so the remaining rules are still tried. When
        // the caller passed no timedOut, it cannot be told from a failed start and ends the run
        // below.
        if (m_timedOut && *m_timedOut) {
            qWarning("MPI Autodetection timed out, if you aren't using MPI, use --no-mpi.");
            CORVETH_HEURISTICS_TRACE("%s: command timed out: %s", name.constData(), qPrintable(commandLine));
            // An entry is stored here too, so that the next rule with this command line does not
            // wait through the timeout again.
            m_standardOutput.insert(commandLine, QStringLiteral("getCommandOutput: timed out"));
            m_standardError.insert(commandLine, QStringLiteral("getCommandOutput: timed out"));
            out.clear();
            err.clear();
            return true;
        }
        CORVETH_HEURISTICS_TRACE("%s: command could not be run: %s", name.constData(), qPrintable(commandLine));
        return false;
    }

    // Adds 10000 for each text or pattern found in the streams the rule names; with two of three
    // found, a match-any rule gains 20000. Under MatchAll the first miss clears matched and stops.
    // Points already added stay in score, but the caller then discards the rule without storing
    // them.
    bool scoreOutput(const DetectionRule &rule, const QByteArray &name, int &score, bool &matched)
    {
        QString out;
        QString err;
        if (!probeOutput(name, rule.probeArgument, out, err))
            return false;
        const bool inError = rule.outputStream == DetectionRule::StandardError || rule.outputStream == DetectionRule::BothStreams;
        const bool inOutput = rule.outputStream == DetectionRule::StandardOutput || rule.outputStream == DetectionRule::BothStreams;
        const auto found = [&](auto &&contains) { return (inError && contains(err)) || (inOutput && contains(out)); };
        const bool all = rule.matchMode == DetectionRule::MatchAll;
        bool everySubstring = true;
        for (const QString &text : rule.outputSubstrings) {
            if (found([&](const QString &s) { return s.contains(text); })) {
                score += outputMatchScore;
                matched = true;
            } else {
                everySubstring = false;
                if (all) {
                    matched = false;
                    break;
                }
            }
        }
        // Under MatchAll a missing substring has already settled the answer; running the patterns
        // could set matched back to true.
        if (!all || everySubstring) {
            for (const QRegularExpression &pattern : rule.outputPatterns) {
                if (found([&](const QString &s) { return pattern.match(s).hasMatch(); })) {
                    score += outputMatchScore;
                    matched = true;
                } else if (all) {
                    matched = false;
                    break;
                }
            }
        }
        return true;
    }

    void applyOverrides()
    {
        // Whether a rule may override is judged by the scores before any override. Two
        // implementations that override each other therefore both drop to zero, whichever comes
        // first.
        const QHash<MPIVersion *, int> snapshot = m_scores;
        for (MPIVersion *implementation : m_order) {
            if (snapshot.value(implementation) < overrideThreshold)
                continue;
            const QStringList overrides = implementation->detectionRule().overrides;
            if (overrides.isEmpty())
                continue;
            for (MPIVersion *other : MPIVersion::allImplementations()) {
                if (!overrides.contains(other->name()))
                    continue;
                if (!m_scores.contains(other))
                    m_order << other;
                // Zero is below the lowest possible minimum of 10, so winner() passes over the
                // overridden implementation.
                m_scores.insert(other, 0);
                CORVETH_HEURISTICS_TRACE("%s overrides %s", qPrintable(implementation->name()),
                                         qPrintable(other->name()));
            }
        }
    }

    EnvironmentProvider *m_provider;
    bool *m_timedOut;
    QString m_resolved;
    QString m_fileName;
    bool m_found = false;
    bool m_acceptAny = false;
    int m_minimum = initialMinimumScore;
    QString m_reference;
    QHash<MPIVersion *, int> m_scores;
    QList<MPIVersion *> m_order; // the list's order, for a deterministic walk
    QHash<QString, QString> m_standardOutput;
    QHash<QString, QString> m_standardError;
};

// A file that cannot be opened gives an empty list, so without a "-disabled" file no host is
// disabled.
QStringList attachHostNames(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

EnvironmentProvider *EnvironmentProvider::instance()
{
    if (installedProvider)
        return installedProvider;
    // Created on first use and kept for the life of the process. The base class has a protected,
    // non-virtual destructor, so it could not be deleted through the returned pointer anyway.
    static DefaultEnvironmentProvider *defaultProvider = new DefaultEnvironmentProvider;
    return defaultProvider;
}

void EnvironmentProvider::setInstance(EnvironmentProvider *provider)
{
    // Ownership stays with the caller, who must keep the provider alive while it is installed.
    // Results cached under the previous provider remain; call clearDetectionCache() as well when
    // they must not be reused.
    installedProvider = provider;
}

MPIVersion *detectFromLauncher(const QString &launcherCommand, bool *looksLikeMpi, bool acceptAnyName, bool *timedOut)
{
    // The PATH lookup happens on every call, since the cache key needs the resolved path; only the
    // scoring and its probes are saved by a hit.
    RuleDetection detection(launcherCommand, acceptAnyName, timedOut);
    const DetectionKey key(detection.resolvedLauncher(), acceptAnyName);
    auto cached = detectionCache().constFind(key);
    if (cached == detectionCache().constEnd()) {
        DetectionOutcome outcome;
        if (detection.run(outcome.looksLikeMpi)) {
            outcome.implementation = detection.winner();
            if (outcome.implementation)
                outcome.looksLikeMpi = true;
        }
        // A run that ended early is remembered too, with a null implementation, so the launcher is
        // not probed again until the cache is cleared.
        cached = detectionCache().insert(key, outcome);
    }
    if (looksLikeMpi)
        *looksLikeMpi = cached->looksLikeMpi;
    return cached->implementation;
}

void clearDetectionCache()
{
    detectionCache().clear();
}

bool checkAttachHostList(const QString &listFileName, QString &message)
{
    const QStringList disabled = attachHostNames(listFileName + QStringLiteral("-disabled"));
    QFile file(listFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        message = QCoreApplication::translate("MPIVersion", "The file \"%0\" does not exist or can not be opened")
                      .replace(QLatin1String("%0"), listFileName);
        return false;
    }
    const QStringList hosts = QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    file.close();
    for (const QString &host : hosts) {
        // Names are compared as whole lines, untrimmed and case-sensitively. Disabled hosts are
        // skipped before the lookup, so a host that is down can be listed there to let the rest
        // pass.
        if (disabled.contains(host))
            continue;
        if (!sc_gethostbyname(host.toLatin1().constData())) {
            // The file or host name goes in after translate(), because the catalogue is searched
            // by the text that still has %0 in it.
            message = QCoreApplication::translate("MPIVersion", "Could not resolve the hostname \"%0\".")
                          .replace(QLatin1String("%0"), host);
            return false;
        }
    }
    // Counts the disabled hosts as well: a list whose hosts are all disabled has names and passes.
    if (hosts.isEmpty()) {
        message = QCoreApplication::translate("MPIVersion", "Could not find any host names.");
        return false;
    }
    return true;
}

} // namespace internal
} // namespace launch
