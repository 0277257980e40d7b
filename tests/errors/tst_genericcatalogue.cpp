// The generic message catalogue: code paths and messages in, the record
// out, through the handler's dispatch.

#include "cataloguefixture.h"
#include "testmain.h"

#include "common/texthelpers.h"
#include "config/kyrconfig.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTranslator>
#include <QSignalSpy>
#include <QTest>

using namespace CatalogueFixture;

namespace {

// Expected text for a path that no rule matches, such as 12345 or 13007, 9011. The two-argument
// arg() fills both markers in one pass, so a percent sequence in the path could not be taken for a
// marker by the second value.
QString internalError(const QString &path)
{
    return QStringLiteral("Internal error: %1\nIf you can reproduce this problem, contact support at %2.")
        .arg(path, supportAddress());
}

// Turns the short key of a data row into the MPI record the session is started with, so the tables
// can stay plain strings. Keys are compared exactly, and a new key needs a branch here or it falls
// through to the default record.
MPIVersionInfo mpiByKey(const QString &key)
{
    if (key == QLatin1String("mpi"))
        return mpi(QStringLiteral("generic"), QStringLiteral("generic"), QStringLiteral("Generic"));
    if (key == QLatin1String("openmpi"))
        return mpi(QStringLiteral("openmpi"), QStringLiteral("openmpi"), QStringLiteral("Open MPI"));
    // The only key that passes both optional program names. Row 5010 uses it to reach the text on
    // early MPICH 2 releases.
    if (key == QLatin1String("mpich2"))
        return mpi(QStringLiteral("mpich 2 mpmd"), QStringLiteral("mpich"), QStringLiteral("MPICH 2 (MPMD)"),
                   QStringLiteral("mpirun"), QStringLiteral("mpiexec"));
    // Same three leading values as openmpi, so rules that test for Open MPI apply as well. The
    // added path ends in mpiexec.hydra, and the process table row expects that file name, without
    // its directory, in the message.
    if (key == QLatin1String("hydra"))
        return mpi(QStringLiteral("openmpi"), QStringLiteral("openmpi"), QStringLiteral("Open MPI"),
                   QStringLiteral("/usr/bin/mpiexec.hydra"));
    // Reached by the empty key, as in the row with one unconnected process, and by a misspelt one.
    // The session then starts with a default-constructed record and the test gives no warning of
    // it.
    return MPIVersionInfo();
}

// Marks every text translated under the handler's context.
class MarkingTranslator : public QTranslator
{
public:
    // Prefixes the source text instead of looking anything up, so a test can see which strings
    // went through translation and whether that happened before their markers were filled.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "ExceptionHandler") == 0)
            return QLatin1String("[T]") + QString::fromUtf8(sourceText);
        // A null string tells Qt that this translator has no entry, and the lookup goes on to the
        // source text. Texts from other contexts therefore stay unmarked.
        return QString();
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator() reports failure
    // for an empty one. Without this override the QVERIFY around the installation would fail.
    bool isEmpty() const override { return false; }
};

// An executable file of that name in the directory.
bool makeProgram(const QString &directory, const QString &name, bool executable = true)
{
    // Creates missing parent directories too, and also succeeds if the directory exists, so
    // several programs can be put into one place.
    if (!QDir().mkpath(directory))
        return false;
    QFile file(QDir(directory).filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // setPermissions() replaces the whole set, so read and write have to be named again next to
    // the optional execute bit. With executable set to false the file exists but cannot be run,
    // which is the case one semaphore row needs.
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner;
    return file.setPermissions(permissions);
}

} // namespace

// Most rules are checked by the table in rules_data(), which needs only a path, messages, output
// and perhaps a session. The other slots cover what a table row cannot set up: PATH contents,
// session state, a half-filled record, a translator and a configuration. Qt Test runs
// initTestCase() once, and init() and cleanup() around every data row, so a session or a changed
// PATH does not reach the next row.
class TestGenericCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rules_data();
    void rules();
    void nothingOnceTheJobHasEnded();
    void semaphoreRemedy_data();
    void semaphoreRemedy();
    void launchCommandNotFound_data();
    void launchCommandNotFound();
    void leftoversOfADecliningFamily();
    void translatedBeforeFilling();
    void configuredLaunch();

private:
    // Declared before the session, so it is destroyed after it: members go in reverse order. The
    // tool is installed as the current one and has to outlive whatever the tests run.
    DebuggerTool m_tool;
    Session m_session;
    // PATH as it was before the first test, kept as raw bytes so that putting it back involves no
    // change of encoding.
    QByteArray m_path;
};

void TestGenericCatalogue::initTestCase()
{
    MorvaneTool::setCurrent(&m_tool);
    // Has to be read here, once, before semaphoreRemedy() and launchCommandNotFound() replace the
    // variable.
    m_path = qgetenv("PATH");
}

