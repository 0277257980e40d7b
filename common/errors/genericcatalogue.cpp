// The generic message catalogue: the messages for exceptions whose
// outermost code belongs to no family, and for families that decline.
//
// Its rules match the whole code path, so a rule can ask for a particular
// chain of codes ("1004, 9008, 9007") or for a chain at the inner end of
// the path. They are tried in order, start-up and launch failures first,
// then session, tree, queue and expression failures; the first that
// matches fills the record and the internal-error message is the last
// resort, so the record is always filled.
//
// A rule that sets its message replaces whatever a declining family left in
// the record's texts; a rule that appends keeps it. Texts that carry markup
// of their own are rich text, into which outside text (messages, debugger
// output, names) goes escaped.

#include "common/errors/exceptionhandler.h"

#include "config/kyrconfig.h"
#include "config/launchcontext.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vsystem2.h"
#include "gui/morphable.h"
#include "libs/util/pathstring.h"
#include "portal/maybe.h"
#include "portal/portal.h"
#include "portal/remotefileinfo.h"
#include "portal/remotepathchecker.h"

#include <memory>

namespace {

using Info = ExceptionHandler::ExceptionUiInfo;

// The help page on starting a program, for start-up failures.
const char *const startingProgramHelpPage =
    "general_troubleshooting_appendix/starting_a_program/index.html#starting-a-program";

// The leading "2" is the prefix that Qt's SIGNAL() macro puts on a signature, so this string can
// be given to a string-based connect. The compiler does not check it against the signal, so
// renaming the signal means changing this text too.
const char *const switchToOpenMPICompatSignal = "2switchToOpenMPICompat()";

// One object serves one exception. The constructor gathers the texts, the two rule methods compare
// the code path with their chains, and the matching rule writes its result through m_info. The
// helpers below the rules return nothing for the same reason: their result is what they leave in
// the record.
class GenericCatalogue
{
public:
    // Both the full texts and their shortened forms are prepared here, before it is known which
    // rule will match. Rules quote the short form in the message and put the full one in the
    // details.
    GenericCatalogue(const QString &path, const Exception &e, Info &info)
        : m_path(path)
        , m_info(info)
        , c(ExceptionHandler::catalogueValues())
        , m_messages(e.messages())
        , m_first(ExceptionHandler::firstMessage(e))
        , m_last(ExceptionHandler::lastMessage(e))
        , m_output(e.runOutput())
        , m_output5(ExceptionHandler::truncateText(m_output, 5, 80))
        , m_first5(ExceptionHandler::truncateText(m_first, 5, 80))
    {
    }

    // Both rule methods return true when a rule matched and false with the record untouched, so
    // the caller can go on to the next group or to the last resort.
    bool startupAndLaunchRules();
    bool sessionRules();

private:
    // Texts are looked up through ExceptionHandler's tr rather than one of this class's own, so
    // their translations belong to the context that function uses.
    static QString tr(const char *text) { return ExceptionHandler::tr(text); }

    // The code path is exactly this chain.
    bool is(const char *chain) const { return m_path == QLatin1String(chain); }
    // The code path is this chain or ends with it, whole codes only:
    // "2001, 3007, 9011" ends with "3007, 9011", "13007, 9011" does not.
    bool endsWith(const char *chain) const
    {
        // Putting the separator in front of the chain is what enforces whole codes. It works
        // because path and chains are written alike, with a comma and one space between codes; a
        // chain typed without the space would not match.
        return is(chain) || m_path.endsWith(QLatin1String(", ") + QLatin1String(chain));
    }

    // Starts the message afresh, so it has to come before any step that appends to m_info.message.
    // The details and the extra button are not touched: a rule that wants them sets them itself,
    // and details left by a declining family stay unless the rule assigns its own.
    void set(int type, const QString &message)
    {
        m_info.type = type;
        m_info.message = message;
        // Without this, rich text left by a declining family would remain in the record beside the
        // new plain message.
        m_info.htmlMessage.clear();
    }
    // Nothing is escaped here. The argument must be finished rich text, with outside text already
    // passed through richArgument by the rule.
    void setRich(int type, const QString &html)
    {
        m_info.type = type;
        m_info.htmlMessage = html;
    }

    // An empty message list gives an empty string, which the "5010" rule relies on to leave out
    // its sentence about the command tried.
    QString messagesJoined(const char *separator) const { return m_messages.join(QLatin1String(separator)); }
    // The message list joined by line feeds and shortened for quoting.
    QString messagesTruncated() const { return ExceptionHandler::truncateText(messagesJoined("\n"), 5, 80); }
    // output5, and one more line feed when it does not end with one.
    QString output5Line() const
    {
        // Empty output would come back as a single line feed, so callers test m_output before they
        // quote this.
        return m_output5.endsWith(QLatin1Char('\n')) ? m_output5 : m_output5 + QLatin1Char('\n');
    }

