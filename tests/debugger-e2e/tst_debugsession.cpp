// One debugging session end to end, through the debugger's whole window
// against the scripted launch side and backend: the debugger's argument
// applier takes the process count, an OpenMP program built here with its
// arguments, a breakpoint and a tracepoint from a command line, the Run
// dialog shows them with a summary in every section, its checks question
// a shell script without probing it and probe the program, sixteen
// processes start from the dialog with the command line's breakpoint and
// tracepoint and the breakpoints of the default stops, their output
// reaches the output view within its line limit, typed input and the end
// of input reach the current process, the raw console's command reaches
// the group and shows each rank's answer, the processes stop at
// breakpoints in two different stacks, the
// stack view merges the backend's trees, a frame choice moves the code
// view, the Locals fill from the backend's variables and fetch an opened
// structure, their sparklines are asked a second after the refresh across
// the group and drawn, the Current Line view asks lazily and silently for
// the variables of the code view's line (known from a stand-in variable
// grabber staged in the test's installation) and blanks them only when an
// answer is late, one of the Locals rows dropped on the Evaluate window is
// evaluated there and kept in an evaluation file and the session document,
// a value edited for the group is set in all its ranks, the Registers and
// the Current Stack list follow a change of frame, a group is made from a
// stack node, the add dialog sets a breakpoint for that group, refusals
// offer a pending retry or name the ranks, each table keeps its kind in a
// breakpoint file and refuses a foreign one, the group's controls reach
// its ranks only, a stop at abort is reported, and the session ends
// through the launch side's shutdown steps in order, which the shutdown
// dialog shows.
//
// The slots are the session's steps and run in order on one session; each
// waits for what the window does by signal or by polling with a time-out.

#include "debuggerwindow.h"
#include "modelsession.h"
#include "scriptedlaunchside.h"

#include "app/services.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/sessiondialogs/kyrargumentapplier.h"
#include "debugger/gui/sessiondialogs/kyrrawcommand.h"
#include "debugger/gui/sessiondialogs/kyrrundialog.h"
#include "debugger/gui/kyroutputview.h"
#include "gui/processspinbox.h"
#include "gui/elidedlabel.h"
#include "gui/frontendapplicationproperties.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/processes/plistrow.h"
#include "debugger/gui/stacks/parallelstackview.h"
#include "debugger/gui/stacks/parallelstackviewmodel.h"
#include "debugger/gui/stacks/stackargslistview.h"
#include "debugger/gui/variables/editvaluedialog.h"
#include "debugger/gui/variables/kyrevaluatecontroller.h"
#include "debugger/gui/variables/kyrcurrentlineview.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/kyrregistersview.h"
#include "debugger/gui/variables/kyrvariableui.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variableuiprompts.h"
#include "debugger/gui/variables/variablemodel.h"
#include "gui/featuredockwidget.h"
#include "protocol/replies/exception.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/mainwindow.h"
#include "gui/sourceviews/viewer.h"
#include "gui/welcomepage.h"
#include "gui/morphable.h"
#include "gui/shutdownprogressdialog.h"
#include "gui/startupprogressdialog.h"
#include "gui/sourceviews/editormanager.h"
#include "gui/sourceviews/kyrcodeeditor.h"
#include "libs/util-gui/detailswidget.h"
#include "modalanswers.h"
#include "testmain.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QAbstractButton>
#include <QMessageBox>
#include <QSpinBox>
#include <QTextDocument>
#include <QXmlStreamReader>
#include <QPushButton>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace TestSupport;

namespace {

const int processCount = 16;
// The output view's line limit for the session.
const int outputLimit = 4;
const QString workRanks = QStringLiteral("0-7");
const QString otherRanks = QStringLiteral("8-15");

// One command as the backend received it: its name, the ranks it is for,
// its uid and its text.
struct Received
{
    QString name;
    QString nodes;
    int uid = -1;
    QString text;
};

// The parameters of a described command, after its "name target address
// response: " part.
QString parametersOf(const QString &described)
{
    return described.mid(described.indexOf(QLatin1String(": ")) + 2);
}

} // namespace

// The session: the debugger's window with its docks, the far objects of
// the launch side, and what the test reads of both.
class DebugSession
{
public:
    explicit DebugSession(const QString &home)
        : config(DebuggerWindow::homeConfig(home))
    {
        installScriptedLaunchSide();
        qRegisterMetaType<VSystem2 *>("VSystem2*");
        stageVariableGrabber(home + QStringLiteral("/inst"));
        config->setSharedDirectory(home);
        DebuggerWindow::prepare(home);
        gui = DebuggerWindow::start();
    }
    ~DebugSession()
    {
        if (gui && gui->system())
            gui->killSession(false);
        DebuggerWindow::stop();
        config.reset();
    }

    ScriptedLSystem2Impl *far() const { return ScriptedLSystem2Impl::last(); }
    int sentCount() const { return far() ? far()->sent.size() : 0; }
    // The commands of these names sent from `from` on, in order.
    QList<Received> sentSince(int from, const QStringList &names) const
    {
        QList<Received> found;
        const QList<SentText> &sent = far()->sent;
        for (int i = from; i < sent.size(); ++i) {
            if (names.contains(sent.at(i).name))
                found << Received{sent.at(i).name, sent.at(i).nodes, sent.at(i).uid, sent.at(i).text};
        }
        return found;
    }
    // Waits until a command of that name was sent from `from` on; the
    // first such goes to `command`.
    bool waitForCommand(const QString &name, int from, Received *command) const
    {
        const bool sent = waitUntil([&] { return !sentSince(from, {name}).isEmpty(); });
        if (sent && command)
            *command = sentSince(from, {name}).first();
        return sent;
    }

    // "text to address" of the program input sent from `from` on, the text
    // as it was sent.
    QStringList inputSince(int from) const
    {
        QStringList input;
        for (const Received &command : sentSince(from, {QStringLiteral("send_to_target")})) {
            QXmlStreamReader reader(command.text);
            QString text;
            while (!reader.atEnd()) {
                reader.readNext();
                if (reader.isStartElement() && reader.name() == QLatin1String("parameter")
                    && reader.attributes().value(QLatin1String("name")) == QLatin1String("target input"))
                    text = reader.readElementText();
            }
            input << text + QStringLiteral(" to ")
                    + ModelSession::describe(command.text).section(QLatin1Char(' '), 2, 2);
        }
        return input;
    }

    QAction *control(const char *objectName) const
    {
        for (QAction *action : gui->groupDockWindow()->controlActions()) {
            if (action->objectName() == QLatin1String(objectName))
                return action;
        }
        return nullptr;
    }
    // The stack view as the tree view over the backend's merged stacks.
    ParallelStackView *stacks() const { return gui->parallelStackView(); }
    // The rows of the stack view as "function processes threads", each
    // child after its parent, indented by two spaces per level.
    QStringList stackRows() const
    {
        QStringList rows;
        if (ParallelStackView *view = stacks())
            collectRows(qobject_cast<ParallelStackViewModel *>(view->model()), QModelIndex(), 0, &rows);
        return rows;
    }
    // The row of the frame in that function.
    QModelIndex stackRow(const QString &function) const
    {
        QAbstractItemModel *model = stacks() ? stacks()->model() : nullptr;
        if (!model)
            return QModelIndex();
        const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole,
                                                   function + QStringLiteral(" ("), 1,
                                                   Qt::MatchStartsWith | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.first();
    }
    // The file and line the code view shows.
    QString codeViewPlace() const
    {
        EditorManager *editors = gui->editorManager();
        if (!editors)
            return QString();
        const Position place = editors->currentPosition();
        return QStringLiteral("%1:%2").arg(place.file.fileName()).arg(place.line);
    }

    std::unique_ptr<KyrConfig> config;
    KyrMainGUI *gui = nullptr;

private:
    // The installation at `directory`, with the stand-in for its variable
    // grabber of C sources, so that code views know the variables of each
    // line.
    static void stageVariableGrabber(const QString &directory)
    {
        const QString grabber = directory + QStringLiteral("/libexec/cpp_vargrabber");
        QDir().mkpath(directory + QStringLiteral("/libexec"));
        if (!QFile::copy(peerProgram(QStringLiteral("vargrabber-peer.sh")), grabber))
            qWarning("no variable grabber staged at %s", qPrintable(grabber));
        QFile::setPermissions(grabber, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ProductPaths::instance()->setInstallationDirectory(directory);
    }
    static void collectRows(ParallelStackViewModel *model, const QModelIndex &parent, int depth, QStringList *rows)
    {
        if (!model)
            return;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            QStringList cells;
            for (int column = 0; column < 3 && column < model->columnCount(parent); ++column)
                cells << model->cellText(model->index(row, column, parent));
            *rows << QString(depth * 2, QLatin1Char(' ')) + cells.join(QLatin1Char(' '));
            collectRows(model, index, depth + 1, rows);
        }
    }
};

class TestDebugSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void sixteenProcessesStart();
    void outputAndInputPassThroughTheView();
    void theRawConsoleShowsEachRanksAnswer();
    void theStartSetsTheCommandLineAndMonitorBreakpoints();
    void allStopInTwoStacks();
    void theStackViewMergesTheTrees();
    void choosingAFrameMovesTheCodeView();
    void theLocalsFillAndExpand();
    void theSparklinesAreAskedASecondAfterTheRefreshAndDrawn();
    void theCurrentLineAsksLazilyAndSilently();
    void aLocalsRowDroppedOnEvaluateIsKept();
    void aValueEditedForTheGroupIsSetInItsRanks();
    void theRegistersAndCurrentStackFollowAFrameChange();
    void newGroupFromAStackNode();
    void theDialogAddsABreakpointForTheGroup();
    void undefinedRanksAreOfferedAPendingRetry();
    void theFailureMessageNamesTheRanks();
    void breakpointFilesKeepEachKind();
    void theGroupsControlsReachItsRanksOnly();
    void aStopAtAbortIsReported();
    void theSessionEndsInOrder();

private:
    // The backend's answers to the stack view's requests from `from` on:
    // for each, the tree of each stack for the ranks standing in it, as
    // separate replies.
    void answerStackRequests(int from);
    // Stops the ranks in `stack` ("work" or "other") as the answer to the
    // command `uid`.
    void stopIn(const QString &stack, int uid, const QString &ranks);

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<DebugSession> m_session;
    QString m_groupName;
    int m_abortId = -1;
};

void TestDebugSession::initTestCase()
{
    // Read when the window builds its output view.
    qputenv("KYR_OUTPUT_LIMIT", QByteArray::number(outputLimit));
    m_home = std::make_unique<TemporaryHome>();
    m_session = std::make_unique<DebugSession>(m_home->path());
    QVERIFY(m_session->gui);
    QVERIFY(KyrConfig::instance());
    Morphable::setFocusMode(0);
}

void TestDebugSession::cleanupTestCase()
{
    m_session.reset();
    qunsetenv("KYR_OUTPUT_LIMIT");
    Morphable::setFocusMode(0);
}

void TestDebugSession::stopIn(const QString &stack, int uid, const QString &ranks)
{
    m_session->far()->play(QStringLiteral("stop-in-%1.xml").arg(stack), uid, ranks);
}

void TestDebugSession::answerStackRequests(int from)
{
    QVERIFY2(m_session->waitForCommand(QStringLiteral("get parallel stack model"), from, nullptr),
             "the stack view asked for no tree");
    for (const Received &request : m_session->sentSince(from, {QStringLiteral("get parallel stack model")})) {
        const ProcessSet asked(request.nodes);
        if (asked.intersects(ProcessSet(workRanks)))
            m_session->far()->play(QStringLiteral("psv-in-work.xml"), request.uid, workRanks);
        if (asked.intersects(ProcessSet(otherRanks)))
            m_session->far()->play(QStringLiteral("psv-in-other.xml"), request.uid, otherRanks);
    }
}

// --- The steps ------------------------------------------------------------------------------

void TestDebugSession::sixteenProcessesStart()
{
    KyrMainGUI *gui = m_session->gui;
    KyrConfig *config = KyrConfig::instance();
    // What the user's earlier sessions left: an MPI implementation the
    // launch side knows, whose processes take their input themselves, and
    // the default stops.
    config->setMPIName(QStringLiteral("mpich 2"));
    config->setSingleProcessMode(false);
    config->setStopAtExit(true);
    config->setStopAtAbort(true);
    config->setStopOnThrow(true);
    config->setStopOnCatch(true);
    QSignalSpy complete(gui, &MainGUI::sessionStartupComplete);

    // The session starts from the Run dialog, whose checks look at the
    // program: a shell script is questioned (and never probed), and the
    // refusal starts nothing; an OpenMP program built here is probed, and
    // runs once the question about its MPI is answered Yes.
    const QString compiler = findProgram(QStringLiteral("g++"));
    if (compiler.isEmpty() || findProgram(QStringLiteral("nm")).isEmpty())
        SKIP_FOR_MISSING_PROGRAM("g++ and nm (g++, binutils) are needed to build and probe the program to run");
    const QString solver = m_home->path() + QStringLiteral("/solver");
    QVERIFY(writeFile(solver + QStringLiteral(".cpp"),
                      "#include <omp.h>\nint main() { return omp_get_max_threads() > 0 ? 0 : 1; }\n"));
    QProcess build;
    build.setProcessChannelMode(QProcess::MergedChannels);
    build.start(compiler, {QStringLiteral("-fopenmp"), QStringLiteral("-o"), solver, solver + QStringLiteral(".cpp")});
    QVERIFY(build.waitForFinished(120000));
    QVERIFY2(build.exitCode() == 0, build.readAll().constData());
    const QString script = m_home->path() + QStringLiteral("/solver.sh");
    QVERIFY(writeFile(script, "#!/bin/sh\nexec ./solver\n"));
    QVERIFY(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // The command line names the job's size, the program with its
    // arguments, a breakpoint and a tracepoint; the debugger's applier
    // probes the program and fills the configuration from it.
    const std::unique_ptr<ArgParser> parser(DebuggerTool::instance()->createArgParser(
        {QStringLiteral("corveth"), QStringLiteral("--np"), QString::number(processCount),
         QStringLiteral("--break-at=solver.c:4"), QStringLiteral("--trace-at=other,rank"), QStringLiteral("--openmp-threads=4"), solver,
         QStringLiteral("input.dat"), QStringLiteral("--steps=3")},
        0));
    QVERIFY2(!parser->hasError(), qPrintable(parser->errorText()));
    const std::unique_ptr<FrontendApplicationProperties> probe(gui->createApplicationProperties());
    const std::unique_ptr<InteractiveToolArgumentApplier> applier(
        gui->createArgumentApplier(parser.get(), config, false, false, probe.get()));
    QVERIFY(dynamic_cast<KyrArgumentApplier *>(applier.get()));
    applier->apply();
    QVERIFY2(!applier->hasError(), qPrintable(applier->errorText()));
    QVERIFY(applier->isProbed());

    // The dialog shows what the command line gave, every section with its
    // summary.
    auto *run = qobject_cast<KyrRunDialog *>(gui->runDialog());
    QVERIFY(run);
    QTRY_VERIFY_WITH_TIMEOUT(run->isMpiAvailable(), 10000);
    run->readConfig();
    QCOMPARE(run->application(), solver);
    QCOMPARE(run->numProcesses(), processCount);
    QVERIFY(run->isMpiChecked());
    QStringList summaries;
    for (DetailsWidget *section : run->findChildren<DetailsWidget *>()) {
        QTextDocument shown;
        shown.setHtml(section->summaryText());
        summaries << section->objectName() + QStringLiteral(": ") + shown.toPlainText();
    }
    summaries.sort();
    QCOMPARE(summaries, (QStringList{QStringLiteral("applicationDetailsWidget: Application: %1 input.dat --steps=3")
                                         .arg(solver),
                                     QStringLiteral("cudaDetailsWidget: CUDA"),
                                     QStringLiteral("environmentDetailsWidget: Environment Variables: none"),
                                     QStringLiteral("memoryDebuggingDetailsWidget: Memory Debugging"),
                                     QStringLiteral("mpiDetailsWidget: MPI: 16 processes, MPICH 2"),
                                     QStringLiteral("openmpDetailsWidget: OpenMP: 4 threads"),
                                     QStringLiteral("pluginsDetailsWidget: Plugins: none"),
                                     QStringLiteral("queueSubmissionDetailsWidget: Submit to Queue"),
                                     QStringLiteral("rocmDetailsWidget: ROCm")}));
    QStringList questions;
    int answer = QMessageBox::No;
    run->setMessageFunction([&questions, &answer](const KyrRun::MessageRequest &request) {
        questions << request.text;
        return answer;
    });
    const auto pressRun = [run] {
        run->readConfig();
        run->runClicked0();
        QCoreApplication::sendPostedEvents(run, QEvent::MetaCall);
    };
    config->setApplicationPath(script);
    pressRun();
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.at(0).contains(QLatin1String("looks like a script")), qPrintable(questions.at(0)));
    QVERIFY(!gui->system());
    QVERIFY(!run->isBusy());

    questions.clear();
    answer = QMessageBox::Yes;
    config->setApplicationPath(solver);
    pressRun();
    // Probed, the program turns out to use no MPI: the test starts anyway.
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.at(0).contains(QLatin1String("does not appear to be an MPI program")),
             qPrintable(questions.at(0)));
    QVERIFY(run->applicationProperties()->usesOpenMP());
    QCOMPARE(run->numProcesses(), processCount);
    QCOMPARE(config->applicationPath(), solver);
    QVERIFY(gui->system());
    ScriptedLSystem2Impl *far = m_session->far();
    QVERIFY(far);

    // The backend connects to its sixteen debuggers and reports the
    // processes; it answers the file list of the program, the threads of
    // rank 0 and each breakpoint with its own id.
    far->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added-echoed.xml"));
    far->answer(QStringLiteral("get files"), QStringLiteral("files-solver.xml"));
    far->answer(QStringLiteral("get threads"), QStringLiteral("threads-in-work.xml"));
    // The start-up dialog counts the connections and the ready processes
    // the system model reports; it goes once the start-up is complete.
    QPointer<StartupProgressDialog> progress = MainWindow::instance()->findChild<StartupProgressDialog *>();
    QVERIFY(progress);
    QCOMPARE(progress->totalProcesses(), processCount);
    QString countsAtCompletion;
    connect(gui, &MainGUI::sessionStartupComplete, progress, [&progress, &countsAtCompletion] {
        countsAtCompletion = QStringLiteral("%1 %2 %3")
                                 .arg(progress->connectedProcesses())
                                 .arg(progress->readyProcesses())
                                 .arg(progress->statusText());
    });
    far->play(QStringLiteral("connected-sixteen.xml"), -1, QString());
    QVERIFY(waitUntil([&progress] { return progress && progress->connectedProcesses() == processCount; }));
    QCOMPARE(progress->statusText(), QStringLiteral("Waiting for all processes to be ready..."));
    far->play(QStringLiteral("init-succeeded-sixteen.xml"), -1, QString());
    QVERIFY(waitForSignals(complete));
    QCOMPARE(countsAtCompletion, QStringLiteral("16 16 All processes ready"));
    QVERIFY(waitUntil([&progress] { return progress.isNull(); }));
    QVERIFY(gui->isSessionRunning());
    QCOMPARE(VProcess::allProcesses(), ProcessSet(QStringLiteral("0-15")));
    // The first file list has arrived; the version and main-position
    // questions stay unanswered.
    ModelSession::settle();
    gui->system()->cancelOutstandingCommands(VProcess::allProcesses());

    // The group bar shows the model's group of every process, current.
    VProcessGroup *all = VProcessGroup::current();
    QVERIFY(all);
    QCOMPARE(all->size(), processCount);
    KyrProcessGroupWidget *bar = m_session->gui->groupDockWindow()->processGroupWidget();
    QTRY_VERIFY2(bar->groupNames().contains(all->name()), qPrintable(bar->groupNames().join(QLatin1Char(','))));
    QCOMPARE(ProcessSet(bar->groupRanks(all->name())), ProcessSet(QStringLiteral("0-15")));
}