void TestGenericCatalogue::init()
{
    // Rows with 0 processes rely on there being no session. Since cleanup() stops it too, stop()
    // is regularly called with nothing running and has to accept that.
    m_session.stop();
}

void TestGenericCatalogue::cleanup()
{
    m_session.stop();
    // Qt Test calls cleanup() even if a check failed and left the test function early, so the
    // replaced PATH, which points into a deleted temporary directory, is not carried over.
    qputenv("PATH", m_path);
}

// The first six columns are input for rules(), the other five the expected record. Values are
// streamed in column order and must have the column's type, so a new row has to give all eleven,
// with empty strings where nothing is expected.
void TestGenericCatalogue::rules_data()
{
    // Codes separated by commas, with the innermost last. Rules for a chain look at the end of the
    // path: 2001, 3007, 9011 matches the chain 3007, 9011, while 3007, 9011, 5 does not.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("processes");  // 0: no session
    // This column and the next one are used only if the process count is above 0; without a
    // session they have no effect.
    QTest::addColumn<QString>("mpiKey");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("type");
    // For rich text, the plain text the front end derives from it.
    QTest::addColumn<QString>("message");
    // Empty means that the rule gives plain text, and the message column is compared with the
    // record's message directly. Otherwise this is the exact markup, compared character by
    // character.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("details");
    // An empty text also demands that the record carries no signal for the button.
    QTest::addColumn<QString>("extraButton");

    // Both contact values are fetched at run time and built into the expected texts, so the rows
    // hold whatever the fixture's helpers return.
    const QString team = supportTeam();
    const QString address = supportAddress();
    const QStringList none;

    // Start-up and launch failures.
    QTest::newRow("queue template") << "11001" << none << "" << 0 << "" << "" << 1
        << "Tavik Kyr cannot open the template queue file you selected.\nCheck that it exists and is readable."
        << "" << "" << "";
    // The debugger output appears twice, at the end of the message and alone in the details. It
    // brings its own line break, and the expected text has just that one.
    QTest::newRow("no start, debugger output") << "1004, 9008, 9007" << none << "gdb: no such file\n" << 0 << ""
        << "" << 1
        << "Tavik Kyr could not start the target program.\nCheck that it exists and is a valid executable.\n"
           "The debugger provided the following output:\ngdb: no such file\n"
        << "" << "gdb: no such file\n" << "";
    // Same path as the row before, but the session names a program, which replaces the words "the
    // target program". With no output, the paragraph that introduces it is left out.
    QTest::newRow("no start, program named") << "1004, 9008, 9007" << none << "" << 1 << "" << "a.out" << 1
        << "Tavik Kyr could not start a.out.\nCheck that it exists and is a valid executable." << "" << "" << "";
    // The path 1004, 9007 has two readings. With four processes under MPI the missing MPI_Init is
    // blamed; the row with one process gets the plain failure to start, although its MPI key is
    // the same.
    QTest::newRow("no MPI_Init, quoted") << "1004, 9007" << QStringList{"no symbol MPI_Init"} << "" << 4 << "mpi"
        << "" << 1
        << "Tavik Kyr could not find MPI_Init in the target program on one of the node machines.\nCheck it is an "
           "MPI executable, exists on the node, is executable, and calls MPI_Init.\nIf this error re-occurs, "
           "contact " + team + " for assistance.\nThe debugger provided the following output:\nno symbol MPI_Init"
        << "" << "no symbol MPI_Init" << "";
    QTest::newRow("no MPI_Init, empty list") << "1004, 9007" << none << "" << 4 << "mpi" << "" << 1
        << "Tavik Kyr could not find MPI_Init in the target program on one of the node machines.\nCheck it is an "
           "MPI executable, exists on the node, is executable, and calls MPI_Init.\nIf this error re-occurs, "
           "contact " + team + " for assistance."
        << "" << "" << "";
    QTest::newRow("no start, one process") << "1004, 9007" << QStringList{"cannot exec"} << "" << 1 << "mpi" << ""
        << 1
        << "Tavik Kyr could not start the target program.\nCheck that it exists and is a valid executable.\n"
           "The debugger provided the following output:\ncannot exec"
        << "" << "cannot exec" << "";
    QTest::newRow("malloc, outer codes") << "2001, 3007, 9011" << none << "" << 0 << "" << "" << 1
        << "Tavik Kyr could not execute malloc inside the target program.\nCheck that it is linked with mpi and "
           "contact " + team + " for assistance.\nIt might be possible to bypass this phase of the startup by "
           "setting the environment variable MORVANE_DONT_GET_RANK to 1 and restarting Tavik Corveth."
        << "" << "" << "";
    // Chains match whole codes only.
    QTest::newRow("malloc code inside another") << "13007, 9011" << none << "" << 0 << "" << "" << 1
        << internalError("13007, 9011") << "" << "" << "";
    // The chain 3007, 9011 is there in full, but code 5 follows it. As the match is made at the
    // end of the path, the fallback applies.
    QTest::newRow("malloc chain not innermost") << "3007, 9011, 5" << none << "" << 0 << "" << "" << 1
        << internalError("3007, 9011, 5") << "" << "" << "";
    // There is no session here to supply a value for MPI_COMM_WORLD, so the message has to say
    // "currently unknown".
    QTest::newRow("comm world unknown") << "3090, 9011" << none << "" << 0 << "" << "" << 1
        << "A fatal error occurred executing MPI_Comm_rank inside the target program.\n\nThis could be because the "
           "MPI implementation in Tavik Kyr's settings is incorrect, or because Tavik Kyr has chosen the wrong value "
           "for MPI_COMM_WORLD. Please try a different MPI in the Options.\n\nAlternatively, you can override Tavik "
           "Kyr's choice of MPI_COMM_WORLD value (currently unknown) with the environment variable "
           "MORVANE_MPI_COMM_WORLD if you know the correct value. The correct value is usually defined in the mpi.h "
           "header file.\n\nIf this error still occurs, you can bypass this message by setting the environment "
           "variable MORVANE_DONT_GET_RANK to 1."
        << "" << "" << "";
    // The output has no line break at its end: the message adds one, while the details keep the
    // text as it came.
    QTest::newRow("directory not on nodes") << "9017, 9011" << none << "cd: denied" << 0 << "" << "" << 1
        << "The target program encountered an error before it initialized the MPI environment.\n\nThe directory you "
           "launched Tavik Kyr from is not accessible on the nodes.\n\nThe debugger provided the following output:\n"
           "cd: denied\n"
        << "" << "cd: denied" << "";
    // The tree family leaves this one to the generic catalogue.
    QTest::newRow("port, empty list") << "16011" << none << "" << 0 << "" << "" << 1
        << "Tavik Kyr cannot listen on the required port:\n<unknown>\nCheck that nothing else is listening on that "
           "port."
        << "" << "" << "";
    // Code 5010 also stands for a launch command that was not found. The session with the mpich2
    // record selects this text; launchCommandNotFound() reports the same code without a session
    // and gets the other one.
    QTest::newRow("early MPICH 2") << "5010" << none << "" << 1 << "mpich2" << "" << 1
        << "Tavik Kyr could not launch debuggers as mpiexec is not present in early releases of MPICH 2.\n\nTry "
           "selecting MPICH 2 as the MPI Implementation in the Options instead of MPICH 2 (MPMD)."
        << "" << "" << "";
    // The message holds three fields split by semicolons: exit code, kind and command line. From
    // "0;crash;/opt/bin/app -n 4" come the name "app", the last part of the program's path, and
    // the label "Command line", chosen because arguments follow the program.
    QTest::newRow("crash with arguments") << "5016" << QStringList{"0;crash;/opt/bin/app -n 4"} << "" << 0 << ""
        << "" << 1 << "app crashed." << "" << "Command line: /opt/bin/app -n 4" << "";
    // With no arguments the label changes to "Executable". The kind "exit" makes the code count: 3
    // is named in the message.
    QTest::newRow("exit code, executable alone") << "5086" << QStringList{"3;exit;/opt/bin/app"} << "" << 0 << ""
        << "" << 1 << "app exited unexpectedly with exit code 3." << "" << "Executable: /opt/bin/app" << "";
    // Exit code 0 is not mentioned, and an empty command line makes mpirun the name. The details
    // still carry the label with nothing after it.
    QTest::newRow("exit 0, no command line") << "5016" << QStringList{"0;exit;"} << "" << 0 << "" << "" << 1
        << "mpirun exited unexpectedly." << "" << "Executable: " << "";
    // The output is set off by a blank line in the message, but by a single line break in the
    // details.
    QTest::newRow("exit with output") << "5016" << QStringList{"1;exit;srun"} << "boom" << 0 << "" << "" << 1
        << "srun exited unexpectedly with exit code 1.\n\nboom" << "" << "Executable: srun\nboom" << "";
    // No message at all has to give the same record as "0;exit;" above, so the rule must cope with
    // the missing fields.
    QTest::newRow("exit, empty list") << "5016" << none << "" << 0 << "" << "" << 1
        << "mpirun exited unexpectedly." << "" << "Executable: " << "";
    QTest::newRow("companion program") << "4015" << none << "" << 0 << "" << "" << 1
        << "Tavik Kyr could not start a companion program to debug one or more SMP/forked processes.\nCheck the "
           "environment variable MORVANE_CORVETH_PATH on each node, and contact " + team + " for assistance."
        << "Tavik Kyr could not start a companion program to debug one or more SMP/forked processes.<br>Check the "
           "environment variable <tt>MORVANE_CORVETH_PATH</tt> on each node, and contact " + team
           + " for assistance."
        << "" << "";
    // The words "at node1:4242" are the connection details that rules() sets on every session it
    // starts. Four processes select the plural text and the advice to use mpirun.
    QTest::newRow("no connection, several") << "5015" << none << "" << 4 << "mpi" << "" << 2
        << "One or more processes did not connect to Tavik Kyr at node1:4242 during startup.\nTry starting the job "
           "with mpirun, check the node environments, then contact " + team + " for assistance.\nIf these processes "
           "remain on the cluster they must be manually killed.\nYou can disable this timeout by setting the "
           "MORVANE_NO_TIMEOUT environment variable before you launch Tavik Corveth."
        << "" << "" << "";
    // With one process the text names the program and suggests the command prompt in place of
    // mpirun.
    QTest::newRow("no connection, one") << "5015" << none << "" << 1 << "" << "a.out" << 2
        << "a.out did not connect to Tavik Kyr at node1:4242 during startup.\nTry starting it at the command prompt, "
           "check the node environments, then contact " + team + " for assistance.\nIf it remains on the cluster "
           "then it must be killed manually.\nYou can disable this timeout by setting the MORVANE_NO_TIMEOUT "
           "environment variable before you launch Tavik Corveth."
        << "" << "" << "";
    // Outside text goes escaped into the rich text, the rule's own markup
    // stays.
    QTest::newRow("slow start-up, escaped") << "5057" << QStringList{"<rank 3> & co"} << "" << 0 << "" << "" << 2
        << "One or more processes took too long connecting to Tavik Kyr and starting up:\n   <rank 3> & co\nYou can "
           "disable this timeout by setting the MORVANE_NO_TIMEOUT environment variable before you launch Tavik "
           "Corveth."
        << "One or more processes took too long connecting to Tavik Kyr and starting up:<br>   &lt;rank 3&gt; &amp; "
           "co<br>You can disable this timeout by setting the <tt>MORVANE_NO_TIMEOUT</tt> environment variable "
           "before you launch Tavik Corveth."
        << "<rank 3> & co\n" << "";
    // With no message to list, the debugger output is quoted instead. The break after "waiting" is
    // written <br /> and the others <br>; the markup is compared exactly, so the difference
    // matters.
    QTest::newRow("slow start-up, several") << "5057" << none << "waiting" << 4 << "mpi" << "" << 2
        << "One or more processes took too long connecting to Tavik Kyr and starting up:\nThe debugger provided the "
           "following output:\nwaiting\nCheck that Tavik Kyr is using the correct MPI implementation, or try "
           "selecting \"generic\", then contact " + team + " for assistance.\n\nNote: Some MPI implementations might "
           "need to be configured with --enable-debug (or similar) to work with Tavik Kyr.\n\nYou can disable this "
           "timeout by setting the MORVANE_NO_TIMEOUT environment variable before you launch Tavik Corveth."
        << "One or more processes took too long connecting to Tavik Kyr and starting up:<br>The debugger provided "
           "the following output:<br>waiting<br />Check that Tavik Kyr is using the correct MPI implementation, or "
           "try selecting \"generic\", then contact " + team + " for assistance.<br><br>Note: Some MPI "
           "implementations might need to be configured with <tt>--enable-debug</tt> (or similar) to work with "
           "Tavik Kyr.<br><br>You can disable this timeout by setting the <tt>MORVANE_NO_TIMEOUT environment</tt> "
           "variable before you launch Tavik Corveth."
        << "waiting" << "";

    // Session, tree, queue and expression failures.
    QTest::newRow("backend exited") << "5041" << QStringList{"a", "b"} << "" << 2 << "mpi" << "" << 1
        << "The Tavik Corveth backend (corveth-backend) exited with an error, details follow:\na\nb" << "" << "a\nb"
        << "";
    // Differs from the row before in the MPI record and the number of messages. Open MPI adds the
    // hint and the button that switches to the compatibility mode; the details keep the message
    // alone, without the hint.
    QTest::newRow("backend exited, OpenMPI") << "5041" << QStringList{"a"} << "" << 2 << "openmpi" << "" << 1
        << "The Tavik Corveth backend (corveth-backend) exited with an error, details follow:\na\n\nTry selecting "
           "OpenMPI (Compatibility) as the MPI Implementation in the Options."
        << "" << "a" << "Switch to OpenMPI Compatibility Mode";
    // Open MPI is recognised although the program is called mpiexec.hydra: the kind comes from the
    // record, the displayed name from the program path.
    QTest::newRow("process table, OpenMPI") << "5043" << none << "" << 4 << "hydra" << "" << 1
        << "Tavik Kyr could not read the process table from mpiexec.hydra.\nCheck that the OpenMPI libraries and "
           "your executable have not been stripped of symbols.\nYou might also want to recompile OpenMPI with the "
           "--enable-debug option.\n\nIf it still does not work, try selecting OpenMPI (Compatibility) as the MPI "
           "Implementation in the Options."
        << "Tavik Kyr could not read the process table from mpiexec.hydra.<br>Check that the OpenMPI libraries and "
           "your executable have not been stripped of symbols.<br>You might also want to recompile OpenMPI with the "
           "<tt>--enable-debug</tt> option.<br><br>If it still does not work, try selecting OpenMPI (Compatibility) "
           "as the MPI Implementation in the Options."
        << "" << "Switch to OpenMPI Compatibility Mode";
    // The launch side's reason is shown: which program is missing.
    const QString missing = QStringLiteral("libexec/corveth-treeserver is not installed in /opt/corveth: the Tavik "
                                           "Corveth remote programs are not installed.");
    // The reason is quoted in the message but not repeated in the details, unlike the root node's
    // exit under 16004.
    QTest::newRow("tree server not installed") << "16001" << QStringList{missing} << "" << 0 << "" << "" << 1
        << "The root treeserver failed to start.\n" + missing + "\nContact support at " + address + "." << ""
        << "" << "";
    QTest::newRow("tree server start, no reason") << "16001" << none << "" << 0 << "" << "" << 1
        << "The root treeserver failed to start.\nContact support at " + address + "." << "" << "" << "";
    QTest::newRow("root node exited") << "16004" << QStringList{"x"} << "" << 0 << "" << "" << 1
        << "The root tree node exited with an error, details follow:\nx\nContact support at " + address + "."
        << "" << "x" << "";
    QTest::newRow("unexpected node output") << "16006" << QStringList{"garbage"} << "" << 0 << "" << "" << 1
        << "The root tree node did not send the expected output.\nIt sent this instead:\ngarbage\nContact support "
           "at " + address + "."
        << "" << "garbage" << "";
    // Without a message, the sentence "It sent this instead" goes as well, so no heading is left
    // with nothing under it.
    QTest::newRow("nothing from the node") << "16006" << none << "" << 0 << "" << "" << 1
        << "The root tree node did not send the expected output.\nContact support at " + address + "." << "" << ""
        << "";
    // The rule hands on the first message, and here there is none. The record is still shown once,
    // with an empty text, and must not fall back to the internal error.
    QTest::newRow("first message, empty list") << "4020" << none << "" << 0 << "" << "" << 1 << "" << "" << ""
        << "";
    QTest::newRow("first message") << "3003" << QStringList{"Target crashed"} << "" << 0 << "" << "" << 1
        << "Target crashed" << "" << "" << "";
    QTest::newRow("element expression") << "3025" << QStringList{"x +"} << "" << 0 << "" << "" << 2
        << "The element expression is invalid:\nx +" << "" << "x +" << "";
    // Two codes and two messages: the host is taken from the second message, not from the first.
    QTest::newRow("unexpected connection") << "9001, 5014" << QStringList{"first", "host7"} << "" << 0 << "" << ""
        << 1
        << "Unexpected connection from host7.\nCheck that your MPI implementation and host/node files are correct, "
           "then contact " + team + " for assistance."
        << "" << "" << "";
    // 15014 contains the digits 5014, but single codes have to match as a whole too, so this is an
    // unknown path.
    QTest::newRow("connection code inside another") << "15014" << none << "" << 0 << "" << "" << 1
        << internalError("15014") << "" << "" << "";
    QTest::newRow("queue submit failed") << "5059" << QStringList{"qsub: bad", "line 2"} << "" << 0 << "" << ""
        << 1 << "The queue submit command exited with an error.\nqsub: bad\nline 2" << "" << "qsub: bad\nline 2"
        << "";
    const QString versions = QStringLiteral("The frontend version (%1) and the corveth-backend version (%2) do not "
                                            "match.");
    // The versions come as one message. It is split at the comma and the blank around the second
    // part is dropped, giving 1.2 and 1.3.
    QTest::newRow("versions by comma") << "4025" << QStringList{"1.2, 1.3"} << "" << 0 << "" << "" << 1
        << versions.arg("1.2", "1.3") << "" << "" << "";
    QTest::newRow("versions by slash") << "4025" << QStringList{"1.2/1.3"} << "" << 0 << "" << "" << 1
        << versions.arg("1.2", "1.3") << "" << "" << "";
    // Only a pair is accepted. One part, three parts or no message at all make both versions
    // "unknown"; a half-filled sentence is not expected.
    QTest::newRow("one version") << "4025" << QStringList{"1.2"} << "" << 0 << "" << "" << 1
        << versions.arg("unknown", "unknown") << "" << "" << "";
    QTest::newRow("three versions") << "4025" << QStringList{"1,2,3"} << "" << 0 << "" << "" << 1
        << versions.arg("unknown", "unknown") << "" << "" << "";
    QTest::newRow("no version") << "4025" << none << "" << 0 << "" << "" << 1 << versions.arg("unknown", "unknown")
        << "" << "" << "";
    QTest::newRow("MPICH defect") << "5087" << none << "" << 0 << "" << "" << 1
        << "Unfortunately, MPICH 3.0.3 and 3.0.4 do not work with Tavik Corveth due to a defect. Please use MPICH "
           "3.1 or later instead."
        << "" << "" << "";
    // The fallback does not quote the messages in its text. They are joined by line breaks in the
    // details, so they remain available.
    QTest::newRow("no rule") << "12345" << QStringList{"a", "b"} << "" << 0 << "" << "" << 1
        << internalError("12345") << "" << "a\nb" << "";
}