    QString commWorldText() const;
    static QString findCleanupProgram();
    static bool programOnPath(const QString &program);

    void couldNotStart(const QString &quoted);
    void unexpectedExit();
    void startupEnvironmentFailure();
    void startupTooSlow();
    void backendExited();
    void versionMismatch();

    // Members are initialized in the order they are declared here, whatever the constructor's list
    // says. m_output5 is computed from m_output and m_first5 from m_first, so the full texts must
    // stay declared ahead of the shortened ones.
    const QString m_path;
    // The caller's record, held by reference and written in place; it has to outlive this object.
    Info &m_info;
    const ExceptionHandler::CatalogueValues c;
    const QStringList m_messages;
    const QString m_first;
    const QString m_last;
    const QString m_output;
    const QString m_output5;
    const QString m_first5;
};

// "(currently VALUE)" with the MPI_COMM_WORLD value the launch side reports
// for the configuration, "unknown" when it cannot tell.
QString GenericCatalogue::commWorldText() const
{
    // This default survives in two cases: there is no configuration, or the launch context returns
    // a Maybe that is not valid. With a reported value of 91 the result is "(currently 91)".
    QString value = tr("unknown");
    if (KyrConfig *config = KyrConfig::instance()) {
        // The context is created for this one question and belongs to this function; the
        // unique_ptr deletes it when the block is left.
        const std::unique_ptr<LaunchContext> context(config->createLaunchContext());
        const Maybe<QString> world = context->getCommWorldStr();
        if (world.isValid())
            value = world.value();
    }
    return QLatin1String("(currently ") + value + QLatin1Char(')');
}

// The program that clears stale semaphores on the far side: "cleanipcs" on
// the path, else sbin/cleanipcs beside the bin directory of mpirun when it
// exists and is executable. Empty when there is none or the far side does
// not answer.
QString GenericCatalogue::findCleanupProgram()
{
    // This runs while another error is already being described, so a failing lookup must not raise
    // a second one. The lookups throw pointers, which the handler owns and deletes; the function
    // then falls through to the empty result and the user merely loses the hint.
    try {
        Portal *portal = Portal::instance();
        const RemotePathChecker cleanipcs = portal->getPathChecker(QStringLiteral("cleanipcs"));
        if (cleanipcs.success())
            return cleanipcs.path();
        const RemotePathChecker mpirun = portal->getPathChecker(QStringLiteral("mpirun"));
        if (!mpirun.success())
            return QString();
        // Two steps up from the program: /opt/mpi/bin/mpirun gives the directory /opt/mpi/bin,
        // whose parent /opt/mpi is the prefix, and the candidate becomes /opt/mpi/sbin/cleanipcs.
        const QString binDirectory = PathString(mpirun.path()).path();
        // With no directory to start from, the prefix would be empty too and the candidate would
        // turn into /sbin/cleanipcs, which has nothing to do with the mpirun that was found.
        if (binDirectory.isEmpty())
            return QString();
        QString prefix = PathString(binDirectory).path();
        // Avoids a doubled slash in the candidate. For an mpirun in /bin the prefix "/" is chopped
        // to nothing and the candidate is "/sbin/cleanipcs".
        while (prefix.endsWith(QLatin1Char('/')))
            prefix.chop(1);
        const QString candidate = prefix + QLatin1String("/sbin/cleanipcs");
        const RemoteFileInfo info = portal->getFileInfo(candidate);
        // Both conditions matter because the path is shown to the user as a command to run.
        if (info.exists && info.isExecutable)
            return candidate;
    } catch (ExceptionBase *error) {
        delete error;
    }
    return QString();
}

// A lookup that throws counts as "not found". The answer merely chooses between two hints, so the
// difference is not worth reporting.
bool GenericCatalogue::programOnPath(const QString &program)
{
    try {
        return Portal::instance()->getPathChecker(program).success();
    } catch (ExceptionBase *error) {
        delete error;
    }
    return false;
}

// The target could not be started; `quoted` is the debugger's text, empty
// when there is none.
void GenericCatalogue::couldNotStart(const QString &quoted)
{
    // Callers pass the shortened text and store the full one in the details themselves, after this
    // call. The three arguments go in through one arg() call, so a "%1" inside the debugger's text
    // is left as it is and not taken for a placeholder.
    if (!quoted.isEmpty())
        set(1, tr("%1 could not start %2.\nCheck that it exists and is a valid executable.\n"
                  "The debugger provided the following output:\n%3")
                   .arg(c.product, c.target, quoted));
    else
        set(1, tr("%1 could not start %2.\nCheck that it exists and is a valid executable.").arg(c.product, c.target));
}

// A started program ended: the first message is "exit code;exit kind;
// command line", the command line being everything after the second ";".
void GenericCatalogue::unexpectedExit()
{
    // For "139;exit;/opt/app/run -n 4" the separators are at 3 and 8, which gives the code "139",
    // the kind "exit" and the command line "/opt/app/run -n 4". No further ";" is looked for, so a
    // command line may contain some.
    const int firstSeparator = m_first.indexOf(QLatin1Char(';'));
    const int secondSeparator = firstSeparator < 0 ? -1 : m_first.indexOf(QLatin1Char(';'), firstSeparator + 1);
    // A message without any separator is taken whole as the exit code; kind and command line are
    // then empty.
    const QString exitCodeText = firstSeparator < 0 ? m_first : m_first.left(firstSeparator);
    // The length is 8 - 3 - 1 = 4 in the example above. With one separator there is no second
    // position, and the length -1 makes mid() take everything up to the end.
    const QString exitKind = firstSeparator < 0
        ? QString()
        : m_first.mid(firstSeparator + 1, secondSeparator < 0 ? -1 : secondSeparator - firstSeparator - 1);
    const QString commandLine = secondSeparator < 0 ? QString() : m_first.mid(secondSeparator + 1);

    // Skipping empty parts ignores leading blanks, and value(0) gives an empty string where at(0)
    // would be out of range on an empty command line.
    const QString executable = commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0);
    // Without a command line the program cannot be named, so the launcher's name stands in for it.
    const QString name = executable.isEmpty() ? c.launcher : PathString(executable).fileName();

