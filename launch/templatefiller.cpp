/*
 * Fills the queue template and the submit and cancel commands by replacing tags with the launch's
 * values. The constructor does this in a fixed order, since replacement is a plain text search and
 * one tag can be part of another. It builds the launch line on the way and then takes further tags
 * from the job environment and the template parameters. The job id is filled in later through
 * setJobId(). With a template file configured the constructor ends in an exception, so a finished
 * filler comes only from a launch without one.
 */
#include "launch/templatefiller.h"

#include "common/argumentsplit.h"
#include "common/productpaths.h"
#include "common/textexpansion.h"
#include "launch/launchcontextimpl.h"
#include "launch/launchsafety.h"
#include "launch/mpiversion.h"
#include "launch/sessioncookie.h"
#include "launch/values/launchconfig.h"
#include "protocol/exceptionbase.h"

#include <QFile>
#include <QRegularExpression>

namespace launch {
namespace internal {

namespace {

// Left in place by the constructor, as the id is known only from the queue's output.
const char jobIdTag[] = "JOB_ID_TAG";

// "a" and "b" written as "\"a\" \"b\" ".
QString quotedTemplateList(const QStringList &list)
{
    if (list.isEmpty())
        return QString(QLatin1String(""));
    return QLatin1Char('"') + list.join(QStringLiteral("\" \"")) + QStringLiteral("\" ");
}

} // namespace

// The filling does not read this list: a tag added here needs its own replace() call in the
// constructor as well.
QStringList TemplateFiller::knownTags()
{
    return QStringList({ "AUTOMATIC_LAUNCH_TAG", "AUTO_LAUNCH_TAG", "DEBUG_STARTER_TAG", "KYR_DEBUGGER_TAG",
                         "KYR_CLIENT_TAG", "PROGRAM_TAG", "PROGRAM_ARGUMENTS_TAG", "NUM_PROCS_TAG",
                         "NUM_PROCS_PLUS_ONE_TAG", "NUM_NODES_TAG", "NUM_THREADS_TAG", "OMP_NUM_THREADS_TAG",
                         "NUM_NODES_PLUS_ONE_TAG", "PROCS_PER_NODE_TAG", "PROCS_PER_NODE_PLUS_ONE_TAG", "MPI_TAG",
                         "EXTRA_MPI_ARGUMENTS_TAG", "KYR_DEBUGGER_ARGUMENTS_TAG", "WORKING_DIRECTORY_TAG",
                         "INPUT_FILE_TAG", "AUTO_MPI_ARGUMENTS_TAG", "MPIRUN_TAG", "NUM_NODES_TAGxPROCS_PER_NODE_TAG",
                         "KYRPATH_TAG", "MORVANE_CORVETH_PATH_TAG", "JOB_ID_TAG", "BSUB_SUBMIT_TAG",
                         "MPI_ARGUMENTS_TAG", "KYR_MPIRUN_TAG", "CORVETH_BACKEND_ARGUMENTS_TAG", "CORVETH_BACKEND_TAG",
                         "CORVETH_CLIENT_TAG", "CORVETH_MPIRUN_TAG" });
}

// Replaces every occurrence in all three texts without regard to word limits: NUM_THREADS_TAG is
// also found inside OMP_NUM_THREADS_TAG, so the longer tag has to come first. Values put in
// earlier are searched again, so a tag inside a program argument is filled if its turn comes
// later.
void TemplateFiller::replace(const QString &tag, const QString &value)
{
    m_templateText.replace(tag, value);
    m_submitCommand.replace(tag, value);
    m_cancelCommand.replace(tag, value);
}

TemplateFiller::TemplateFiller(LaunchContextImpl *context, const QString &program, const QString &programArguments,
                               const LaunchParams &launchParams, int procsPerNode,
                               const QMap<QString, QString> &templateParameters, const QString &inputFile,
                               const QStringList &extraMpiArguments, const QStringList &passedDebuggerArguments)
    : LaunchPart(context)
{
    // The texts filled here are command lines and a script that the queue
    // shows; the session cookie reaches the daemons another way.
    const QStringList debuggerArguments = withoutSessionCookieSwitch(passedDebuggerArguments);
    const MPIVersion *mpi = mpiVersion();
    const LaunchConfig *configuration = config();
    // Past this check both pointers are set, which buildLaunchLine() relies on without testing
    // them. The exceptions here are thrown as pointers, so a handler has to catch ExceptionBase *.
    if (!configuration || !mpi) {
        m_templateText = QStringLiteral("Internal error");
        throw new ExceptionBase(11002, QStringLiteral("Error: queue template support not compiled."));
    }
    const bool debugStarter = context->debugStarterProcess();
    const QString templatePath = configuration->queueTemplateFile();
    m_submitCommand = configuration->queueSubmitCommand();
    m_cancelCommand = configuration->queueCancelCommand();
    if (!templatePath.isEmpty()) {
        QFile file(templatePath);
        if (!file.open(QIODevice::ReadOnly))
            throw new ExceptionBase(11001, QStringLiteral("could not open %0").replace(QLatin1String("%0"), templatePath));
        m_templateText = QString::fromLocal8Bit(file.readAll());
    }

    const int processes = launchParams.processCount;
    const int nodes = launchParams.nodeCount;
    const int threads = launchParams.openMpThreads;
    const bool findarch = configuration->useFindArch();
    const QString findarchPath = LaunchContextImpl::programPath(QStringLiteral("findarch"), true);
    auto libexec = [](const char *name) { return LaunchContextImpl::programPath(QString::fromLatin1(name), true); };
    auto bin = [](const char *name) { return LaunchContextImpl::programPath(QString::fromLatin1(name), false); };

    replace(QStringLiteral("PROGRAM_TAG"), program);
    // Must run while the tag is still there. With no arguments, a.out --args PROGRAM_ARGUMENTS_TAG
    // becomes a.out; replacing the tag alone would leave --args with nothing behind it.
    if (programArguments.isEmpty()) {
        static const QRegularExpression noArguments(QStringLiteral(" --?args +PROGRAM_ARGUMENTS_TAG\\b"));
        m_templateText.replace(noArguments, QString());
        m_submitCommand.replace(noArguments, QString());
        m_cancelCommand.replace(noArguments, QString());
    }
    replace(QStringLiteral("PROGRAM_ARGUMENTS_TAG"), programArguments);
    replace(QStringLiteral("NUM_PROCS_TAG"), QString::number(processes));
    replace(QStringLiteral("NUM_PROCS_PLUS_ONE_TAG"), QString::number(processes + 1));
    // Also fills the first half of NUM_NODES_TAGxPROCS_PER_NODE_TAG; with 4 nodes and 8 processes
    // per node the later replacement completes it to 4x8.
    replace(QStringLiteral("NUM_NODES_TAG"), QString::number(nodes));
    // A negative thread count leaves the tags empty, while 0 is written as 0.
    const QString threadText = threads < 0 ? QString(QLatin1String("")) : QString::number(threads);
    replace(QStringLiteral("OMP_NUM_THREADS_TAG"), threadText);
    replace(QStringLiteral("NUM_THREADS_TAG"), threadText);
    replace(QStringLiteral("NUM_NODES_PLUS_ONE_TAG"), QString::number(nodes + 1));
    replace(QStringLiteral("PROCS_PER_NODE_TAG"), QString::number(procsPerNode));
    replace(QStringLiteral("PROCS_PER_NODE_PLUS_ONE_TAG"), QString::number(procsPerNode + 1));

    // A separate list, because the MPI arguments and the launch line below take the debugger
    // arguments without --kyrroot; buildLaunchLine() adds that switch itself.
    QStringList allDebuggerArguments = debuggerArguments;
    if (debugStarter)
        allDebuggerArguments.prepend(QStringLiteral("--kyrroot"));
    const QString joinedArguments = allDebuggerArguments.join(QLatin1Char(' '));
    replace(QStringLiteral("KYR_DEBUGGER_ARGUMENTS_TAG"), joinedArguments);
    replace(QStringLiteral("CORVETH_BACKEND_ARGUMENTS_TAG"), joinedArguments);
    const QString backend = findarch ? findarchPath + QStringLiteral(" ") + libexec("corveth-backend") + QLatin1Char(' ') + joinedArguments
                                     : libexec("corveth-backend") + QLatin1Char(' ') + joinedArguments;
    replace(QStringLiteral("KYR_DEBUGGER_TAG"), backend);
    replace(QStringLiteral("CORVETH_BACKEND_TAG"), backend);
    const QString client = findarch ? findarchPath + QLatin1Char(' ') + bin("corveth-client") : bin("corveth-client");
    replace(QStringLiteral("KYR_CLIENT_TAG"), client);
    replace(QStringLiteral("CORVETH_CLIENT_TAG"), client);
    const QString mpirunWrapper =
        findarch ? findarchPath + QLatin1Char(' ') + bin("corveth-mpirun") : bin("corveth-mpirun");
    // MPIRUN_TAG is the tail of this tag and of CORVETH_MPIRUN_TAG, so both go before it;
    // otherwise KYR_ would be left in front of the launcher.
    replace(QStringLiteral("KYR_MPIRUN_TAG"), mpirunWrapper);
    replace(QStringLiteral("CORVETH_MPIRUN_TAG"), mpirunWrapper);
    replace(QStringLiteral("BSUB_SUBMIT_TAG"), libexec("bsub-submit"));
    replace(QStringLiteral("WORKING_DIRECTORY_TAG"), launchParams.workingDirectory);
    replace(QStringLiteral("INPUT_FILE_TAG"), inputFile);
    const QString mpiName = mpi->name();
    replace(QStringLiteral("MPI_TAG"), mpiName);
    const bool noMpi = mpiName == QLatin1String("none");
    // This tag and AUTO_MPI_ARGUMENTS_TAG end in MPI_ARGUMENTS_TAG and so go before it. For the
    // implementation named none, all three are emptied.
    replace(QStringLiteral("EXTRA_MPI_ARGUMENTS_TAG"), noMpi ? QString() : joinArguments(extraMpiArguments, true));
    replace(QStringLiteral("AUTO_MPI_ARGUMENTS_TAG"),
            noMpi ? QString()
                  : quotedTemplateList(mpi->autoMpiArguments(configuration, processes, nodes,
                                                             launchParams.mpcTaskCount, debuggerArguments,
                                                             QStringList())));
    // Differs from AUTO_MPI_ARGUMENTS_TAG in that the implementation also receives the extra
    // arguments.
    replace(QStringLiteral("MPI_ARGUMENTS_TAG"),
            noMpi ? QString()
                  : quotedTemplateList(mpi->autoMpiArguments(configuration, processes, nodes,
                                                             launchParams.mpcTaskCount, debuggerArguments,
                                                             extraMpiArguments)));
    replace(QStringLiteral("MPIRUN_TAG"),
            debugStarter ? mpi->starterCommand(configuration) : mpi->mpirunCommand(configuration));
    replace(QStringLiteral("DEBUG_STARTER_TAG"), debugStarter ? QStringLiteral("1") : QStringLiteral("0"));
    buildLaunchLine(program, programArguments, launchParams, extraMpiArguments, debuggerArguments, mpirunWrapper);
    const QString installation = ProductPaths::instance()->installationDirectory();
    replace(QStringLiteral("KYRPATH_TAG"), installation);
    replace(QStringLiteral("MORVANE_CORVETH_PATH_TAG"), installation);
    // Has to run before the launch line is inserted, or the texts would lack the prefix. The 10
    // characters cut off are the name and its equals sign, so the value abc is put in front of the
    // line as TOTALVIEW="abc".
    for (const QString &entry : launchParams.environment) {
        if (entry.startsWith(QLatin1String("TOTALVIEW=")))
            m_launchLine = QStringLiteral("TOTALVIEW=\"") + entry.mid(10) + QStringLiteral("\" ") + m_launchLine;
    }
    replace(QStringLiteral("AUTO_LAUNCH_TAG"), m_launchLine);
    replace(QStringLiteral("AUTOMATIC_LAUNCH_TAG"), m_launchLine);
    // Entries whose name ends in _TAG define further tags; MY_TAG = 5 is trimmed to the name
    // MY_TAG and the value 5. The built-in tags are already replaced by now, so an entry cannot
    // override their values.
    for (const QString &entry : launchParams.environment) {
        const QString name = entry.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = entry.section(QLatin1Char('='), 1, 1).trimmed();
        if (name.endsWith(QLatin1String("_TAG")))
            replace(name, value);
    }
    // The map runs in ascending key order, so a value may bring in a tag that a later key fills,
    // but not one of an earlier key.
    for (auto it = templateParameters.constBegin(); it != templateParameters.constEnd(); ++it)
        replace(it.key(), it.value());

    if (!templatePath.isEmpty())
        // Filled templates cannot be submitted by this build: the session
        // fails with an error that the queue launch handler reports.
        throw new ExceptionBase(11002, QStringLiteral("Error: queue template support not compiled."));
}

TemplateFiller::~TemplateFiller()
{
    if (!m_keepFilledTemplate && !m_filledTemplatePath.isEmpty() && QFile::exists(m_filledTemplatePath))
        QFile::remove(m_filledTemplatePath);
}

// Debugger arguments go in unquoted, the implementation's arguments each in double quotes. Wrapper
// corveth-mpirun with the debugger argument -x and the launcher arguments -n and 4 gives
// corveth-mpirun -x "-n" "4" and a closing space.
void TemplateFiller::buildLaunchLine(const QString &program, const QString &programArguments,
                                     const LaunchParams &params, const QStringList &extraMpiArguments,
                                     const QStringList &debuggerArguments, const QString &mpirunValue)
{
    m_launchLine = mpirunValue;
    if (context()->debugStarterProcess())
        m_launchLine += QStringLiteral(" --kyrroot");
    if (!debuggerArguments.isEmpty())
        m_launchLine += QLatin1Char(' ') + debuggerArguments.join(QLatin1Char(' '));
    const QStringList arguments =
        mpiVersion()->mpirunArguments(config(), params, extraMpiArguments, splitArguments(programArguments),
                                      QStringList(), program, debuggerArguments, false);
    if (!arguments.isEmpty()) {
        m_launchLine += QLatin1Char(' ');
        for (const QString &argument : arguments)
            m_launchLine += QLatin1Char('"') + argument + QStringLiteral("\" ");
    }
}

// Empty as long as the command needs a job id that is not yet filled in, so the bare tag is not
// run as an id. A command without the tag is available at once.
QString TemplateFiller::cancelCommand() const
{
    return m_cancelCommand.contains(QLatin1String(jobIdTag)) ? QString() : m_cancelCommand;
}

void TemplateFiller::setJobId(const QString &id)
{
    // The id comes from the queue's output and ends up on a command line:
    // only plain ids are taken, each as one quoted word.
    if (!isValidQueueJobId(id)) {
        qWarning("Ignoring the queue job id \"%s\": it holds characters a job id cannot have.",
                 id.toLocal8Bit().constData());
        return;
    }
    // Uses the tag up, so a second id finds nothing to replace. After a refused id the tag stays,
    // and a later valid one can still be taken.
    replace(QLatin1String(jobIdTag), shellQuoteEscapeDollar(id));
}

} // namespace internal
} // namespace launch