void TestGenericCatalogue::rules()
{
    QFETCH(QString, path);
    QFETCH(QStringList, messages);
    QFETCH(QString, output);
    QFETCH(int, processes);
    QFETCH(QString, mpiKey);
    QFETCH(QString, program);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(QString, html);
    QFETCH(QString, details);
    QFETCH(QString, extraButton);

    // Starting a session even for 0 processes would change the result of rows such as the unknown
    // MPI_COMM_WORLD, so it is left out there.
    if (processes > 0) {
        VSystem2 *system = m_session.start(processes, mpiByKey(mpiKey), program);
        system->setUserConnectionDetails(QStringLiteral("at node1:4242"));
    }

    RecordingHandler handler(true);
    const ExceptionHandler::ExceptionUiInfo info = report(handler, path, messages, output);
    // Checked before the fields: the report must have led to exactly one displayed record, even if
    // its message is empty.
    QCOMPARE(handler.shown.size(), 1);
    QCOMPARE(info.type, type);
    QCOMPARE(info.htmlMessage, html);
    // For a rule with rich text the record's own message is not compared. The expected text is
    // checked against what htmlParagraphsToText() makes of the markup, so markup and wording are
    // both covered.
    if (html.isEmpty())
        QCOMPARE(info.message, message);
    else
        QCOMPARE(htmlParagraphsToText(info.htmlMessage), message);
    QCOMPARE(info.details, details);
    QCOMPARE(info.helpPage, QString());
    QCOMPARE(info.extraButtonText, extraButton);
    // Without a button the signal must be null. With one it must be the string that Qt's SIGNAL()
    // macro produces, which puts the digit 2 before the signature; a connection made by string
    // depends on that prefix.
    if (extraButton.isEmpty())
        QVERIFY(!info.extraButtonSignal);
    else
        QCOMPARE(QByteArray(info.extraButtonSignal), QByteArray("2switchToOpenMPICompat()"));
}

