// An unattended run end to end: the program's own start-up over the
// scripted launch side (offline-run, scriptedrun.h), started as a
// subprocess with no display and its own home, configuration and temporary
// folders. Four processes with memory debugging play, stop at the command
// line's breakpoint, resume once the job has been quiet, pass the
// tracepoint, print their output, stop at the exit breakpoint for the leak
// report and exit; the program then ends by itself. The test reads back
// the standard streams and the log file: the HTML page (as XML, and its
// embedded logbook through the logbook's reader and a logbook view), the
// text log, an unwritable log folder, and a run that a dialog nobody
// answers blocks until the watchdog ends it.
//
// A whole run takes about six seconds of the program's own waiting: after
// each of the two stops the driver resumes the job only once it has been
// quiet for 1500 ms (its fixed wait, measured by the program's own timer),
// which the views' follow-up requests after a stop (the Locals ask their
// sparklines a second after they refresh) start again; the idle watcher
// adds its delay, and the session's end waits 500 ms before it is killed
// and 500 ms in its shutdown. None of these is a sleep of the test, which waits for the
// process to end. The four runs start together when the test starts, and
// each test function reads back its own, so the test takes the time of its
// longest run rather than of the four in turn.

#include "debugger/gui/logbook/logbookview.h"
#include "gui/logbook.h"
#include "gui/htmllog.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <memory>

using namespace TestSupport;

namespace {

struct Run
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// A folder of its own for one run: home (with the configuration folder
// inside), temporary files, the working directory with the program to
// debug (any executable: the scripted backend never runs it), and the
// folder of the log.
class RunFolder
{
public:
    RunFolder()
    {
        for (const char *name : {"home/.morvane", "tmp", "work", "logs"})
            QDir().mkpath(m_dir.filePath(QString::fromLatin1(name)));
        QFile::copy(QStringLiteral("/bin/true"), program());
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString program() const { return path(QStringLiteral("work/solver")); }

    QProcessEnvironment environment(const QStringList &extra) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &name : env.keys()) {
            if (name.startsWith(QLatin1String("KYR_")) || name.startsWith(QLatin1String("ORQ_"))
                || name.startsWith(QLatin1String("MORVANE_")) || name.startsWith(QLatin1String("OFFLINE_E2E_")))
                env.remove(name);
        }
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
        env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
        env.insert(QStringLiteral("MORVANE_CONFIG_DIR"), path(QStringLiteral("home/.morvane")));
        env.insert(QStringLiteral("KYR_NO_SPLASH"), QStringLiteral("1"));
        // "NAME=value" sets a variable, a bare "NAME" takes it away.
        for (const QString &entry : extra) {
            if (entry.contains(QLatin1Char('=')))
                env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
            else
                env.remove(entry);
        }
        return env;
    }

private:
    QTemporaryDir m_dir;
};

// The job: four processes of an MPI the launch side knows, memory
// debugging, the breakpoint and the tracepoint the scripted backend plays.
QStringList jobArguments(const RunFolder &folder, const QString &output)
{
    return {QStringLiteral("--offline"),        QStringLiteral("--output=") + output,
            QStringLiteral("--np=4"),           QStringLiteral("--mpi=mpich 2"),
            QStringLiteral("--mem-debug=fast"), QStringLiteral("--break-at=solver.c:4"),
            QStringLiteral("--trace-at=solver.c:8,rank"), folder.program()};
}

// One run of the job in a folder of its own, writing its log to `logName`
// there; started when made, read back by result().
class ProgramRun
{
public:
    explicit ProgramRun(const QString &logName, const QStringList &environment = {},
                        const QStringList &arguments = {})
        : m_log(m_folder.path(logName))
    {
        QObject::connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &m_process,
                         [this] { m_ended = true; });
        QObject::connect(&m_process, &QProcess::errorOccurred, &m_process, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                m_failedToStart = true;
        });
        m_process.setProcessEnvironment(m_folder.environment(environment));
        m_process.setWorkingDirectory(m_folder.path(QStringLiteral("work")));
        m_process.setStandardInputFile(QProcess::nullDevice());
        QStringList given = arguments;
        for (QString &argument : given)
            argument = QDir::cleanPath(argument.replace(QLatin1String("@FOLDER@"), m_folder.path(QString())));
        m_process.start(QStringLiteral(OFFLINE_RUN_PROGRAM), given + jobArguments(m_folder, m_log));
    }

    // A run no test function read back (one function run alone) ends here.
    ~ProgramRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Q_DISABLE_COPY(ProgramRun)

    const RunFolder &folder() const { return m_folder; }
    QString log() const { return m_log; }

    // How the run ended, once it has; the event loop runs meanwhile, so the
    // other runs' output is read as it comes.
    Run result()
    {
        Run run;
        // A safety net for a loaded machine, not a budget.
        run.finished = waitUntil([this] { return m_ended || m_failedToStart; }, 120000) && m_ended;
        if (!run.finished && m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
        run.status = m_process.exitStatus();
        run.exitCode = m_process.exitCode();
        run.out = m_process.readAllStandardOutput();
        run.err = m_process.readAllStandardError();
        return run;
    }

private:
    RunFolder m_folder;
    QString m_log;
    QProcess m_process;
    bool m_ended = false;
    bool m_failedToStart = false;
};