void TestDebugSession::outputAndInputPassThroughTheView()
{
    KyrMainGUI *gui = m_session->gui;
    auto *view = qobject_cast<KyrOutputView *>(gui->programOutputView());
    QVERIFY(view);
    QCOMPARE(view->outputLimit(), outputLimit);

    // Six lines of every process's output: the view keeps the newest.
    m_session->far()->play(QStringLiteral("output-solver.xml"), -1, QStringLiteral("0-15"));
    QVERIFY(waitUntil([view] { return view->outputText().contains(QLatin1String("step 6")); }));
    QCOMPARE(view->outputText(), QStringLiteral("step 3\nstep 4\nstep 5\nstep 6\n"));

    // A typed line and the end of input go to the current process, rank 0,
    // and are shown after the output.
    TargetInputView *panel = view->targetInputView();
    QLineEdit *line = panel->lineEdit();
    QVERIFY2(line->isEnabled(), "the running session takes no input");
    const int mark = m_session->sentCount();
    line->setText(QStringLiteral("42"));
    QTest::keyClick(line, Qt::Key_Return);
    panel->sendEOF();
    QCOMPARE(m_session->inputSince(mark), (QStringList{"42\n to 0", "<KYR-EOF> to 0"}));
    QCOMPARE(view->outputText(), QStringLiteral("step 3\nstep 4\nstep 5\nstep 6\n42\n<EOF>"));
}

void TestDebugSession::theRawConsoleShowsEachRanksAnswer()
{
    KyrMainGUI *gui = m_session->gui;
    KyrRawCommand *console = gui->rawCommand();
    QVERIFY(console);
    QCOMPARE(Morphable::focusMode(), 0);

    // The command goes to the focus, the current group of all sixteen.
    const int mark = m_session->sentCount();
    console->setCommand(QStringLiteral("where"));
    console->sendButton()->click();
    Received sent;
    QVERIFY(m_session->waitForCommand(QStringLiteral("raw input"), mark, &sent));
    QCOMPARE(ModelSession::describe(sent.text), QStringLiteral("raw input debugger 0-15 yes: debugger cmd=where"));
    QCOMPARE(console->commandSentLabel()->text(),
             QStringLiteral("Command sent to %1: where").arg(VProcessGroup::current()->name()));

    // Each half answers on its own; the selector offers every rank and
    // shows each one's answer, errors included.
    m_session->far()->play(QStringLiteral("raw-output-in-work.xml"), sent.uid, workRanks);
    m_session->far()->play(QStringLiteral("raw-output-in-other.xml"), sent.uid, otherRanks);
    QVERIFY(waitUntil([console] { return console->processSelector()->ranks().size() == processCount; }));
    QVERIFY(waitUntil([] { return VProcess::runningProcesses().isEmpty(); }));
    QCOMPARE(console->outputStore().rangeCount(), 2);
    console->processSelector()->setValue(3);
    QCOMPARE(console->getOutput(), QStringLiteral("where\n#0  work () at solver.c:4\n"));
    console->processSelector()->setValue(12);
    QCOMPARE(console->getOutput(), QStringLiteral("where\n#0  other () at solver.c:8\nwarning: no frame selected\n"));
}

void TestDebugSession::theStartSetsTheCommandLineAndMonitorBreakpoints()
{
    // The texts of the command line, then, at the first process count, one
    // breakpoint at the entry of each watched function, all for every
    // process.
    QStringList sent;
    for (const Received &command :
         m_session->sentSince(0, {QStringLiteral("add breakpoint"), QStringLiteral("add tracepoint")})) {
        const QStringList parameters = parametersOf(ModelSession::describe(command.text)).split(QStringLiteral("; "));
        const QStringList shown =
            parameters.filter(QRegularExpression(QStringLiteral("^(file|line|function|variables|pending)=")));
        sent << QStringLiteral("%1 %2 %3").arg(command.name, command.nodes, shown.join(QLatin1Char(' ')));
        if (parameters.contains(QStringLiteral("function=*(&abort)")))
            m_abortId = parameters.filter(QRegularExpression(QStringLiteral("^id="))).value(0).mid(3).toInt();
    }
    QStringList expected{QStringLiteral("add breakpoint 0-15 file=solver.c line=4 pending=no variables="),
                         QStringLiteral("add tracepoint 0-15 file= function=other pending=no variables=rank")};
    for (const char *name : {"exit", "_exit", "abort", "MPIR_Errors_are_fatal", "MPID_Abort", "MPI_Abort",
                             "ompi_mpi_abort", "__cxa_throw", "__cxa_rethrow", "__pgCC_throw", "__pgCC_rethrow",
                             "__cxa_begin_catch", "__exception_caught", "__DoThrowV6"})
        expected << QStringLiteral("add breakpoint 0-15 file= function=*(&%1) pending=no variables=").arg(QLatin1String(name));
    QCOMPARE(sent, expected);
    QVERIFY(m_abortId > 0);

    // The command line's breakpoint is the model's, set in every process.
    BreakpointModel *model = m_session->gui->breakpointModel();
    QTRY_COMPARE(model->breakpoints().size(), 2);
    Breakpoint *atLine = model->breakpoints().first();
    QCOMPARE(atLine->line(), 4);
    QTRY_COMPARE(atLine->addedTo(), ProcessSet(QStringLiteral("0-15")));
    QCOMPARE(model->breakpoints().last()->type(), int(SimpleBreakpoint::TracepointType));
}