    bool numeric = false;
    const int exitCode = exitCodeText.trimmed().toInt(&numeric, 10);
    // The kind "crash" wins over the number. Otherwise the code is quoted when it is a decimal
    // number other than 0; a zero or an unreadable code gives the wording without a number, since
    // neither would explain an unexpected exit.
    if (exitKind == QLatin1String("crash"))
        set(1, tr("%1 crashed.").arg(name));
    else if (numeric && exitCode != 0)
        set(1, tr("%1 exited unexpectedly with exit code %2.").arg(name, QString::number(exitCode)));
    else
        set(1, tr("%1 exited unexpectedly.").arg(name));

    // The two are equal when the command line is a bare program without arguments or extra blanks.
    // The details are assigned here, not appended to, so whatever was in them is dropped.
    if (commandLine == executable)
        m_info.details = tr("Executable: %1").arg(executable);
    else
        m_info.details = tr("Command line: %1").arg(commandLine);

    // Has to follow the assignments above, because it appends to both texts: the shortened output
    // to the message, the full output to the details.
    if (!m_output.isEmpty()) {
        m_info.message += QLatin1String("\n\n") + m_output5;
        m_info.details += QLatin1Char('\n') + m_output;
    }
}

// The target failed before the programming model's environment was set up.
void GenericCatalogue::startupEnvironmentFailure()
{
    set(1, tr("%1 encountered an error before it initialized the %2 environment.\n").arg(c.Target, c.model));
    // The message was started afresh by set(), but the details are appended to, so details left by
    // a declining family stay in front of these.
    if (!m_first.isEmpty()) {
        m_info.message += m_first5 + QLatin1Char('\n');
        m_info.details += m_first + QLatin1Char('\n');
    }
    if (!m_output.isEmpty()) {
        m_info.message += tr("The debugger provided the following output:\n\n%1\n").arg(m_output5);
        // Either way the text now ends with two line feeds: output "x" gets one from the template
        // and one here, while "x\n" brings its own. The semaphore hint that may follow is thus set
        // off by a blank line.
        if (!m_output5.endsWith(QLatin1Char('\n')))
            m_info.message += QLatin1Char('\n');
        m_info.details += m_output;
    }

    // The full output is searched, since the shortened copy may have lost the line. The far side
    // is asked for the program only when the text occurs, which spares the other failures a remote
    // lookup.
    const QString cleanup = m_output.contains(QLatin1String("semget failed")) ? findCleanupProgram() : QString();
    // When a program was found the message stays plain, as set() left htmlMessage empty. Otherwise
    // the rich text is appended to that empty string and so makes up the whole of htmlMessage.
    if (!cleanup.isEmpty()) {
        m_info.message += tr("Try running %1 to clean up any stale semaphores.").arg(cleanup);
    } else {
        // The remedy becomes the message shown; the first message and the
        // output stay in the details.
        m_info.htmlMessage +=
            tr("Check that %3 is using the correct %4 implementation for your system and that you can start %4 "
               "programs without %3. If you accidentally configured your job to use %4, deselect it.<br><br>See "
               "<a href=\"%1\">\"Starting a program\"</a> in the user guide for help troubleshooting startup "
               "issues.<br><br>If you require assistance, contact support at %2.")
                .arg(ExceptionHandler::richArgument(QLatin1String(startingProgramHelpPage)),
                     ExceptionHandler::richArgument(c.supportAddress), ExceptionHandler::richArgument(c.product),
                     ExceptionHandler::richArgument(c.model));
    }
}