QString describe(const Run &run)
{
    return QStringLiteral("exit %1 (%2)\n--- stdout:\n%3\n--- stderr:\n%4")
        .arg(run.exitCode)
        .arg(run.finished ? QStringLiteral("ended") : QStringLiteral("killed"))
        .arg(QString::fromLocal8Bit(run.out), QString::fromLocal8Bit(run.err));
}

bool endedWith(const Run &run, int code)
{
    return run.finished && run.status == QProcess::NormalExit && run.exitCode == code;
}

QStringList kyrLines(const QByteArray &err)
{
    QStringList lines;
    for (const QString &line : QString::fromLocal8Bit(err).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Kyr: ")))
            lines << line;
    return lines;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of the page's elements, one per element, in document order.
QStringList elementTexts(const QDomDocument &page, const QString &tag)
{
    QStringList texts;
    const QDomNodeList nodes = page.elementsByTagName(tag);
    for (int i = 0; i < nodes.count(); ++i)
        texts << nodes.item(i).toElement().text().simplified();
    return texts;
}

// The logbook XML embedded in the page: the first comment of the document
// element that the logbook reads.
bool embeddedLogbook(const QDomDocument &page, Logbook *logbook)
{
    for (QDomNode node = page.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isComment())
            continue;
        QString text = node.toComment().data();
        unescapeLogbookXml(text);
        if (logbook->fromXml(text))
            return true;
    }
    return false;
}

const QString versionLine = QStringLiteral("Kyr: <b>gdb 7.2</b> is older than the supported 13.2 & may fail.");
const QString programOutput = QStringLiteral("solver: residual 0.25\nsolver: converged\n");

} // namespace

class TestUnattendedRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void htmlLog();
    void textLog();
    void unwritableLogFolder();
    void blockedRunEndedByTheWatchdog();
    void withoutDisplayOrPlatform();
    void withADisplayThatIsNotRunning();

private:
    std::unique_ptr<ProgramRun> m_htmlRun;
    std::unique_ptr<ProgramRun> m_textRun;
    std::unique_ptr<ProgramRun> m_unwritableRun;
    std::unique_ptr<ProgramRun> m_blockedRun;
    std::unique_ptr<ProgramRun> m_bareRun;
    std::unique_ptr<ProgramRun> m_deadDisplayRun;
};

void TestUnattendedRun::initTestCase()
{
    m_htmlRun = std::make_unique<ProgramRun>(QStringLiteral("logs/run.html"));
    m_textRun = std::make_unique<ProgramRun>(QStringLiteral("logs/run.txt"));
    // A folder that does not exist cannot be written by anyone (root
    // included), unlike a folder without write permission.
    m_unwritableRun = std::make_unique<ProgramRun>(QStringLiteral("missing/run.html"));
    // The job's second play opens a dialog that nobody answers; the
    // watchdog, looking every second, finds it twice and ends the session.
    // (Its looks stay well above the 500 ms in which the run answers its own
    // version warning, so a slow machine does not take that box for the
    // blocking one.)
    m_blockedRun = std::make_unique<ProgramRun>(
        QStringLiteral("logs/run.html"),
        QStringList{QStringLiteral("OFFLINE_E2E_MODE=blocked"), QStringLiteral("KYR_OFFLINE_WATCHDOG_TIMEOUT=1000")});
    // As a batch job runs it: no display and no platform named, and the
    // communications log asked for in a folder of the user's choosing.
    m_bareRun = std::make_unique<ProgramRun>(QStringLiteral("logs/run.html"),
                                             QStringList{QStringLiteral("QT_QPA_PLATFORM")},
                                             QStringList{QStringLiteral("--log=@FOLDER@/logs/comms.log")});
    // A job whose environment names a display that is not running.
    m_deadDisplayRun = std::make_unique<ProgramRun>(
        QStringLiteral("logs/run.html"),
        QStringList{QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("DISPLAY=") + displayNotRunning()});
}