// The same code and message are reported twice on one handler and one session. Only the last value
// of the session state changes, from 0 to 1, so that value alone decides whether the backend's
// exit is passed over or shown as an error.
void TestGenericCatalogue::nothingOnceTheJobHasEnded()
{
    m_session.start(2, mpiByKey(QStringLiteral("mpi")));
    VProcess::setSessionState(2, 2, 0);
    RecordingHandler handler(true);
    // A spy counts only what is emitted after it was created, so it has to exist before the
    // report. It covers the signal, as the recorded list covers the display.
    QSignalSpy critical(&handler, &ExceptionHandler::criticalError);
    report(handler, QStringLiteral("5041"), QStringList{QStringLiteral("exit")});
    QVERIFY(handler.shown.isEmpty());
    QCOMPARE(critical.count(), 0);

    // One process still awaited: the exit is an error.
    VProcess::setSessionState(2, 2, 1);
    QCOMPARE(report(handler, QStringLiteral("5041"), QStringList{QStringLiteral("exit")}).type, 1);
}

void TestGenericCatalogue::semaphoreRemedy_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("layout");  // what the far side's PATH holds
    QTest::addColumn<QString>("cleanup"); // the program the message names, relative to the root

    // The program is on the path, yet no cleanup is offered: "semop failed" is not the output that
    // leads to the search, "semget failed: 28" is.
    QTest::newRow("no semaphore trouble") << "semop failed" << "cleanipcs" << "";
    QTest::newRow("cleanipcs on the path") << "semget failed: 28" << "cleanipcs" << "path/cleanipcs";
    // Here cleanipcs is not in a directory on PATH. It is found from mpirun in usr/bin by way of
    // the neighbouring usr/sbin, and the message gives the path without any ".." in it.
    QTest::newRow("beside mpirun") << "semget failed: 28" << "mpirun" << "usr/sbin/cleanipcs";
    QTest::newRow("beside mpirun, not executable") << "semget failed: 28" << "mpirun, not executable" << "";
    QTest::newRow("nothing found") << "semget failed: 28" << "" << "";
}