void TestDebugSession::allStopInTwoStacks()
{
    KyrMainGUI *gui = m_session->gui;
    QVERIFY2(gui->isSessionActive(), "the process controls act only in an active session");
    QAction *play = m_session->control("play");
    QVERIFY(play);
    // The first file list of the session enables the controls.
    QTRY_VERIFY(gui->groupDockWindow()->controlsEnabled());
    QTRY_VERIFY(play->isEnabled());

    // Play every process from the dock, then the backend reports the
    // breakpoints: ranks 0-7 in work, ranks 8-15 in other.
    const int mark = m_session->sentCount();
    play->trigger();
    const QList<Received> plays = m_session->sentSince(mark, {QStringLiteral("play")});
    QCOMPARE(plays.size(), 1);
    QCOMPARE(plays.first().nodes, QStringLiteral("0-15"));
    QCOMPARE(VProcess::runningProcesses(), ProcessSet(QStringLiteral("0-15")));

    const int stopMark = m_session->sentCount();
    stopIn(QStringLiteral("work"), plays.first().uid, workRanks);
    stopIn(QStringLiteral("other"), plays.first().uid, otherRanks);
    QTRY_COMPARE(VProcess::pausedProcesses(), ProcessSet(QStringLiteral("0-15")));
    QVERIFY(VProcess::runningProcesses().isEmpty());

    // The current process stood in the stop: its threads are asked for and
    // the code view shows where it stopped.
    QVERIFY(m_session->waitForCommand(QStringLiteral("get threads"), stopMark, nullptr));
    QTRY_VERIFY(VProcess::current() && VProcess::current()->currentStack());
    QTRY_COMPARE(m_session->codeViewPlace(), QStringLiteral("solver.c:4"));

    // The stack view asks for the stacks of the first stop, then only for
    // the ranks that stopped since, to merge into the tree it shows.
    QVERIFY(m_session->stacks());
    answerStackRequests(stopMark);
    QStringList requests;
    for (const Received &request : m_session->sentSince(stopMark, {QStringLiteral("get parallel stack model")})) {
        const QString described = ModelSession::describe(request.text);
        requests << request.nodes + (described.contains(QLatin1String("full=no")) ? QString() : QStringLiteral(" full"));
    }
    QCOMPARE(requests, (QStringList{workRanks, otherRanks}));
}

void TestDebugSession::theStackViewMergesTheTrees()
{
    // One tree, its root frame shared by all sixteen processes, one thread
    // each; a branch per stack with its eight processes.
    const QStringList merged{QStringLiteral("main (solver.c:13) 16 16"), QStringLiteral("  work (solver.c:4) 8 8"),
                             QStringLiteral("  other (solver.c:8) 8 8")};
    QTRY_COMPARE(m_session->stackRows().size(), merged.size());
    QStringList rows = m_session->stackRows();
    std::sort(rows.begin() + 1, rows.end(), std::greater<QString>());
    QCOMPARE(rows, merged);
}

void TestDebugSession::choosingAFrameMovesTheCodeView()
{
    ParallelStackView *view = m_session->stacks();
    QVERIFY(view);
    QCOMPARE(m_session->codeViewPlace(), QStringLiteral("solver.c:4"));
    // Rank 0, the current process, stands in main below work: choosing
    // main selects its outer frame, and the code view follows.
    const QModelIndex main = m_session->stackRow(QStringLiteral("main"));
    QVERIFY(main.isValid());
    QSignalSpy stackChanged(m_session->gui, &MainGUI::stackChanged);
    view->setCurrentIndex(main);
    QTRY_COMPARE(m_session->codeViewPlace(), QStringLiteral("solver.c:13"));
    QVERIFY(stackChanged.count() >= 1);
    QCOMPARE(VProcess::current()->rank(), 0);
    QCOMPARE(VProcess::current()->currentFrame(), 1);

    // Rank 0 does not stand in other: choosing it makes the lowest rank
    // there, 8, current in the first group, and its threads bring the code
    // view to its frame.
    m_session->far()->answer(QStringLiteral("get threads"), QStringLiteral("threads-in-other.xml"));
    VProcessGroup *first = VProcessGroup::at(0);
    view->setCurrentIndex(m_session->stackRow(QStringLiteral("other")));
    QTRY_VERIFY(VProcess::current() && VProcess::current()->rank() == 8);
    QCOMPARE(VProcessGroup::current(), first);
    QTRY_COMPARE(m_session->codeViewPlace(), QStringLiteral("solver.c:8"));
}

void TestDebugSession::theLocalsFillAndExpand()
{
    KyrMainGUI *gui = m_session->gui;
    KyrLocalsView *locals = gui->localsView();
    QVERIFY(locals);
    ScriptedLSystem2Impl *far = m_session->far();
    far->answer(QStringLiteral("get variables"), QStringLiteral("variables-struct-elided.xml"));
    far->answer(QStringLiteral("evaluate expression"), QStringLiteral("variables-struct-fetched.xml"));

    // The current process changed: the shown Locals ask for its variables.
    const int mark = m_session->sentCount();
    gui->localsDock()->show();
    gui->localsDock()->raise();
    QVERIFY(waitUntil([locals] { return locals->isVisible(); }));
    emit gui->processChanged();
    Received asked;
    QVERIFY(m_session->waitForCommand(QStringLiteral("get variables"), mark, &asked));
    QCOMPARE(asked.nodes, QStringLiteral("8"));
    VariableModel *model = locals->variableModel();
    QVERIFY(waitUntil([model] { return model->rowCount() == 2; }));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("s"));
    QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("10"));

    // Opening the structure fetches it with the limit of every expansion.
    const int expandMark = m_session->sentCount();
    locals->expand(model->index(0, 0));
    Received expansion;
    QVERIFY(m_session->waitForCommand(QStringLiteral("evaluate expression"), expandMark, &expansion));
    QCOMPARE(parametersOf(ModelSession::describe(expansion.text)), QStringLiteral("expression=s; limit=1000"));
    QVERIFY(waitUntil([model] { return model->rowCount(model->index(0, 0)) == 2; }));
    QCOMPARE(model->index(1, 1, model->index(0, 0)).data().toString(), QStringLiteral("2"));

    // After the refresh the sparkline statistics of the top-level rows are
    // asked for across the group.
    QString statistics;
    QVERIFY(waitUntil([&] {
        for (const Received &sent : m_session->sentSince(mark, {QStringLiteral("evaluate expression list")})) {
            const QString described = parametersOf(ModelSession::describe(sent.text));
            if (described.contains(QLatin1String("statistics=yes")))
                statistics = sent.nodes + QLatin1Char(' ') + described;
        }
        return !statistics.isEmpty();
    }));
    QVERIFY2(statistics.startsWith(QLatin1String("0-15 ")) && statistics.contains(QLatin1String("expressions=s,count")),
             qPrintable(statistics));
}

void TestDebugSession::theSparklinesAreAskedASecondAfterTheRefreshAndDrawn()
{
    KyrMainGUI *gui = m_session->gui;
    KyrLocalsView *locals = gui->localsView();
    VariableModel *model = locals->variableModel();
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("count"));
    QElapsedTimer sinceRefresh;
    const QMetaObject::Connection clock =
        QObject::connect(model, &VariableModel::modelRefreshed, model, [&sinceRefresh] { sinceRefresh.start(); });
    const int mark = m_session->sentCount();
    emit gui->processChanged();
    Received statistics;
    QVERIFY(waitUntil([&] {
        for (const Received &sent : m_session->sentSince(mark, {QStringLiteral("evaluate expression list")})) {
            if (sent.text.contains(QLatin1String("statistics"))) {
                statistics = sent;
                return true;
            }
        }
        return false;
    }));
    QObject::disconnect(clock);
    QVERIFY2(sinceRefresh.isValid(), "statistics asked before the refresh ended");
    // The pause is a second; the coarse timer may end it up to 5% early,
    // and the clock starts just after the timer.
    QVERIFY2(sinceRefresh.elapsed() >= 900, qPrintable(QString::number(sinceRefresh.elapsed())));
    QCOMPARE(statistics.nodes, QStringLiteral("0-15"));
    // The top-level rows, by their expressions, values and tags, and only
    // their statistics.
    const QString tags = QStringLiteral("tags=%1,%2")
                             .arg(model->item(model->index(0, 0)).tag())
                             .arg(model->item(model->index(1, 0)).tag());
    QStringList parameters = parametersOf(ModelSession::describe(statistics.text)).split(QStringLiteral("; "));
    std::sort(parameters.begin(), parameters.end());
    QCOMPARE(parameters, (QStringList{QStringLiteral("baselinevalues={x = 1, y = 2},10"),
                                      QStringLiteral("disable functions=yes"), QStringLiteral("expressions=s,count"),
                                      QStringLiteral("statistics=yes"), tags, QStringLiteral("values=no")}));
    // The group's statistics answer the tag the row was asked with.
    m_session->far()->playAnswer(QStringLiteral("variables-sparkline-echoed.xml"), statistics.text, statistics.nodes);

    // Two summary entries: count is 10 on the first half of the group and
    // 11 on the second, a dot at the bottom of the first twelve columns and
    // one at the top of the last twelve, on grey.
    const QModelIndex value = model->index(1, 1);
    const auto drawn = [value] {
        const QPixmap sparkline = value.data(Qt::DecorationRole).value<QPixmap>();
        return !sparkline.isNull() && sparkline.toImage().pixelColor(1, 12) == QColor(Qt::black);
    };
    QVERIFY(waitUntil(drawn));
    const QImage picture = value.data(Qt::DecorationRole).value<QPixmap>().toImage();
    QCOMPARE(picture.size(), QSize(26, 13));
    QCOMPARE(picture.pixelColor(12, 12), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(13, 0), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(24, 0), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(13, 12), QColor(240, 240, 240));
    QCOMPARE(picture.pixelColor(0, 6), QColor(240, 240, 240));
}