// Processes took too long to connect during start-up.
void GenericCatalogue::startupTooSlow()
{
    // The rich text is collected in a local string and stored at the very end, while the details
    // are appended to the record along the way. Each piece of outside text needs its own call of
    // this shorthand before it joins the string.
    const auto rich = ExceptionHandler::richArgument;
    QString html = ExceptionHandler::richText(
        tr("One or more processes took too long connecting to %1 and starting up:\n").arg(c.product));
    if (!m_first.isEmpty()) {
        html += QLatin1String("   ") + rich(m_first) + QLatin1String("<br>");
        m_info.details += m_first + QLatin1Char('\n');
    }
    if (!m_output.isEmpty()) {
        html += ExceptionHandler::richText(tr("The debugger provided the following output:\n%1"))
                    .arg(rich(output5Line()));
        m_info.details += m_output;
    }
    // The advice about the MPI implementation makes sense only for multi-process sessions; a
    // single process is told just how to switch the timeout off.
    if (Morphable::isMultiProcess())
        html += ExceptionHandler::richText(
                    tr("Check that %1 is using the correct %2 implementation, or try selecting \"generic\", then "
                       "contact %5 for assistance.\n\nNote: Some %2 implementations might need to be configured "
                       "with <tt>--enable-debug</tt> (or similar) to work with %1.\n\nYou can disable this timeout "
                       "by setting the <tt>%3NO_TIMEOUT environment</tt> variable before you launch %4."))
                    .arg(rich(c.product), rich(c.model), rich(c.envPrefix), rich(c.suite), rich(c.supportTeam));
    else
        html += ExceptionHandler::richText(tr("You can disable this timeout by setting the <tt>%1NO_TIMEOUT</tt> "
                                              "environment variable before you launch %2."))
                    .arg(rich(c.envPrefix), rich(c.suite));
    // Replaces htmlMessage as a whole, so rich text from a declining family does not end up in
    // front of this one.
    setRich(2, html);
}