// Builds a small directory tree for the layout, makes it the whole PATH and reports the failure.
// The same head is expected in the message either way; what varies is whether a cleanup program is
// named or the general advice appears as rich text.
void TestGenericCatalogue::semaphoreRemedy()
{
    QFETCH(QString, output);
    QFETCH(QString, layout);
    QFETCH(QString, cleanup);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString pathDir = root.filePath(QStringLiteral("path"));
    const QString binDir = root.filePath(QStringLiteral("usr/bin"));
    QVERIFY(QDir().mkpath(pathDir));
    if (layout == QLatin1String("cleanipcs"))
        QVERIFY(makeProgram(pathDir, QStringLiteral("cleanipcs")));
    if (layout.startsWith(QLatin1String("mpirun"))) {
        QVERIFY(makeProgram(binDir, QStringLiteral("mpirun")));
        // usr/sbin is deliberately kept out of PATH below, so this file can only be reached
        // through the place where mpirun lies.
        QVERIFY(makeProgram(root.filePath(QStringLiteral("usr/sbin")), QStringLiteral("cleanipcs"),
                            !layout.contains(QLatin1String("not executable"))));
    }
    // Replaces PATH instead of adding to it, so a cleanipcs or mpirun installed on the machine
    // cannot change the outcome. Directories that were not created, such as usr/bin in some rows,
    // may be listed.
    qputenv("PATH", QFile::encodeName(pathDir + QLatin1Char(':') + binDir));

    RecordingHandler handler(true);
    const ExceptionHandler::ExceptionUiInfo info =
        report(handler, QStringLiteral("9014, 9011"), QStringList{QStringLiteral("bad things")}, output);
    QCOMPARE(info.type, 1);
    const QString head = QStringLiteral("The target program encountered an error before it initialized the MPI "
                                        "environment.\nbad things\nThe debugger provided the following output:\n\n%1"
                                        "\n\n")
                             .arg(output);
    // Details are the message, a line break and the output, whether or not a remedy was found.
    QCOMPARE(info.details, QStringLiteral("bad things\n") + output);
    if (!cleanup.isEmpty()) {
        QCOMPARE(info.message, head + QStringLiteral("Try running %1 to clean up any stale semaphores.")
                                          .arg(root.filePath(cleanup)));
        QCOMPARE(info.htmlMessage, QString());
    } else {
        // The remedy is what the front end shows; the quoted texts stay in
        // the message and the details.
        QCOMPARE(info.message, head);
        // The address is escaped because it goes into rich text; the plain branch above needs no
        // such step.
        QCOMPARE(info.htmlMessage,
                 QStringLiteral("Check that Tavik Kyr is using the correct MPI implementation for your system and "
                                "that you can start MPI programs without Tavik Kyr. If you accidentally configured "
                                "your job to use MPI, deselect it.<br><br>See <a href=\"general_troubleshooting_"
                                "appendix/starting_a_program/index.html#starting-a-program\">\"Starting a program\""
                                "</a> in the user guide for help troubleshooting startup issues.<br><br>If you "
                                "require assistance, contact support at %1.")
                     .arg(supportAddress().toHtmlEscaped()));
    }
}