void TestDebugSession::theCurrentLineAsksLazilyAndSilently()
{
    KyrMainGUI *gui = m_session->gui;
    // The code view knows the variables of its lines from the grabber.
    auto *editor = qobject_cast<KyrCodeEditor *>(gui->currentCodeEditor());
    QVERIFY(editor);
    QCOMPARE(m_session->codeViewPlace(), QStringLiteral("solver.c:8"));
    QCOMPARE(editor->variablesPerLine()->value(8), QStringList{QStringLiteral("rank")});
    KyrCurrentLineView *line = gui->currentLineView();
    QVERIFY(line);
    VariableModel *model = line->variableModel();

    // Shown, the view asks rank 8 for the variables of its line.
    const int mark = m_session->sentCount();
    gui->currentLineDock()->show();
    gui->currentLineDock()->raise();
    QVERIFY(waitUntil([line] { return line->isVisible(); }));
    emit gui->processChanged();
    Received asked;
    QVERIFY(m_session->waitForCommand(QStringLiteral("evaluate expression list"), mark, &asked));
    QCOMPARE(asked.nodes, QStringLiteral("8"));
    QStringList parameters = parametersOf(ModelSession::describe(asked.text)).split(QStringLiteral("; "));
    std::sort(parameters.begin(), parameters.end());
    QCOMPARE(parameters, (QStringList{QStringLiteral("expressions=rank"), QStringLiteral("lazy=yes"),
                                      QStringLiteral("silent=true")}));
    m_session->far()->play(QStringLiteral("variables-current-line.xml"), asked.uid, asked.nodes);
    QVERIFY(waitUntil([model] { return model->index(0, 1).data().toString() == QLatin1String("8"); }));
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("rank"));

    // Asked again, the value stays until the answer is 100 ms late, then
    // only the value goes; the answer brings it back.
    const int again = m_session->sentCount();
    QElapsedTimer late;
    late.start();
    emit gui->processChanged();
    QVERIFY(m_session->waitForCommand(QStringLiteral("evaluate expression list"), again, &asked));
    QVERIFY(waitUntil([model] { return model->index(0, 1).data().toString().isEmpty(); }));
    QVERIFY2(late.elapsed() >= 95, qPrintable(QString::number(late.elapsed())));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("rank"));
    m_session->far()->play(QStringLiteral("variables-current-line.xml"), asked.uid, asked.nodes);
    QVERIFY(waitUntil([model] { return model->index(0, 1).data().toString() == QLatin1String("8"); }));

    // A refresh cancels the one still waiting: the backend's late answer to
    // the cancelled request is dropped, the new one's is shown.
    const int overtaken = m_session->sentCount();
    emit gui->processChanged();
    Received first;
    QVERIFY(m_session->waitForCommand(QStringLiteral("evaluate expression list"), overtaken, &first));
    const int last = m_session->sentCount();
    emit gui->processChanged();
    Received second;
    QVERIFY(m_session->waitForCommand(QStringLiteral("evaluate expression list"), last, &second));
    const QString cancelled = QStringLiteral("uid=%1").arg(first.uid);
    QVERIFY(waitUntil([&] {
        for (const Received &cancel : m_session->sentSince(last, {QStringLiteral("cancel")})) {
            if (parametersOf(ModelSession::describe(cancel.text)) == cancelled)
                return true;
        }
        return false;
    }));
    QString lateAnswer = ScriptedLSystem2Impl::fixtureText(QStringLiteral("variables-current-line.xml"));
    lateAnswer.replace(QLatin1String("<scalar>8</scalar>"), QLatin1String("<scalar>99</scalar>"))
        .replace(QLatin1String("{uid}"), QString::number(first.uid))
        .replace(QLatin1String("{nodes}"), first.nodes);
    QStringList shown;
    const auto record = [model, &shown] { shown << model->index(0, 1).data().toString(); };
    const QList<QMetaObject::Connection> watches{connect(model, &QAbstractItemModel::dataChanged, this, record),
                                                 connect(model, &QAbstractItemModel::rowsInserted, this, record),
                                                 connect(model, &QAbstractItemModel::modelReset, this, record)};
    QSignalSpy refreshed(model, &VariableModel::modelRefreshed);
    m_session->far()->playText(lateAnswer);
    m_session->far()->play(QStringLiteral("variables-current-line.xml"), second.uid, second.nodes);
    QVERIFY(waitForSignals(refreshed));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("8"));
    for (const QMetaObject::Connection &watch : watches)
        disconnect(watch);
    QVERIFY2(!shown.contains(QStringLiteral("99")), qPrintable(shown.join(QLatin1Char(','))));
    gui->currentLineDock()->hide();
}

void TestDebugSession::aLocalsRowDroppedOnEvaluateIsKept()
{
    KyrMainGUI *gui = m_session->gui;
    KyrLocalsView *locals = gui->localsView();
    KyrEvaluateView *evaluate = gui->evaluateView();
    QVERIFY(locals && evaluate);
    gui->evaluateDock()->show();
    QVERIFY(waitUntil([evaluate] { return evaluate->isVisible(); }));
    VariableModel *model = evaluate->variableModel();
    QCOMPARE(model->rowCount(), 0);

    // The row "count" of the Locals, dropped on the Evaluate window, is
    // asked for there at once, by its tag.
    const std::unique_ptr<QMimeData> dragged(
        locals->variableModel()->mimeData({locals->variableModel()->index(1, 0)}));
    QVERIFY(dragged);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(evaluate->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    const int mark = m_session->sentCount();
    QDropEvent drop(QPoint(5, 5), Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(evaluate->viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("count"));
    const int tag = model->item(model->index(0, 0)).tag();
    Received asked;
    const auto evaluation = [&] {
        for (const Received &sent : m_session->sentSince(mark, {QStringLiteral("evaluate expression list")})) {
            if (sent.text.contains(QLatin1String("tags"))) {
                asked = sent;
                return true;
            }
        }
        return false;
    };
    QVERIFY(waitUntil(evaluation));
    QCOMPARE(asked.nodes, QStringLiteral("8"));
    QCOMPARE(parametersOf(ModelSession::describe(asked.text)),
             QStringLiteral("expressions=count; limit=1000; tags=%1").arg(tag));
    m_session->far()->playText(
        QStringLiteral("<response name=\"variables\" command=\"evaluate expression list\" uid=\"%1\" nodes=\"8\" "
                       "language=\"c\"><variable><name>count</name><tag>%2</tag><value ranks=\"8\"><type>int</type>"
                       "<scalar>10</scalar></value></variable></response>")
            .arg(asked.uid)
            .arg(tag));
    QVERIFY(waitUntil([model] { return model->index(0, 1).data().toString() == QLatin1String("10"); }));

    // Saved to an evaluation file, and kept in session documents.
    const QString path = m_home->path() + QStringLiteral("/watch.def");
    QString error;
    QVERIFY2(evaluate->kyrController()->saveEvaluations(path, &error), qPrintable(error));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    QVERIFY2(text.contains("<evaluations>") && text.contains("name=\"count\""), text.constData());
    Saveable *evaluations = Saveable::findBySaveName(QStringLiteral("evaluations"));
    QCOMPARE(evaluations, static_cast<Saveable *>(evaluate->kyrController()));
    const QString document = evaluations->saveToString();
    model->clear();
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(evaluations->loadFromString(document));
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("count"));
    gui->evaluateDock()->hide();
}

void TestDebugSession::aValueEditedForTheGroupIsSetInItsRanks()
{
    // The user types 11 into the edit-value dialog of the Locals row
    // "count" and keeps the whole current group as its target.
    class TypedValue : public VariableUiPrompts
    {
    public:
        TypedValue() { install(this); }
        ~TypedValue() override { install(nullptr); }
        int exec(QDialog *dialog) override
        {
            if (auto *edit = qobject_cast<EditValueDialog *>(dialog)) {
                if (auto *field = edit->findChild<QLineEdit *>(QStringLiteral("newValue")))
                    field->setText(QStringLiteral("11"));
                edit->okClicked();
            }
            return dialog->result();
        }
    } prompts;

    KyrMainGUI *gui = m_session->gui;
    Morphable::setFocusMode(0);
    KyrLocalsView *locals = gui->localsView();
    VariableModel *model = locals->variableModel();
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("count"));
    QSignalSpy changed(gui, &MainGUI::variableChanged);
    const int mark = m_session->sentCount();
    locals->actions()->editValue(model->index(1, 1));
    Received set;
    QVERIFY(m_session->waitForCommand(QStringLiteral("set variable"), mark, &set));
    QCOMPARE(set.nodes, QStringLiteral("0-15"));
    const QString parameters = parametersOf(ModelSession::describe(set.text));
    QVERIFY2(parameters.contains(QLatin1String("count")) && parameters.contains(QLatin1String("11")),
             qPrintable(parameters));
    // The edit is announced, so that the other views ask again.
    QVERIFY(waitForSignals(changed));
}