// At present no path can satisfy two of these tests, as the exact chains differ and so do the
// inner ends. A new rule for a shorter end, say endsWith("9011"), would have to come after the
// longer ones such as "3007, 9011", or it would take their paths.
bool GenericCatalogue::startupAndLaunchRules()
{
    const auto rich = ExceptionHandler::richArgument;

    if (is("11001")) {
        set(1, tr("%1 cannot open the template queue file you selected.\nCheck that it exists and is readable.")
                   .arg(c.product));
    } else if (is("11002")) {
        set(1, tr("%1 cannot open a temporary file for writing.\nCheck that your file system is not full and try "
                  "setting TMPDIR.\nIf this error persists, contact %2 for assistance.")
                   .arg(c.product, c.supportTeam));
    } else if (is("1004, 9008, 9007")) {
        // This chain quotes the debugger's run output, whereas "1004, 9007" below quotes the first
        // message. In both, the full text goes to the details and only when there is some.
        couldNotStart(m_output.isEmpty() ? QString() : m_output5);
        if (!m_output.isEmpty())
            m_info.details = m_output;
    } else if (is("1004, 9007")) {
        // The same code path has two readings. With several processes and a valid MPI
        // implementation it is reported as a missing MPI_Init; in all other cases it is an
        // ordinary failure to start the target. isValid() is asked before isMpi(), and the &&
        // stops at the first that fails.
        if (Morphable::isMultiProcess() && c.mpi.isValid() && c.mpi.isMpi()) {
            // The two templates number their placeholders differently: the support team is %4 when
            // there is text to quote and %3 when there is not, so the argument lists must not be
            // swapped.
            if (!m_first.isEmpty()) {
                set(1, tr("%1 could not find MPI_Init in %2 on one of the node machines.\nCheck it is an MPI "
                          "executable, exists on the node, is executable, and calls MPI_Init.\nIf this error "
                          "re-occurs, contact %4 for assistance.\nThe debugger provided the following output:\n%3")
                           .arg(c.product, c.target, m_first5, c.supportTeam));
                m_info.details = m_first;
            } else {
                set(1, tr("%1 could not find MPI_Init in %2 on one of the node machines.\nCheck it is an MPI "
                          "executable, exists on the node, is executable, and calls MPI_Init.\nIf this error "
                          "re-occurs, contact %3 for assistance.")
                           .arg(c.product, c.target, c.supportTeam));
            }
        } else {
            couldNotStart(m_first.isEmpty() ? QString() : m_first5);
            if (!m_first.isEmpty())
                m_info.details = m_first;
        }
    } else if (is("1027")) {
        set(2, tr("The program cannot be played or stepped because you have inserted too many hardware "
                  "breakpoints/watchpoints. Try deleting, disabling or pinning some breakpoints or watchpoints.\n\n"
                  "If you get this error message right after inserting a watchpoint on the element of an array, "
                  "pinning the watchpoint to an address might resolve this issue."));
    } else if (endsWith("3007, 9011")) {
        set(1, tr("%1 could not execute malloc inside %2.\nCheck that it is linked with mpi and contact %5 for "
                  "assistance.\nIt might be possible to bypass this phase of the startup by setting the environment "
                  "variable %3DONT_GET_RANK to 1 and restarting %4.")
                   .arg(c.product, c.target, c.envPrefix, c.suite, c.supportTeam));
    } else if (endsWith("3008, 9011")) {
        set(1, tr("%1 could not execute MPI_Comm_rank inside %2.\nCheck that it is linked with a debug-enabled mpi "
                  "and contact %3 for assistance.")
                   .arg(c.product, c.target, c.supportTeam));
    } else if (endsWith("3090, 9011")) {
        set(1, tr("A fatal error occurred executing MPI_Comm_rank inside %1.\n\nThis could be because the MPI "
                  "implementation in %2's settings is incorrect, or because %2 has chosen the wrong value for "
                  "MPI_COMM_WORLD. Please try a different MPI in the %3.\n\nAlternatively, you can override %2's "
                  "choice of MPI_COMM_WORLD value %4 with the environment variable %5MPI_COMM_WORLD if you know the "
                  "correct value. The correct value is usually defined in the mpi.h header file.\n\nIf this error "
                  "still occurs, you can bypass this message by setting the environment variable %5DONT_GET_RANK "
                  "to 1.")
                   .arg(c.target, c.product, c.optionsTitle, commWorldText(), c.envPrefix));
    } else if (endsWith("3009, 9011")) {
        set(1, tr("%1 could not get the MPI rank of a target process.\nCheck %2 can be executed without %1 and is "
                  "linked with a debug-enabled MPI and contact %3 for assistance.")
                   .arg(c.product, c.target, c.supportTeam));
    } else if (endsWith("9014, 9011")) {
        startupEnvironmentFailure();
    } else if (endsWith("9017, 9011")) {
        set(1, tr("%1 encountered an error before it initialized the %2 environment.\n\nThe directory you launched "
                  "%3 from is not accessible on the nodes.\n\n")
                   .arg(c.Target, c.model, c.product));
        // Unlike startupEnvironmentFailure(), this rule assigns the details and so drops what they
        // held before.
        if (!m_output.isEmpty()) {
            m_info.message += tr("The debugger provided the following output:\n%1").arg(output5Line());
            m_info.details = m_output;
        }
    } else if (is("9003, 9007")) {
        set(1, tr("Select a target program to debug."));
    } else if (is("6001")) {
        set(1, tr("Your allocated port is currently in use by another application.\nThis might be another %1 "
                  "session, or a %2 program left running if %3 was ended incorrectly.\nYou must end the running "
                  "process before %3 can start a new session.")
                   .arg(c.suite, c.model, c.product));
    } else if (is("16011")) {
        set(1, tr("%1 cannot listen on the required port:\n%2\nCheck that nothing else is listening on that port.")
                   .arg(c.product, m_messages.isEmpty() ? tr("<unknown>") : m_first));
    } else if (is("5009")) {
        set(1, tr("%1 could not determine the hostname of this machine.\nCheck that it is configured correctly and "
                  "contact %2 for assistance.")
                   .arg(c.product, c.supportTeam));
    } else if (is("5010")) {
        // An exact, case-sensitive comparison with the implementation's internal name; the name
        // shown to the user is displayName().
        if (c.mpi.name() == QLatin1String("mpich 2 mpmd")) {
            set(1, tr("%1 could not launch debuggers as %2 is not present in early releases of MPICH 2.\n\nTry "
                      "selecting MPICH 2 as the MPI Implementation in the %3 instead of %4.")
                       .arg(c.product, c.mpi.defaultLauncher(), c.optionsTitle, c.mpi.displayName()));
        } else {
            set(1, tr("%1 could not find and execute your job launch command.\n").arg(c.product));
            // Several messages are all shown within the one pair of quotes, separated by blank
            // lines. With no message the sentence is left out rather than quoting nothing.
            const QString tried = messagesJoined("\n\n");
            if (!tried.isEmpty())
                m_info.message += tr("%1 tried to run \"%2\"\n").arg(c.product, tried);
            // Finding a program called "module" is taken as a sign that the system uses
            // environment modules, which makes a missing module the likelier cause. If the lookup
            // fails, the plain hint about the path is given.
            if (programOnPath(QStringLiteral("module")))
                m_info.message += tr("Make sure that you have the correct %1 environment modules loaded before you "
                                     "start %2.")
                                      .arg(c.model, c.suite);
            else
                m_info.message += tr("Check that it is in your path and is executable.");
        }
    } else if (is("5011")) {
        set(1, tr("%1 could not find libexec/%2.\nCheck that your %3 installation has not become corrupted and that "
                  "'%2' exists in your %3 bin directory.")
                   .arg(c.product, c.backendName, c.suite));
    } else if (is("5053")) {
        set(1, tr("%1 could not start %2 using '%3'.").arg(c.product, c.target, m_first));
    } else if (is("5090")) {
        set(1, tr("Cannot use heterogeneous system support: %1").arg(m_first));
    } else if (is("5091")) {
        set(1, tr("Could not determine FX10 job description: %1").arg(m_first));
    } else if (is("5016") || is("5086")) {
        // Both codes rely on the three-part first message that unexpectedExit() takes apart.
        unexpectedExit();
    } else if (is("4002, 9007")) {
        set(1, tr("%1 could not find the debug interface requested.\nCheck that you can execute the selected "
                  "debugger on each active node.")
                   .arg(c.product));
    } else if (is("4015")) {
        // The template is converted by richText() first and the escaped arguments are filled in
        // afterwards, so the outside text does not go through that conversion itself.
        setRich(1, ExceptionHandler::richText(
                       tr("%1 could not start a companion program to debug one or more SMP/forked processes.\nCheck "
                          "the environment variable <tt>%2</tt> on each node, and contact %3 for assistance."))
                       .arg(rich(c.product), rich(c.pathVariable), rich(c.supportTeam)));
    } else if (is("5015")) {
        // There may be no session object this early; the connection details are then simply empty
        // in the sentence.
        VSystem2 *system = VSystem2::instance();
        const QString details = system ? system->userConnectionDetails() : QString();
        if (Morphable::isMultiProcess())
            set(2, tr("One or more processes did not connect to %1 %2 during startup.\nTry starting the job with %3, "
                      "check the node environments, then contact %6 for assistance.\nIf these processes remain on "
                      "the cluster they must be manually killed.\nYou can disable this timeout by setting the "
                      "%4NO_TIMEOUT environment variable before you launch %5.")
                       .arg(c.product, details, c.launcher, c.envPrefix, c.suite, c.supportTeam));
        else
            set(2, tr("%1 did not connect to %2 %3 during startup.\nTry starting it at the command prompt, check the "
                      "node environments, then contact %6 for assistance.\nIf it remains on the cluster then it "
                      "must be killed manually.\nYou can disable this timeout by setting the %4NO_TIMEOUT "
                      "environment variable before you launch %5.")
                       .arg(c.Target, c.product, details, c.envPrefix, c.suite, c.supportTeam));
    } else if (is("5057")) {
        startupTooSlow();
    } else {
        return false;
    }
    return true;
}