void TestGenericCatalogue::launchCommandNotFound_data()
{
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("modules");
    QTest::addColumn<QString>("expected");

    const QString head = QStringLiteral("Tavik Kyr could not find and execute your job launch command.\n");
    const QString modulesHint = QStringLiteral("Make sure that you have the correct MPI environment modules loaded "
                                               "before you start Tavik Corveth.");
    const QString pathHint = QStringLiteral("Check that it is in your path and is executable.");
    QTest::newRow("modules") << QStringList{"srun -n 4 ./a.out"} << true
                             << head + "Tavik Kyr tried to run \"srun -n 4 ./a.out\"\n" + modulesHint;
    // Several messages are joined by a blank line inside the quotes, "srun\n\nx", where other
    // rules use a single line break.
    QTest::newRow("no modules") << QStringList{"srun", "x"} << false
                                << head + "Tavik Kyr tried to run \"srun\n\nx\"\n" + pathHint;
    // With nothing to quote, the sentence on what was tried is left out and the hint follows the
    // head directly.
    QTest::newRow("nothing tried") << QStringList() << false << head + pathHint;
}

void TestGenericCatalogue::launchCommandNotFound()
{
    QFETCH(QStringList, messages);
    QFETCH(bool, modules);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An executable called "module" on PATH is what selects the hint about environment modules.
    // Its content plays no part in the setup.
    if (modules)
        QVERIFY(makeProgram(dir.path(), QStringLiteral("module")));
    // The temporary directory is the only entry, so a module command on the machine cannot turn
    // the rows without one into the other case.
    qputenv("PATH", QFile::encodeName(dir.path()));

    RecordingHandler handler(true);
    const ExceptionHandler::ExceptionUiInfo info = report(handler, QStringLiteral("5010"), messages);
    QCOMPARE(info.type, 1);
    QCOMPARE(info.message, expected);
}