void TestDebugSession::theRegistersAndCurrentStackFollowAFrameChange()
{
    KyrMainGUI *gui = m_session->gui;
    KyrRegistersView *registers = gui->registersView();
    auto *frames = gui->stackDock()->findChild<StackArgsListView *>(QStringLiteral("StackArgs"));
    QVERIFY(registers && frames);
    m_session->far()->answer(QStringLiteral("get registers"), QStringLiteral("variables-registers.xml"));
    gui->registersDock()->show();
    gui->stackDock()->show();
    QVERIFY(waitUntil([registers, frames] { return registers->isVisible() && frames->isVisible(); }));

    // Rank 8 stands in other, called from main: the list shows both frames,
    // the innermost current.
    const int mark = m_session->sentCount();
    emit gui->stackChanged();
    QVERIFY(m_session->waitForCommand(QStringLiteral("get registers"), mark, nullptr));
    VariableModel *model = registers->variableModel();
    QVERIFY(waitUntil([model] { return model->index(0, 1).data().toString() == QLatin1String("0x401000"); }));
    QCOMPARE(frames->topLevelItemCount(), 2);
    QCOMPARE(frames->currentFrame(), 0);

    // A click on main's row chooses that frame: the code view, the
    // registers and the list follow.
    const auto chooseFrame = [&](int frame, const QString &place) {
        const int before = m_session->sentCount();
        QTreeWidgetItem *row = nullptr;
        for (int i = 0; i < frames->topLevelItemCount(); ++i) {
            if (static_cast<StackArgsListViewItem *>(frames->topLevelItem(i))->frame() == frame)
                row = frames->topLevelItem(i);
        }
        QVERIFY(row);
        frames->scrollToItem(row);
        QTest::mouseClick(frames->viewport(), Qt::LeftButton, Qt::NoModifier,
                          frames->visualItemRect(row).center());
        QTRY_COMPARE(m_session->codeViewPlace(), place);
        QCOMPARE(VProcess::current()->rank(), 8);
        QCOMPARE(VProcess::current()->currentFrame(), frame);
        Received asked;
        QVERIFY(m_session->waitForCommand(QStringLiteral("get registers"), before, &asked));
        QCOMPARE(asked.nodes, QStringLiteral("8"));
        QTRY_COMPARE(frames->currentFrame(), frame);
        QVERIFY(waitUntil([model] { return model->index(0, 1).data().toString() == QLatin1String("0x401000"); }));
    };
    chooseFrame(1, QStringLiteral("solver.c:13"));
    // The frame commands move the list too.
    gui->changeFrame(0);
    QTRY_COMPARE(frames->currentFrame(), 0);
    QTRY_COMPARE(m_session->codeViewPlace(), QStringLiteral("solver.c:8"));
    chooseFrame(1, QStringLiteral("solver.c:13"));
    chooseFrame(0, QStringLiteral("solver.c:8"));
    gui->registersDock()->hide();
    // The stack view asked again meanwhile.
    answerStackRequests(mark);
    QTRY_COMPARE(m_session->stackRows().size(), 3);
}

void TestDebugSession::newGroupFromAStackNode()
{
    ParallelStackView *view = m_session->stacks();
    QVERIFY(view);
    const QModelIndex other = m_session->stackRow(QStringLiteral("other"));
    QVERIFY(other.isValid());
    view->scrollTo(other);

    // The context menu of the node offers "New Group".
    QContextMenuEvent event(QContextMenuEvent::Mouse, view->visualRect(other).center(),
                            view->viewport()->mapToGlobal(view->visualRect(other).center()));
    QApplication::sendEvent(view->viewport(), &event);
    QAction *newGroup = nullptr;
    for (QAction *action : view->contextMenu().actions()) {
        if (action->text().remove(QLatin1Char('&')).startsWith(QLatin1String("New Group")))
            newGroup = action;
    }
    QVERIFY2(newGroup, "no \"New Group\" in the node's menu");
    const int mark = m_session->sentCount();
    newGroup->trigger();
    const_cast<QMenu &>(view->contextMenu()).close();
    // The tree came without complete rank lists ("full" "no"): the view
    // asks again for the whole tree and makes the group from its node.
    const QList<Received> forced = m_session->sentSince(mark, {QStringLiteral("get parallel stack model")});
    if (!forced.isEmpty()) {
        const QString described = ModelSession::describe(forced.first().text);
        QVERIFY2(described.contains(QLatin1String("full=yes")), qPrintable(described));
        answerStackRequests(mark);
    }

    // A group of exactly the node's ranks, named after its function, in
    // the bar and in the model, and current.
    const QString name = QStringLiteral("other");
    KyrProcessGroupWidget *bar = m_session->gui->groupDockWindow()->processGroupWidget();
    QTRY_VERIFY2(bar->groupNames().contains(name), qPrintable(bar->groupNames().join(QLatin1Char(','))));
    QCOMPARE(ProcessSet(bar->groupRanks(name)), ProcessSet(otherRanks));
    QTRY_VERIFY(VProcessGroup::find(name));
    VProcessGroup *group = VProcessGroup::find(name);
    QCOMPARE(ProcessSet(group->processes()), ProcessSet(otherRanks));
    QTRY_COMPARE(VProcessGroup::current(), group);
    // Its lowest process is current, and the code view shows where it
    // stands.
    QVERIFY(VProcess::current());
    QCOMPARE(VProcess::current()->rank(), 8);
    QTRY_COMPARE(m_session->codeViewPlace(), QStringLiteral("solver.c:8"));

    // Choosing another process in the group's row makes it current and
    // brings its threads.
    const int before = m_session->sentCount();
    bar->updateSelectionNew(bar->findRow(name), 9);
    Received threads;
    QVERIFY(m_session->waitForCommand(QStringLiteral("get threads"), before, &threads));
    QCOMPARE(threads.nodes, QStringLiteral("9"));
    QCOMPARE(VProcess::current()->rank(), 9);
    QCOMPARE(VProcessGroup::current(), group);
    m_groupName = name;
}