// The backend exited: nothing to say once the whole job has finished.
void GenericCatalogue::backendExited()
{
    // The job is over, so only the type is set and the texts stay as they were. Requiring at least
    // one process means that a backend which exits before any process exists is still reported.
    if (VProcess::allFinished() && VProcess::processCount() >= 1) {
        m_info.type = 4;
        return;
    }
    set(1, tr("The %1 backend (%2) exited with an error, details follow:\n").arg(c.suite, c.backendName)
               + messagesTruncated());
    // The message quotes the shortened list; the complete one is kept here.
    m_info.details = messagesJoined("\n");
    // The advice and the button go together: the text names the mode and the signal is what the
    // button is to trigger. Both are left out for other MPI implementations, where the switch
    // would be pointless.
    if (isOpenMpiSession()) {
        m_info.message += tr("\n\nTry selecting OpenMPI (Compatibility) as the MPI Implementation in the %1.")
                              .arg(c.optionsTitle);
        m_info.extraButtonText = tr("Switch to OpenMPI Compatibility Mode");
        m_info.extraButtonSignal = switchToOpenMPICompatSignal;
    }
}

// The front end and the backend are of different versions; the first
// message holds the two, separated by "," or else by "/".
void GenericCatalogue::versionMismatch()
{
    // "7.1, 7.2" splits at the comma, and the blank is trimmed when the message is built.
    // "7.1/7.2" yields a single part here and is split again at the slash. A comma takes
    // precedence if both occur.
    QStringList versions = m_first.split(QLatin1Char(','));
    if (versions.size() == 1)
        versions = m_first.split(QLatin1Char('/'));
    // Anything but exactly two parts counts as unreadable, and both versions are then shown as
    // "unknown". The check also guards the at(0) and at(1) below.
    if (m_messages.isEmpty() || versions.size() != 2)
        versions = QStringList{tr("unknown"), tr("unknown")};
    set(1, tr("The frontend version (%1) and the %2 version (%3) do not match.")
               .arg(versions.at(0).trimmed(), c.backendName, versions.at(1).trimmed()));
    KyrConfig *config = KyrConfig::instance();
    // A template can only be to blame when the job goes through a queue, so the hint needs a
    // session, a configuration and queue submission. The configuration is tested for null before
    // it is used.
    if (VSystem2::instance() && config && config->isQueueSubmission())
        m_info.message += QLatin1Char('\n')
            + tr("Check your queue template file is not using a hard-coded path to %1.").arg(c.backendName);
}