void TestUnattendedRun::htmlLog()
{
    const RunFolder &folder = m_htmlRun->folder();
    const QString page = m_htmlRun->log();
    const Run run = m_htmlRun->result();
    QVERIFY2(endedWith(run, 0), qPrintable(describe(run)));

    // The self-answered box on standard error, the program's output on
    // standard output.
    QCOMPARE(kyrLines(run.err), QStringList{versionLine});
    QVERIFY2(!run.err.contains("This plugin does not support"), run.err.constData());
    QVERIFY2(run.err.contains(QStringLiteral("\nOffline log written to: '%1'\n").arg(page).toLocal8Bit()),
             run.err.constData());
    QCOMPARE(QString::fromLocal8Bit(run.out), programOutput);

    // The page is whole XML with its four sections, and nothing else is
    // left in its folder.
    QCOMPARE(QDir(folder.path(QStringLiteral("logs"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("run.html")});
    QDomDocument document;
    QString error;
    QVERIFY2(document.setContent(readAll(page), false, &error), qPrintable(error));
    QStringList ids;
    const QDomNodeList anchors = document.elementsByTagName(QStringLiteral("a"));
    for (int i = 0; i < anchors.count(); ++i) {
        const QString id = anchors.item(i).toElement().attribute(QStringLiteral("id"));
        if (!id.isEmpty())
            ids << id;
    }
    const QString body = document.documentElement().text().simplified();
    for (const QString &expected :
         {QStringLiteral("Process stopped at breakpoint in work (solver.c:4)."), QStringLiteral("Program stopped at exit."),
          QStringLiteral("Every Process in your program has terminated."), QStringLiteral("residual: from 1 to 2"),
          QStringLiteral("solver: residual 0.25"), QStringLiteral("solver: converged"),
          QStringLiteral("Total bytes"), QStringLiteral("make_grid"), QStringLiteral("read_input"), QStringLiteral("Memory Leak Report"),
          QStringLiteral("gdb 7.2")})
        QVERIFY2(body.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + body.left(4000)));
    const QStringList tracepointRows = elementTexts(document, QStringLiteral("tr")).filter(QStringLiteral("solver.c:8"));
    QVERIFY2(!tracepointRows.isEmpty(), "no tracepoint row");

    // The embedded logbook: read by the logbook's reader and by a view,
    // which shows the live view's rows, the output and the leaks among
    // them.
    Logbook logbook;
    QVERIFY(embeddedLogbook(document, &logbook));
    QStringList kinds;
    for (const LogbookEvent *event : logbook.events())
        kinds << event->elementName();
    for (const char *kind : {"stop-event", "tracepoints-event", "output-event-2", "leaks-event", "message-event"})
        QVERIFY2(kinds.contains(QLatin1String(kind)), qPrintable(kinds.join(QLatin1Char(' '))));
    LogbookView view(1, nullptr, nullptr);
    QVERIFY(view.loadHtml(page));
    QCOMPARE(view.logbook()->count(), logbook.count());
    // The view keeps the leak report among its events (it adds no row).
    QVERIFY(std::any_of(view.logbook()->events().cbegin(), view.logbook()->events().cend(),
                        [](const LogbookEvent *event) { return event->elementName() == QLatin1String("leaks-event"); }));
    const QString rows = view.contentsText();
    for (const QString &expected :
         {QStringLiteral("Process stopped at breakpoint in work (solver.c:4)."), QStringLiteral("Program stopped at exit."),
          QStringLiteral("solver.c:8 residual: from 1 to 2"), QStringLiteral("solver: converged"),
          QStringLiteral("gdb 7.2")})
        QVERIFY2(rows.contains(expected), qPrintable(expected + QStringLiteral(" not in the view")));
}

void TestUnattendedRun::textLog()
{
    const QString log = m_textRun->log();
    const Run run = m_textRun->result();
    QVERIFY2(endedWith(run, 0), qPrintable(describe(run)));
    QCOMPARE(kyrLines(run.err), QStringList{versionLine});
    QCOMPARE(QString::fromLocal8Bit(run.out), programOutput);
    const QString text = QString::fromUtf8(readAll(log));
    for (const QString &expected :
         {QStringLiteral("Process stopped at breakpoint in work (solver.c:4)."), QStringLiteral("Program stopped at exit."),
          QStringLiteral("solver.c:8"), QStringLiteral("solver: converged"), QStringLiteral("gdb 7.2")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
    QVERIFY2(!text.contains(QLatin1String("<html")), "a text log, not a page");
}

// A log folder that does not exist ends the run before its session: the
// error that writing the log would give, exit status 1, and no session
// started (the job printed nothing, the session's box never came).
void TestUnattendedRun::unwritableLogFolder()
{
    const RunFolder &folder = m_unwritableRun->folder();
    const QString log = m_unwritableRun->log();
    const Run run = m_unwritableRun->result();
    QVERIFY2(endedWith(run, 1), qPrintable(describe(run)));
    QVERIFY2(run.err.contains(QStringLiteral("Error: Could not open offline log file '%1' for writing: %2.\n")
                                  .arg(log, qt_error_string(ENOENT))
                                  .toLocal8Bit()),
             run.err.constData());
    QVERIFY2(run.out.isEmpty(), qPrintable(describe(run)));
    QCOMPARE(kyrLines(run.err), QStringList());
    QVERIFY(!QFileInfo::exists(folder.path(QStringLiteral("missing"))));
}

void TestUnattendedRun::blockedRunEndedByTheWatchdog()
{
    const QString page = m_blockedRun->log();
    const Run run = m_blockedRun->result();
    QVERIFY2(endedWith(run, 0), qPrintable(describe(run)));
    const QStringList lines = kyrLines(run.err);
    QVERIFY2(lines.contains(QStringLiteral("Kyr: Blocking Window 'Nobody answers'.")), qPrintable(lines.join(QLatin1Char('\n'))));
    QVERIFY2(lines.contains(QStringLiteral("Kyr: Shutting down!")), qPrintable(lines.join(QLatin1Char('\n'))));
    QDomDocument document;
    QVERIFY(document.setContent(readAll(page)));
    const QString body = document.documentElement().text().simplified();
    QVERIFY2(body.contains(QLatin1String("Process stopped at breakpoint in work (solver.c:4).")), qPrintable(body.left(3000)));
    QVERIFY2(body.contains(QLatin1String("Blocking Window 'Nobody answers'.")), qPrintable(body.left(3000)));
    // The output the job never printed is not there.
    QVERIFY(!body.contains(QLatin1String("solver: converged")));
}

void TestUnattendedRun::withoutDisplayOrPlatform()
{
    const RunFolder &folder = m_bareRun->folder();
    const Run run = m_bareRun->result();
    QVERIFY2(endedWith(run, 0), qPrintable(describe(run)));
    QCOMPARE(QString::fromLocal8Bit(run.out), programOutput);
    // It prints nothing of the platform it draws its window on.
    QVERIFY2(!run.err.contains("This plugin does not support"), run.err.constData());
    QDomDocument document;
    QVERIFY(document.setContent(readAll(m_bareRun->log())));
    QVERIFY(document.documentElement().text().contains(QLatin1String("Program stopped at exit.")));
    // The communications log ends where --log named it, none is left in
    // the far side's log folder.
    const QByteArray comms = readAll(folder.path(QStringLiteral("logs/comms.log")));
    QVERIFY2(comms.contains("Command Line:"), comms.constData());
    QCOMPARE(QDir(folder.path(QStringLiteral("home/.morvane/tmp"))).entryList(QDir::Files), QStringList());
}

// The run needs no display, whatever DISPLAY names.
void TestUnattendedRun::withADisplayThatIsNotRunning()
{
    const Run run = m_deadDisplayRun->result();
    QVERIFY2(endedWith(run, 0), qPrintable(describe(run)));
    QCOMPARE(QString::fromLocal8Bit(run.out), programOutput);
    QVERIFY2(!run.err.contains("display"), run.err.constData());
    QDomDocument document;
    QVERIFY(document.setContent(readAll(m_deadDisplayRun->log())));
    QVERIFY(document.documentElement().text().contains(QLatin1String("Program stopped at exit.")));
}

CORVETH_TEST_MAIN(TestUnattendedRun)
#include "tst_unattendedrun.moc"