// Calls parseGenericException() directly, since report() offers no way to hand in a record that
// already has content, as an earlier family of rules might leave it.
void TestGenericCatalogue::leftoversOfADecliningFamily()
{
    RecordingHandler handler(true);
    const Exception e(QStringLiteral("5101"), QStringList{QStringLiteral("the detail")});

    // An appending rule keeps what the family wrote.
    ExceptionHandler::ExceptionUiInfo appended;
    // Set to a value other than the expected 1, to show that the rule writes the type itself even
    // where it keeps the text.
    appended.type = 2;
    appended.message = QStringLiteral("Front: ");
    handler.parseGenericException(QStringLiteral("5101"), e, appended);
    QCOMPARE(appended.type, 1);
    QCOMPARE(appended.message, QStringLiteral("Front: the detail"));

    // A rule that sets its text leaves no stale rich text to be shown in
    // its place.
    ExceptionHandler::ExceptionUiInfo replaced;
    replaced.type = 2;
    replaced.htmlMessage = QStringLiteral("<b>stale</b>");
    // The path argument picks the rule: it says 5073 although the exception was built with 5101.
    // This rule does not use the exception's message.
    handler.parseGenericException(QStringLiteral("5073"), e, replaced);
    QCOMPARE(replaced.type, 1);
    QCOMPARE(replaced.message, QStringLiteral("The job must be restarted for the shared directory changes to take "
                                              "effect."));
    QCOMPARE(replaced.htmlMessage, QString());
}