// Reached only after the start-up rules have declined. Its one test of the inner end,
// endsWith("5014"), accepts "5014" alone and "1004, 5014" but not "15014", and that rule quotes
// the last message where its neighbours quote the first.
bool GenericCatalogue::sessionRules()
{
    const auto rich = ExceptionHandler::richArgument;

    if (is("5041")) {
        // Counts as handled even when backendExited() sets nothing but the type; returning false
        // would bring up the internal-error message at the end of a finished job.
        backendExited();
    } else if (is("5042")) {
        setRich(1, ExceptionHandler::richText(
                       tr("%1 could not read the process table from rank 0.\nCheck that the MPICH libraries and your "
                          "executable have not been stripped of symbols.\nYou might also want to recompile MPICH "
                          "with the <tt>--enable-debug</tt> option."))
                       .arg(rich(c.product)));
    } else if (is("5043")) {
        setRich(1, ExceptionHandler::richText(
                       tr("%1 could not read the process table from %2.\nCheck that the OpenMPI libraries and your "
                          "executable have not been stripped of symbols.\nYou might also want to recompile OpenMPI "
                          "with the <tt>--enable-debug</tt> option.\n\nIf it still does not work, try selecting "
                          "OpenMPI (Compatibility) as the MPI Implementation in the %3."))
                       .arg(rich(c.product), rich(c.launcher), rich(c.optionsTitle)));
        // Offered without asking isOpenMpiSession(), as backendExited() does, because the text of
        // this rule is about OpenMPI in any case.
        m_info.extraButtonText = tr("Switch to OpenMPI Compatibility Mode");
        m_info.extraButtonSignal = switchToOpenMPICompatSignal;
    } else if (is("5044")) {
        set(1, tr("%1 could not read the process table from %2.\nCheck that your %3 libraries and your executable "
                  "have not been stripped of symbols.\nYou might also need to recompile your %3 libraries with debug "
                  "information.")
                   .arg(c.product, c.launcher, c.model));
    } else if (is("5045")) {
        set(1, tr("%1 cannot start %2.\n%3").arg(c.product, c.target, m_first));
    } else if (is("5073")) {
        set(1, tr("The job must be restarted for the shared directory changes to take effect."));
    } else if (is("16001")) {
        // The launch side's message says why: the program it could not
        // start, or that the suite's remote programs are not installed.
        const QString reason = m_first.isEmpty() ? QString() : m_first + QLatin1Char('\n');
        set(1, tr("The root treeserver failed to start.\n%1Contact support at %2.").arg(reason, c.supportAddress));
    } else if (is("16004") || is("16005")) {
        // The two codes differ only in this heading. It is joined to the messages with +, not
        // arg(), so a percent sign in them has no effect.
        const QString heading = is("16004") ? tr("The root tree node exited with an error, details follow:")
                                            : tr("A tree node exited with an error, details follow:");
        set(1, heading + QLatin1Char('\n') + messagesTruncated() + QLatin1Char('\n')
                   + tr("Contact support at %1.").arg(c.supportAddress));
        m_info.details = messagesJoined("\n");
    } else if (is("16006")) {
        if (!m_first.isEmpty()) {
            set(1, tr("The root tree node did not send the expected output.\nIt sent this instead:\n%1\nContact "
                      "support at %2.")
                       .arg(m_first5, c.supportAddress));
            m_info.details = m_first;
        } else {
            // Nothing came back to quote; still say what went wrong.
            set(1, tr("The root tree node did not send the expected output.\nContact support at %1.")
                       .arg(c.supportAddress));
        }
    } else if (is("16007")) {
        set(1, tr("The root tree node session is invalid.\nIt sent this:\n%1\nContact support at %2.")
                   .arg(m_first5, c.supportAddress));
        m_info.details = m_first;
    } else if (is("16008")) {
        set(1, tr("The root tree node session file could not be found.\n%1\nCheck that the shared directory exists "
                  "and is writable by you.")
                   .arg(m_first));
    } else if (is("5054")) {
        // The configuration may be missing; the expression is then shown as empty instead of being
        // read through a null pointer.
        KyrConfig *config = KyrConfig::instance();
        set(1, tr("The job regexp failed to match the output from the submit command.\nJob regexp: %1\nOutput:\n%2"
                  "\n\nContact support at %3 if you continue to have problems.")
                   .arg(config ? config->queueJobRegExp() : QString(), m_first5, c.supportAddress));
        m_info.details = m_first;
    } else if (is("5056")) {
        set(2, tr("The job seemed to submit to the queue but did not show up in the queue output.\nThis is often "
                  "caused by a problem with the queue submission template.\nCheck the output from your queue script "
                  "for any hints.\n\nContact support at %1 if you continue to have problems.")
                   .arg(c.supportAddress));
    } else if (is("5055")) {
        set(2, tr("The job disappeared from the queue but failed to connect to %1.\nThis is often caused by a "
                  "problem with the queue submission template.\nCheck the output from your queue script for any "
                  "hints.\n\nContact support at %2 if you continue to have problems.")
                   .arg(c.product, c.supportAddress));
    } else if (is("5058")) {
        set(1, tr("An unexpected response was received from the debugger.\nThe session is in an inconsistent state "
                  "and cannot continue.\n\nContact support at %1 if you continue to have problems.")
                   .arg(c.supportAddress));
    } else if (is("4020") || is("3003")) {
        set(1, m_first);
    } else if (is("3024")) {
        set(2, tr("The array could not be exported/visualized because the elements are not a supported basic "
                  "type."));
    } else if (is("3039")) {
        set(2, tr("Invalid expression entered for the bounds of a dimension: %1.").arg(m_first));
    } else if (is("3025")) {
        set(2, tr("The element expression is invalid:\n%1").arg(m_first5));
        // The message carries the shortened error, so the complete text has to be kept here; the
        // filter rule below does the same.
        m_info.details = m_first;
    } else if (endsWith("5014")) {
        set(1, tr("Unexpected connection from %1.\nCheck that your %2 implementation and host/node files are "
                  "correct, then contact %3 for assistance.")
                   .arg(m_last, c.model, c.supportTeam));
    } else if (is("3026")) {
        set(2, tr("The filter expression is invalid:\n%1").arg(m_first5));
        m_info.details = m_first;
    } else if (is("5059")) {
        set(1, tr("The queue submit command exited with an error.\n") + messagesTruncated());
        m_info.details = messagesJoined("\n");
    } else if (is("4025")) {
        versionMismatch();
    } else if (is("5060")) {
        set(2, m_first);
    } else if (is("18001") || is("18002")) {
        set(1, m_first);
    } else if (is("5087")) {
        set(1, tr("Unfortunately, MPICH 3.0.3 and 3.0.4 do not work with %1 due to a defect. Please use MPICH 3.1 or "
                  "later instead.")
                   .arg(c.suite));
    } else if (is("5101")) {
        // Whatever a declining family left in the message stays in front.
        m_info.type = 1;
        // Going round set() is what preserves the earlier text. With "Copy failed. " already
        // present and the first message "Disk full", the result is "Copy failed. Disk full"; no
        // separator is added between the two.
        m_info.message += tr("%1").arg(m_first);
    } else {
        return false;
    }
    return true;
}

} // namespace

// The entry point for paths that no family has handled. It may find texts already in the record,
// and the matching rule decides whether they are replaced or kept.
void ExceptionHandler::parseGenericException(const QString &codePath, const Exception &e, ExceptionUiInfo &info)
{
    GenericCatalogue catalogue(codePath, e, info);
    // The || gives the order: the session rules run only when the start-up rules return false, and
    // the last resort below is reached only when both do.
    if (catalogue.startupAndLaunchRules() || catalogue.sessionRules())
        return;
    internalErrorMessage(codePath, e, info);
}