void TestDebugSession::theDialogAddsABreakpointForTheGroup()
{
    KyrMainGUI *gui = m_session->gui;
    QVERIFY2(!m_groupName.isEmpty(), "no group was made from a stack node");
    Morphable::setFocusMode(0);
    BreakpointModel *model = gui->breakpointModel();
    const int held = model->breakpoints().size();
    m_session->far()->answerSplit(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added-solver-8.xml"),
                                  {otherRanks});

    // The dialog starts at the code view's file, for the current group.
    gui->showAddBreakpointDialog(0);
    auto *dialog = gui->mainWindow()->findChild<AddBreakpointDialog *>();
    QVERIFY(dialog);
    auto *file = dialog->findChild<QLineEdit *>(QStringLiteral("fileLineEdit"));
    auto *line = dialog->findChild<QSpinBox *>(QStringLiteral("lineNumberSpinBox"));
    QVERIFY(file && line);
    QCOMPARE(QFileInfo(file->text()).fileName(), QStringLiteral("solver.c"));
    QCOMPARE(dialog->scopeText(), m_groupName);
    line->setValue(7);
    const int mark = m_session->sentCount();
    dialog->accept();

    // Sent once, to the group's ranks only.
    Received added;
    QVERIFY(m_session->waitForCommand(QStringLiteral("add breakpoint"), mark, &added));
    QCOMPARE(m_session->sentSince(mark, {QStringLiteral("add breakpoint")}).size(), 1);
    QCOMPARE(added.nodes, otherRanks);
    QVERIFY2(parametersOf(ModelSession::describe(added.text)).contains(QLatin1String("line=7")),
             qPrintable(ModelSession::describe(added.text)));
    QTRY_COMPARE(model->breakpoints().size(), held + 1);
    Breakpoint *breakpoint = model->breakpoints().last();
    QTRY_COMPARE(breakpoint->addedTo(), ProcessSet(otherRanks));

    // The table shows the line asked for and the line the backend resolved.
    KyrBreakpointView *table = gui->breakpointView();
    const int row = table->rowOf(breakpoint);
    QVERIFY(row >= 0);
    QCOMPARE(table->item(row, KyrBreakpointView::LineColumn)->text(), QStringLiteral("7"));
    QTRY_COMPARE(table->item(row, KyrBreakpointView::ActualLineColumn)->text(), QStringLiteral("8"));
    QVERIFY(!table->isColumnHidden(KyrBreakpointView::ActualLineColumn));

    // Hit counts typed into their cells reach the breakpoint and the ranks
    // that hold it.
    const int edits = m_session->sentCount();
    table->item(row, KyrBreakpointView::StartAfterColumn)->setText(QStringLiteral("3"));
    table->item(row, KyrBreakpointView::StopAfterColumn)->setText(QStringLiteral("5"));
    QCOMPARE(breakpoint->startAfter(), 3);
    QCOMPARE(breakpoint->stopAfter(), 5);
    QVERIFY(waitUntil([&] { return m_session->sentSince(edits, {QStringLiteral("set hit count limits")}).size() == 2; }));
    const Received limits = m_session->sentSince(edits, {QStringLiteral("set hit count limits")}).last();
    QCOMPARE(limits.nodes, otherRanks);
    QCOMPARE(parametersOf(ModelSession::describe(limits.text)),
             QStringLiteral("breakpoint=%1; startAfter=3; stopAfter=5; triggerEvery=1").arg(breakpoint->id()));

    // In process focus the row follows the current process: shown for a
    // rank of the group, hidden for one outside it.
    Morphable::setFocusMode(1);
    QVERIFY(VProcess::current() && VProcess::current()->rank() == 9);
    QTRY_VERIFY(!table->isRowHidden(table->rowOf(breakpoint)));
    KyrProcessGroupWidget *bar = gui->groupDockWindow()->processGroupWidget();
    VProcessGroup *all = VProcessGroup::at(0);
    bar->updateSelectionNew(bar->findRow(all->name()), 2);
    QTRY_VERIFY(VProcess::current() && VProcess::current()->rank() == 2);
    QTRY_VERIFY(table->isRowHidden(table->rowOf(breakpoint)));
    bar->updateSelectionNew(bar->findRow(m_groupName), 9);
    QTRY_VERIFY(VProcess::current() && VProcess::current()->rank() == 9);
    QTRY_VERIFY(!table->isRowHidden(table->rowOf(breakpoint)));
    Morphable::setFocusMode(0);
}

void TestDebugSession::undefinedRanksAreOfferedAPendingRetry()
{
    KyrMainGUI *gui = m_session->gui;
    BreakpointModel *model = gui->breakpointModel();
    VProcessGroup *group = VProcessGroup::current();
    VProcessGroup::setCurrent(VProcessGroup::at(0));
    const QString path = fixturePath(QStringLiteral("debugger-model/sources/solver.c"));
    m_session->far()->answerSplit(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added-echoed.xml"),
                                  {QStringLiteral("0-1,4-15")});
    int mark = m_session->sentCount();
    gui->breakAtLine(13, path);
    VProcessGroup::setCurrent(group);
    Received added;
    QVERIFY(m_session->waitForCommand(QStringLiteral("add breakpoint"), mark, &added));
    QCOMPARE(added.nodes, QStringLiteral("0-15"));
    // Ranks 2-3 have no such place in the program as loaded.
    m_session->far()->playAnswer(QStringLiteral("breakpoint-undefined-echoed.xml"), added.text, QStringLiteral("2-3"));

    QPointer<QMessageBox> question;
    QVERIFY(waitUntil([&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("AddBreakpointMessageBox") && widget->isVisible())
                question = qobject_cast<QMessageBox *>(widget);
        }
        return !question.isNull();
    }));
    const QString text = question->text();
    QVERIFY2(text.contains(QLatin1String("solver.c is not recognised for ")) && text.contains(QLatin1String("2-3"))
                 && text.contains(QLatin1String("was added for ")) && text.contains(QLatin1String("0-1,4-15")),
             qPrintable(text));
    Breakpoint *breakpoint = model->breakpoints().last();
    QCOMPARE(breakpoint->line(), 13);
    QCOMPARE(breakpoint->failedProcesses(), ProcessSet(QStringLiteral("2-3")));

    // Yes: the refusing ranks are asked again, pending.
    mark = m_session->sentCount();
    m_session->far()->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added-echoed.xml"));
    question->button(QMessageBox::Yes)->click();
    QVERIFY(m_session->waitForCommand(QStringLiteral("add breakpoint"), mark, &added));
    QCOMPARE(added.nodes, QStringLiteral("2-3"));
    QVERIFY(parametersOf(ModelSession::describe(added.text)).contains(QLatin1String("pending=yes")));
    QTRY_COMPARE(breakpoint->addedTo(), ProcessSet(QStringLiteral("0-15")));
    QVERIFY(breakpoint->failedProcesses().isEmpty());
}

void TestDebugSession::theFailureMessageNamesTheRanks()
{
    KyrMainGUI *gui = m_session->gui;
    QStringList reports;
    const QMetaObject::Connection reported = connect(gui, &MainGUI::reportException, this, [&](Exception *exception) {
        reports << exception->messages().join(QLatin1Char('|'));
    });
    VProcessGroup *group = VProcessGroup::current();
    VProcessGroup::setCurrent(VProcessGroup::at(0));
    m_session->far()->answerSplit(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added-echoed.xml"),
                                  {QStringLiteral("0-1,4-15")});
    const int mark = m_session->sentCount();
    gui->breakAtLine(14, fixturePath(QStringLiteral("debugger-model/sources/solver.c")));
    VProcessGroup::setCurrent(group);
    Received added;
    QVERIFY(m_session->waitForCommand(QStringLiteral("add breakpoint"), mark, &added));
    m_session->far()->playAnswer(QStringLiteral("breakpoint-refused-echoed.xml"), added.text, QStringLiteral("2-3"));
    QVERIFY(waitUntil([&] { return !reports.isEmpty(); }));
    disconnect(reported);
    QCOMPARE(reports.size(), 1);
    // The sets carry the rank word of the session's MPI job.
    QCOMPARE(reports.first(),
             QStringLiteral("Could not set a breakpoint at solver.c:14 for ranks 2-3.\nThe breakpoint was added "
                            "for ranks 0-1,4-15.\n\nThe source filename may be incorrect or the line number out "
                            "of range."));
    m_session->far()->answer(QStringLiteral("add breakpoint"), QStringLiteral("breakpoint-added-echoed.xml"));
}