// Shows the order of work: the template is translated with its markers still in it, and the values
// are put in afterwards. Filling first would produce a text that no translation file could
// contain.
void TestGenericCatalogue::translatedBeforeFilling()
{
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    RecordingHandler handler(true);
    // Markers inside the quoted text are not filled again.
    const ExceptionHandler::ExceptionUiInfo info =
        report(handler, QStringLiteral("5045"), QStringList{QStringLiteral("use %1 and %2")});
    const ExceptionHandler::ExceptionUiInfo fallback = report(handler, QStringLiteral("777"), QStringList());
    // Both records already hold finished strings, so removing the translator does not alter what
    // is compared below.
    QCoreApplication::removeTranslator(&translator);

    // Two marks, because the sentence and the default name "the target program" are translated
    // separately and then joined. The %1 and %2 of the message survive, so the filled text is not
    // run through arg() again.
    QCOMPARE(info.message, QStringLiteral("[T]Tavik Kyr cannot start [T]the target program.\nuse %1 and %2"));
    // Only the beginning is compared; the rest of the fallback, with the support address, is
    // covered by the rows of rules().
    QVERIFY(fallback.message.startsWith(QLatin1String("[T]Internal error: 777\n")));
}

void TestGenericCatalogue::configuredLaunch()
{
    // Declared before the configuration that uses files in it, so the directory is removed only
    // after that object is gone.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    KyrConfig config(home.filePath(QStringLiteral("system.config")), home.filePath(QStringLiteral("user.config")));
    config.setQueueJobRegExp(QStringLiteral("Job <(\\d+)>"));
    // One of three conditions for the queue hint. The others are a running session and attach mode
    // being off, and the steps below take these away one at a time.
    config.setQueueUsed(true);
    m_session.start(1, mpiByKey(QStringLiteral("mpi")));

    RecordingHandler handler(true);
    ExceptionHandler::ExceptionUiInfo info =
        report(handler, QStringLiteral("5054"), QStringList{QStringLiteral("Submitted.")});
    // The configured expression is quoted as it stands, with its angle brackets, so this message
    // has to remain plain text.
    QCOMPARE(info.message, QStringLiteral("The job regexp failed to match the output from the submit command.\nJob "
                                          "regexp: Job <(\\d+)>\nOutput:\nSubmitted.\n\nContact support at %1 if "
                                          "you continue to have problems.")
                               .arg(supportAddress()));
    QCOMPARE(info.details, QStringLiteral("Submitted."));

    const QString mismatch = QStringLiteral("The frontend version (1.2) and the corveth-backend version (1.3) do not "
                                            "match.");
    const QString queueHint = QStringLiteral("\nCheck your queue template file is not using a hard-coded path to "
                                             "corveth-backend.");
    // Same mismatch as in the rules table, now with a queue in use, so the hint on the template
    // file is added after the sentence.
    info = report(handler, QStringLiteral("4025"), QStringList{QStringLiteral("1.2,1.3")});
    QCOMPARE(info.message, mismatch + queueHint);

    // Attaching submits nothing to a queue.
    config.setAttachModeEnabled(true);
    info = report(handler, QStringLiteral("4025"), QStringList{QStringLiteral("1.2,1.3")});
    QCOMPARE(info.message, mismatch);
    // Attach mode is switched off again so that the missing session is the only thing that can
    // suppress the hint in the last check.
    config.setAttachModeEnabled(false);

    // Without a session, neither.
    m_session.stop();
    info = report(handler, QStringLiteral("4025"), QStringList{QStringLiteral("1.2,1.3")});
    QCOMPARE(info.message, mismatch);
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it; without that line the test would not link.
CORVETH_TEST_GUILESS_MAIN(TestGenericCatalogue)
#include "tst_genericcatalogue.moc"