void TestDebugSession::breakpointFilesKeepEachKind()
{
    KyrMainGUI *gui = m_session->gui;
    BreakpointModel *model = gui->breakpointModel();
    KyrBreakpointView *breakpoints = gui->breakpointView();
    KyrBreakpointView *tracepoints = nullptr;
    for (KyrBreakpointView *view : gui->mainWindow()->findChildren<KyrBreakpointView *>()) {
        if (view->type() == SimpleBreakpoint::TracepointType)
            tracepoints = view;
    }
    QVERIFY(breakpoints && tracepoints);
    const auto held = [model](int kind) {
        QStringList places;
        for (Breakpoint *b : model->breakpoints()) {
            if (b->type() == kind && kind == SimpleBreakpoint::TracepointType)
                places << b->SimpleBreakpoint::function();
            else if (b->type() == kind)
                places << QStringLiteral("%1:%2").arg(QFileInfo(b->fileName()).fileName()).arg(b->line());
        }
        return places;
    };
    const QStringList lines{QStringLiteral("solver.c:4"), QStringLiteral("solver.c:7"), QStringLiteral("solver.c:13"),
                            QStringLiteral("solver.c:14")};
    QCOMPARE(held(SimpleBreakpoint::BreakpointType), lines);
    QCOMPARE(held(SimpleBreakpoint::TracepointType), QStringList{QStringLiteral("other")});

    // Each table saves its own kind.
    const QString breakpointFile = m_home->path() + QStringLiteral("/lines.kbf");
    const QString tracepointFile = m_home->path() + QStringLiteral("/traces.kbf");
    QVERIFY(breakpoints->saveBreakpointsTo(breakpointFile));
    QVERIFY(tracepoints->saveBreakpointsTo(tracepointFile));
    const QByteArray saved = fileContentsOf(breakpointFile);
    // The dialog's breakpoint keeps its group and its hit counts.
    QVERIFY2(saved.contains("appliesto=\"other\"") && saved.contains("startafter=\"3\"")
                 && !saved.contains("function=\"other\""),
             saved.constData());
    QVERIFY(fileContentsOf(tracepointFile).contains("function=\"other\""));

    // Loading one kind replaces that kind and leaves the other.
    model->removeBreakpoint(model->breakpoints().first(), true, true);
    QCOMPARE(held(SimpleBreakpoint::BreakpointType).size(), 3);
    QVERIFY(breakpoints->loadBreakpointsFrom(breakpointFile));
    QCOMPARE(held(SimpleBreakpoint::BreakpointType), lines);
    QCOMPARE(held(SimpleBreakpoint::TracepointType), QStringList{QStringLiteral("other")});
    QVERIFY(tracepoints->loadBreakpointsFrom(tracepointFile));
    QCOMPARE(held(SimpleBreakpoint::TracepointType), QStringList{QStringLiteral("other")});
    QCOMPARE(held(SimpleBreakpoint::BreakpointType), lines);

    // A file of another kind of program is refused with the breakpoints
    // intact.
    const QString foreign = m_home->path() + QStringLiteral("/notes.kbf");
    QVERIFY(writeFile(foreign, "<?xml version=\"1.0\"?><notes><breakpoint file=\"x.c\" line=\"1\"/></notes>"));
    QString title;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        pressButton(box, QMessageBox::Ok);
    });
    QVERIFY(!breakpoints->loadBreakpointsFrom(foreign));
    QVERIFY2(title.startsWith(QLatin1String("Could not load")), qPrintable(title));
    QCOMPARE(held(SimpleBreakpoint::BreakpointType), lines);
    QCOMPARE(held(SimpleBreakpoint::TracepointType), QStringList{QStringLiteral("other")});
}

void TestDebugSession::theGroupsControlsReachItsRanksOnly()
{
    QVERIFY2(!m_groupName.isEmpty(), "no group was made from a stack node");
    Morphable::setFocusMode(0);
    const QStringList controls{QStringLiteral("play"), QStringLiteral("pause"), QStringLiteral("step into"),
                               QStringLiteral("step over"), QStringLiteral("step out")};
    QAction *play = m_session->control("play");
    QAction *pause = m_session->control("pause");
    QAction *stepOver = m_session->control("stepover");
    QVERIFY(play && pause && stepOver);

    // Play, then pause the running group, then, paused again, step it:
    // each command goes to the group's ranks and to no others.
    const int mark = m_session->sentCount();
    QTRY_VERIFY(play->isEnabled());
    play->trigger();
    QCOMPARE(VProcess::runningProcesses(), ProcessSet(otherRanks));
    QTRY_VERIFY(pause->isEnabled());
    pause->trigger();
    // The backend answers the play with the interrupt of the pause.
    const QList<Received> plays = m_session->sentSince(mark, {QStringLiteral("play")});
    QCOMPARE(plays.size(), 1);
    m_session->far()->play(QStringLiteral("stop-interrupted.xml"), plays.first().uid, otherRanks);
    QTRY_VERIFY(VProcess::runningProcesses().isEmpty());
    QTRY_VERIFY(stepOver->isEnabled());
    // A step starts from the current frame: wait for the current process's
    // stack after the stop.
    QTRY_VERIFY(VProcess::current() && VProcess::current()->currentStack());
    stepOver->trigger();
    // Commands leave through the stream's queue: wait for the last one.
    QVERIFY(m_session->waitForCommand(QStringLiteral("step over"), mark, nullptr));

    const QList<Received> sent = m_session->sentSince(mark, controls);
    QStringList seen;
    for (const Received &command : sent)
        seen << command.name + QLatin1Char(' ') + command.nodes;
    QCOMPARE(seen, (QStringList{QStringLiteral("play 8-15"), QStringLiteral("pause 8-15"),
                                QStringLiteral("step over 8-15")}));
    QCOMPARE(VProcess::runningProcesses(), ProcessSet(otherRanks));
}

void TestDebugSession::aStopAtAbortIsReported()
{
    QVERIFY(m_abortId > 0);
    const auto closeBoxes = [] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<SignalMessageBox *>(widget))
                widget->close();
        }
    };
    closeBoxes();
    QVERIFY(SignalMessageBox::currentStopText().isEmpty());
    // Ranks 8-15 are still stepping; rank 12 calls abort.
    const QList<Received> steps = m_session->sentSince(0, {QStringLiteral("step over")});
    QVERIFY(!steps.isEmpty());
    QString stop = ScriptedLSystem2Impl::fixtureText(QStringLiteral("stop-at-breakpoint-in-other.xml"));
    stop.replace(QLatin1String("{breakpoint}"), QString::number(m_abortId))
        .replace(QLatin1String("{uid}"), QString::number(steps.last().uid))
        .replace(QLatin1String("{nodes}"), QStringLiteral("12"))
        .replace(QLatin1String("{fixtures}"), QLatin1String(CORVETH_FIXTURES_DIR));
    m_session->far()->playText(stop);
    QVERIFY(waitUntil([] { return !SignalMessageBox::currentStopText().isEmpty(); }));
    QCOMPARE(SignalMessageBox::queuedBoxes().last()->stop().text(),
             QStringLiteral("Program stopped at abort.\nCheck the Input/Output view for error messages."));
    QVERIFY(VProcess::pausedProcesses().contains(12));
    closeBoxes();
}

void TestDebugSession::theSessionEndsInOrder()
{
    KyrMainGUI *gui = m_session->gui;
    QVERIFY(gui->system());
    QSignalSpy terminated(gui, &MainGUI::sessionTerminated);
    const QPointer<ScriptedLSystem2Impl> far = m_session->far();
    gui->killSession(true);
    QVERIFY(!gui->isSessionRunning());
    QVERIFY(!gui->isSessionActive());

    // The launch side is taken down step by step; its process killer's
    // end lets the last steps run and the model go.
    QVERIFY(waitUntil([far] { return far && far->calls.contains(QStringLiteral("shutdown 10")); }));
    QPointer<ShutdownProgressDialog> dialog = MainWindow::instance()->findChild<ShutdownProgressDialog *>();
    QVERIFY(dialog);
    // Its rows as "+" ticked, ">" under way, "." not reached.
    const auto marks = [&dialog] {
        QString shown;
        for (int row = 0; dialog && row < ShutdownProgressDialog::StepCount; ++row)
            shown += dialog->isStepTicked(row)    ? QLatin1Char('+')
                     : dialog->isStepCurrent(row) ? QLatin1Char('>')
                                                  : QLatin1Char('.');
        return shown;
    };
    // The dialog ticks the steps done and marks the wait for the launcher;
    // the launch side asks for it to be shown.
    QCOMPARE(marks(), QStringLiteral("++>."));
    ScriptedLaunchContextImpl::last()->emitShutdownDialogShow();
    QVERIFY(waitUntil([&dialog] { return dialog && dialog->isVisible(); }));
    ScriptedLaunchContextImpl::last()->finishShutdown();
    QVERIFY(waitUntil([gui] { return !gui->system(); }));
    QCOMPARE(marks(), QStringLiteral("+++>"));
    QVERIFY(waitForSignals(terminated));
    QVERIFY(far);
    QStringList steps;
    for (const QString &call : qAsConst(far->calls)) {
        if (call.startsWith(QLatin1String("shutdown ")))
            steps << call.mid(9);
    }
    QCOMPARE(steps.join(QLatin1Char(',')), QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,12,13"));

    // Nothing of the session stays in the window.
    QCOMPARE(VProcessGroup::count(), 0);
    QVERIFY(!gui->groupDockWindow()->controlsEnabled());
    QTRY_VERIFY(m_session->stackRows().isEmpty());

    // Back on the start page, the session's output is there to see again.
    WelcomePage *page = gui->welcomePage();
    QVERIFY(page);
    QTRY_VERIFY(!page->form().showPreviousOutput->isHidden());
    page->form().showPreviousOutput->click();
    QWidget *previous = page->previousOutputWindow();
    QVERIFY(previous && previous->isVisible());
    auto *shown = previous->findChild<Viewer *>();
    QVERIFY(shown);
    QVERIFY2(shown->toPlainText().startsWith(QLatin1String("step 3\nstep 4\nstep 5\nstep 6\n")),
             qPrintable(shown->toPlainText()));
    previous->close();
}

CORVETH_TEST_SERVICES(TestDebugSession, registerProgramServices();)
CORVETH_TEST_MAIN(TestDebugSession)
#include "tst_debugsession.moc"
