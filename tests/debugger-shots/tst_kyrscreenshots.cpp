// The debugger's documentation scenes of the breakpoints, the attach
// dialog, the code viewer's tool tips, the Evaluate dock and the process
// controls, run in the debugger's real main window (offscreen) in a
// working directory of their own; the canned job and values they build on;
// and the driver's handling of a scene that fails.

#include "../gui-main/shellfixture.h"
#include "../window-sizes/windowfit.h"
#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/addbreakpointdialog.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/screenshots/screenshotguards.h"
#include "debugger/gui/screenshots/screenshotprograms.h"
#include "debugger/gui/variables/kyrevaluateview.h"
#include "debugger/gui/variables/kyrlocalsview.h"
#include "debugger/gui/variables/variableitem.h"
#include "debugger/gui/variables/variablemodel.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/featuredockwidget.h"
#include "gui/morphable.h"
#include "gui/projectfiles/projectfilesindex.h"
#include "gui/sourceviews/codeeditor.h"
#include "gui/sourceviews/editormanager.h"
#include "libs/util-gui/tiplabel.h"
#include "portal/portal.h"
#include "protocol/replies/exception.h"
#include "protocol/replies/statisticsresponse.h"
#include "protocol/replies/threadsresponse.h"
#include "protocol/replies/variablesresponse.h"
#include "testmain.h"
#include "kyrshotsession.h"
#include "shottesting.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QMetaMethod>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>
#include <stdexcept>

using namespace TestSupport;

namespace {

const QRgb kTitleColour = ShotTesting::titleBarColour();
using ShotTesting::commonestColourShare;

// The share of the image's pixels that its commonest colour covers.
// A program whose only source cannot be indexed.
class RelativeSourceProgram : public KyrScreenshots::Program
{
public:
    QStringList sourceFiles() const override { return {QStringLiteral("relative/hello.c")}; }
};

// A driver with scenes that fail, beside one that works.
class FailingScenes : public KyrScreenshots
{
    Q_OBJECT

public:
    using KyrScreenshots::KyrScreenshots;
    QStringList ran;

public slots:
    void missingSource()
    {
        ran << QStringLiteral("missingSource");
        const RelativeSourceProgram program;
        const FakeProcesses processes(kyrMainGUI(), program, 5);
        const ProjectFilesLoaded files(kyrMainGUI(), program);
        ran << QStringLiteral("not reached");
    }
    void plainError()
    {
        ran << QStringLiteral("plainError");
        throw std::runtime_error("nothing to show");
    }
    void works() { ran << QStringLiteral("works"); }
};

} // namespace

class TestKyrScreenshots : public QObject
{
    Q_OBJECT

private:
    ShotTesting::KyrShotSession m_session;
    std::unique_ptr<TestSupport::TemporaryWorkingDirectory> m_work;
    KyrMainGUI *m_gui = nullptr;
    KyrScreenshots *m_shots = nullptr;

    QImage image(const QString &fileName) const { return QImage(m_work->filePath(fileName)); }

    // What every scene must leave as it found it.
    void verifyStateRestored()
    {
        QCOMPARE(VProcessGroup::count(), 0);
        QCOMPARE(VProcess::tableCount(), 0);
        QCOMPARE(VMaster::fromRank(0), nullptr);
        QVERIFY(!BreakpointModel::hasInstance() || BreakpointModel::instance()->breakpoints().isEmpty());
        QVERIFY(!m_gui->isSessionStarted());
        QCOMPARE(m_gui->editorManager()->getActiveEditor(), nullptr);
        QCOMPARE(m_gui->evaluateView()->variableModel()->rowCount(), 0);
        QCOMPARE(m_gui->localsView()->variableModel()->rowCount(), 0);
    }

private slots:
    void initTestCase()
    {
        ProductPaths::instance()->setInstallationDirectory(TestSupport::stageDirectory());
        QVERIFY2(QFile::exists(TestSupport::stageDirectory() + QStringLiteral("/examples/hello.c")),
                 "the build stages examples/hello.c");
        QVERIFY(m_session.start());
        m_gui = m_session.gui();
        m_shots = m_session.shots();
        m_work = std::make_unique<TestSupport::TemporaryWorkingDirectory>();
        QVERIFY(m_work->isValid());
    }
    void cleanupTestCase()
    {
        m_work.reset();
        m_session.stop();
    }

    // The pretend job: hosts four ranks to a host, the strided groups up to
    // the limit, the first group current at its first process; all gone at
    // the end.
    void fakeProcesses_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("groups");
        QTest::newRow("limit 5") << 5 << 5;
        QTest::newRow("limit 3") << 3 << 3;
        QTest::newRow("limit 1") << 1 << 1;
    }
    void fakeProcesses()
    {
        QFETCH(int, limit);
        QFETCH(int, groups);
        const KyrScreenshots::HelloCProgram program(512);
        {
            const KyrScreenshots::FakeProcesses processes(m_gui, program, limit);
            QCOMPARE(VProcess::tableCount(), 512);
            QCOMPARE(VProcessGroup::count(), groups);
            QCOMPARE(VProcessGroup::at(0)->processes().count(), 512);
            if (limit == 5) {
                const ProcessRankSet group4 = VProcessGroup::find(QStringLiteral("Group 4"))->processes();
                QCOMPARE(group4.count(), 103);
                QVERIFY(group4.contains(510) && group4.contains(5) && !group4.contains(4));
            }
            QCOMPARE(VProcessGroup::current(), VProcessGroup::at(0));
            QCOMPARE(currentProcessRank(), 0);
            VMaster *master = VMaster::fromRank(7);
            QVERIFY(master);
            QCOMPARE(master->hostName(), QStringLiteral("comp001"));
            QCOMPARE(master->pid(), 1005);
            QCOMPARE(master->path(), QStringLiteral("/7"));
            QCOMPARE(m_gui->groupDockWindow()->processGroupWidget()->groupNames().size(), groups);
        }
        verifyStateRestored();
        QVERIFY(m_gui->groupDockWindow()->processGroupWidget()->groupNames().isEmpty());
    }

    // hello.c's main: rank 0 at line 148, the others at 141; one frame each.
    void helloThreads()
    {
        const KyrScreenshots::HelloCProgram program(512);
        for (int rank : {0, 5}) {
            const QExplicitlySharedDataPointer<ThreadsResponse> threads = program.threadsResponse(rank);
            QVERIFY(threads && threads->count() == 1);
            const StackResponse *stack = threads->at(0)->stack();
            QVERIFY(stack && stack->frameVector().size() == 1);
            QCOMPARE(stack->frameVector().first()->line(), rank == 0 ? 148 : 141);
            QCOMPARE(stack->frameVector().first()->function(), QStringLiteral("main"));
            QCOMPARE(threads->processes(), ProcessSet(rank));
            QCOMPARE(threads->at(0)->id(), 1);
        }
        QVERIFY(!KyrScreenshots::Program().threadsResponse(0));
        QCOMPARE(program.sourceFiles(), QStringList{KyrScreenshots::HelloCProgram::localPath()});
        QVERIFY(QFile::exists(KyrScreenshots::HelloCProgram::localPath()));
        // The Fortran test sources, each a file of the staged directory.
        const QStringList linear = KyrScreenshots::TestLinearProgram().sourceFiles();
        QVERIFY(!linear.isEmpty());
        for (const QString &file : linear)
            QVERIFY2(QFileInfo(file).isFile() && file.endsWith(QLatin1String(".f90")), qPrintable(file));

        const KyrScreenshots::FakeProcesses processes(m_gui, program, 1);
        {
            const KyrScreenshots::ProcessThreadsLoaded loaded(m_gui, program, 1);
            QVERIFY(VProcess::threadsValidProcesses().contains(1));
            QVERIFY(VProcess::fromRank(1)->threadsResponse());
        }
        QVERIFY(!VProcess::threadsValidProcesses().contains(1));
        QVERIFY(!VProcess::fromRank(1)->threadsResponse());
    }

    // The scenes are declared, and so run, in the documented order (a scene
    // not built may be missing from the list, never out of place).
    void scenesInDocumentedOrder()
    {
        const QStringList documented = {
            "twoDArrayC", "twoDArrayFortran", "addBreakpoint", "attachDialog", "watchpointsTable",
            "breakpointsTable", "breakpointsTableFortran", "complexNumbersFortran", "editType", "editValue",
            "viewAsVector", "expressions", "findInFiles", "findFilesOrFunctions", "focusToolbar", "gpuAttachDialog",
            "gpuThreadSelector", "gpuRocmDevicesTab", "gpuCudaDevicesTab", "invalidPointerDetails", "localsTab",
            "manualLaunch1", "memoryDebuggerOptions", "messageQueues", "mpiRankWarning", "rocm_psv", "psv",
            "runDialogMultiproc", "runDialogSingleProc", "stackTab", "validPointerDetails", "welcomeDialog",
            "signalDispositionsDialog", "logbook", "mdaData", "optionsQueue", "optionsMpi", "optionsEditor",
            "optionsAppearance", "optionsTemplateFile", "optionsSubmitCommand", "remoteConnectionsDialog",
            "remoteLaunchOptions", "remoteLaunchCombo", "reverseConnectRequest", "disassembly", "fileEditedBanner",
            "rawCommand", "assemblyModeButton", "mainWindow", "find", "codeViewerToolTipGroup",
            "codeViewerToolTipProcess", "codeViewerToolTipThread"};
        const QMetaObject &meta = KyrScreenshots::staticMetaObject;
        int previous = -1;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            QCOMPARE(method.parameterCount(), 0);
            const int at = documented.indexOf(QString::fromLatin1(method.name()));
            QVERIFY2(at > previous, method.methodSignature().constData());
            previous = at;
        }
        for (const char *built : {"addBreakpoint", "attachDialog", "breakpointsTable", "complexNumbersFortran",
                                  "assemblyModeButton", "codeViewerToolTipThread"})
            QVERIFY(meta.indexOfSlot(QByteArray(built).append("()").constData()) >= 0);
    }

    // The program's sources join the project files index while the object
    // lives, and the index is empty again after it.
    void projectFilesLoaded()
    {
        ProjectFilesIndex *index = m_gui->projectFilesIndex();
        QVERIFY(index);
        const KyrScreenshots::TestLinearProgram program;
        {
            const KyrScreenshots::ProjectFilesLoaded files(m_gui, program);
            QCOMPARE(index->manualFilePaths().size(), program.sourceFiles().size());
            QVERIFY(index->manualFilePaths().contains(
                KyrScreenshots::TestLinearProgram::directory() + QStringLiteral("/f_linear.f90")));
        }
        QVERIFY(index->manualFilePaths().isEmpty());
        // A source that cannot be added raises the index's error, and the
        // files added before it are gone again.
        class PartlyMissingProgram : public KyrScreenshots::Program
        {
        public:
            QStringList sourceFiles() const override
            {
                return {KyrScreenshots::HelloCProgram::localPath(), QStringLiteral("/no/such/source.c")};
            }
        };
        bool raised = false;
        try {
            const KyrScreenshots::ProjectFilesLoaded files(m_gui, PartlyMissingProgram());
        } catch (Exception *error) {
            raised = error->messages().join(QString()).contains(QLatin1String("does not exist on the filesystem"));
            delete error;
        }
        QVERIFY(raised);
        QVERIFY(index->manualFilePaths().isEmpty());
    }

    // hello.c opens under its build path; the merged stacks hold main at
    // 148 (rank 0) and at 141 (the rest), and stay after the scene.
    void sourceAndStacks()
    {
        const KyrScreenshots::HelloCProgram program(512);
        const KyrScreenshots::FakeProcesses processes(m_gui, program, 5);
        {
            const KyrScreenshots::HelloSourceShown source(m_gui);
            CodeEditor *editor = m_gui->editorManager()->getActiveEditor();
            QVERIFY(editor);
            QCOMPARE(editor->windowTitle(), KyrScreenshots::HelloCProgram::debugPath());
            QVERIFY(editor->fileName().endsWith(QLatin1String("hello.c")));
        }
        QCOMPARE(m_gui->editorManager()->getActiveEditor(), nullptr);
        KyrParallelStackView *view = m_gui->parallelStackView();
        QVERIFY(view);
        KyrScreenshots::ParallelStackLoaded(m_gui, program);
        const QString file = KyrScreenshots::HelloCProgram::debugPath();
        QVERIFY(view->findIndexByPath({Position(QStringLiteral("main"), file, 141, -1, 0)}).isValid());
        QVERIFY(view->findIndexByPath({Position(QStringLiteral("main"), file, 148, -1, 0)}).isValid());
        QVERIFY(!m_gui->isSessionStarted());
    }

    // The Locals sparklines: my_rank rises across the buckets, message has
    // no number, x is flat; the statistics leave the current process out
    // (511 samples and the value itself).
    void localsSparklines()
    {
        const KyrScreenshots::HelloCProgram program(512);
        const KyrScreenshots::FakeProcesses processes(m_gui, program, 5);
        VariableModel *model = m_gui->localsView()->variableModel();
        {
            const KyrScreenshots::LocalsValues locals(m_gui);
            QCOMPARE(model->rowCount(), 19);
            const QExplicitlySharedDataPointer<VariablesResponse> statistics =
                KyrScreenshots::SparklineStatistics::build(model);
            QHash<QString, Variable *> byName;
            for (Variable *value : statistics->values())
                byName.insert(value->name(), value);
            QVERIFY(!byName.contains(QStringLiteral("argv")));
            QVERIFY(!byName.contains(QStringLiteral("bigArray")));
            const QVector<SummaryBucket> rank = byName.value(QStringLiteral("my_rank"))->summary().buckets();
            QCOMPARE(rank.size(), 24);
            for (int b = 1; b < rank.size(); ++b)
                QVERIFY(rank.at(b).minMaxSet && rank.at(b).min > rank.at(b - 1).min);
            for (const SummaryBucket &bucket : byName.value(QStringLiteral("message"))->summary().buckets())
                QVERIFY(bucket.errors && !bucket.minMaxSet);
            for (const SummaryBucket &bucket : byName.value(QStringLiteral("x"))->summary().buckets())
                QVERIFY(bucket.minMaxSet && bucket.min == 10000 && bucket.max == 10000);
            QCOMPARE(byName.value(QStringLiteral("x"))->statistics()->count(), 512);
            QCOMPARE(byName.value(QStringLiteral("x"))->summary().minText(), QStringLiteral("10000"));
            // The model's own rows carry them too.
            const VariableItem xItem = model->item(model->index(17, 0));
            QCOMPARE(xItem.name(), QStringLiteral("x"));
        }
        QCOMPARE(model->rowCount(), 0);
    }

    // The Evaluate value my_rank follows the current process: 0 in the
    // scenes' job, -6 without any group.
    void evaluateRank()
    {
        VariableModel *model = m_gui->evaluateView()->variableModel();
        {
            const KyrScreenshots::EvaluateValues values(m_gui);
            QCOMPARE(model->rowCount(), 3);
            QCOMPARE(model->item(model->index(1, 0)).valueText(), QStringLiteral("-6"));
        }
        const KyrScreenshots::HelloCProgram program(512);
        const KyrScreenshots::FakeProcesses processes(m_gui, program, 5);
        const KyrScreenshots::EvaluateValues values(m_gui);
        QCOMPARE(model->item(model->index(1, 0)).name(), QStringLiteral("my_rank"));
        QCOMPARE(model->item(model->index(1, 0)).valueText(), QStringLiteral("0"));
        QCOMPARE(model->item(model->index(2, 0)).valueText(), QStringLiteral("10012"));
    }

    // Each scene saves its image in the working directory (decodable, not
    // blank, with the drawn title bar only on windows) and leaves the main
    // window as it found it.
    void scenes_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("addBreakpoint") << "addBreakpoint" << "kyr_add_breakpoint_dialog.png" << true;
        QTest::newRow("breakpointsTable") << "breakpointsTable" << "kyr_breakpoints_tab.png" << false;
        QTest::newRow("breakpointsTableFortran") << "breakpointsTableFortran" << "kyr_breakpoints_tab_fortran.png"
                                                 << false;
        QTest::newRow("complexNumbersFortran") << "complexNumbersFortran" << "kyr_complex_numbers_fortran.png"
                                               << false;
        QTest::newRow("assemblyModeButton") << "assemblyModeButton" << "kyr_assembly_debug_mode_button.png"
                                            << false;
        QTest::newRow("codeViewerToolTipGroup") << "codeViewerToolTipGroup" << "CodeViewerTipGroup.png" << false;
        QTest::newRow("codeViewerToolTipProcess") << "codeViewerToolTipProcess" << "CodeViewerTipProcess.png"
                                                  << false;
        QTest::newRow("codeViewerToolTipThread") << "codeViewerToolTipThread" << "CodeViewerTipThread.png" << false;
    }
    void scenes()
    {
        QFETCH(QString, scene);
        QFETCH(QString, fileName);
        QFETCH(bool, titleBar);
        const int focusMode = Morphable::focusMode();
        QVERIFY(QMetaObject::invokeMethod(m_shots, scene.toLatin1().constData(), Qt::DirectConnection));
        const QImage shot = image(fileName);
        QVERIFY2(!shot.isNull(), qPrintable(fileName));
        QVERIFY(shot.width() <= Screenshots::maximumWidth);
        QVERIFY2(commonestColourShare(shot) <= 0.98, qPrintable(fileName));
        QCOMPARE(shot.pixel(2, 2) == kTitleColour, titleBar);
        QCOMPARE(Morphable::focusMode(), focusMode);
        verifyStateRestored();
    }

    // Each focus has its own tool tip, as the debugger gives it there: in
    // group focus the processes of the whole job on the line, in process
    // focus the current process alone, in thread focus its threads only.
    // Each is drawn as a tool tip is, on the tool tips' background colour.
    void codeViewerTipsFollowTheFocus()
    {
        QStringList tips;
        const ShotTesting::GrabsWatched watched([&tips](const QString &) {
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *tip = qobject_cast<TipLabel *>(widget))
                    tips << tip->text();
            }
        });
        for (const char *scene : {"codeViewerToolTipGroup", "codeViewerToolTipProcess", "codeViewerToolTipThread"})
            QVERIFY(QMetaObject::invokeMethod(m_shots, scene, Qt::DirectConnection));
        QCOMPARE(tips.size(), 3);
        QVERIFY2(tips.at(0).contains(QLatin1String("511 Processes: ranks 1-511")), qPrintable(tips.at(0)));
        QVERIFY2(tips.at(1).contains(QLatin1String("1 Process: rank 1")), qPrintable(tips.at(1)));
        QVERIFY2(!tips.at(2).contains(QLatin1String("Process")), qPrintable(tips.at(2)));
        for (const QString &tip : tips)
            QVERIFY2(tip.contains(QLatin1String("(Rank 1)")), qPrintable(tip));
        const QImage group = image(QStringLiteral("CodeViewerTipGroup.png"));
        const QImage process = image(QStringLiteral("CodeViewerTipProcess.png"));
        const QImage thread = image(QStringLiteral("CodeViewerTipThread.png"));
        QVERIFY(group != process && process != thread && group != thread);
        const QRgb tipBase = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase).rgb();
        for (const QImage &tip : {group, process, thread})
            QCOMPARE(QColor(ShotTesting::commonestColour(tip)), QColor(tipBase));
    }

    // The breakpoint dialog is saved half-way narrowed to its minimum size
    // hint, under a title bar one font line and 7 pixels high.
    void addBreakpointIsNarrowed()
    {
        m_shots->addBreakpoint();
        const QImage shot = image(QStringLiteral("kyr_add_breakpoint_dialog.png"));
        AddBreakpointDialog dialog(0, m_gui->projectFilesIndex(), m_gui->mainWindow());
        dialog.setFileAndLine(KyrScreenshots::HelloCProgram::debugPath(), 133);
        dialog.show();
        QCoreApplication::processEvents();
        const QSize hint = dialog.minimumSizeHint();
        const int titleHeight = QFontMetrics(QFont(QStringLiteral("Sans"), 10, QFont::Bold)).height() + 7;
        QCOMPARE(shot.width(), qMin((dialog.width() + hint.width()) / 2 + 2, int(Screenshots::maximumWidth)));
        if (shot.width() < Screenshots::maximumWidth)
            QCOMPARE(shot.height(), hint.height() + titleHeight);
        QCOMPARE(shot.pixel(shot.width() / 2, 2), kTitleColour);
    }

    // The Breakpoints dock shows the canned points; afterwards the model is
    // empty and the stacks dock is the raised tab.
    void breakpointsTableRaisesStacks()
    {
        m_shots->breakpointsTable();
        QVERIFY(BreakpointModel::instance()->breakpoints().isEmpty());
        QVERIFY(m_gui->parallelStackViewDock());
    }

    // Every column of the breakpoint tables inside the picture, none
    // narrower than its header or cells, and no scroll bar over them: the
    // table is wider than the widest image, to which the picture is scaled
    // down.
    void breakpointsTablesShowEveryColumn_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("C") << "breakpointsTable" << "kyr_breakpoints_tab.png";
        QTest::newRow("Fortran") << "breakpointsTableFortran" << "kyr_breakpoints_tab_fortran.png";
    }
    void breakpointsTablesShowEveryColumn()
    {
        QFETCH(QString, scene);
        QFETCH(QString, fileName);
        KyrBreakpointView *view = m_gui->breakpointView();
        int columns = -1;
        int shown = 0;
        bool scrolls = true;
        QStringList narrow;
        {
            const ShotTesting::GrabsWatched watched([&](const QString &) {
                const QHeaderView *top = view->horizontalHeader();
                columns = top->length();
                shown = view->viewport()->width();
                scrolls = view->horizontalScrollBar()->isVisible();
                const QAbstractItemView *base = view;
                for (int column = 0; column < top->count(); ++column) {
                    const int needed = qMax(top->sectionSizeHint(column), base->sizeHintForColumn(column));
                    if (!top->isSectionHidden(column) && top->sectionSize(column) + 1 < needed)
                        narrow << view->model()->headerData(column, Qt::Horizontal).toString();
                }
            });
            QVERIFY(QMetaObject::invokeMethod(m_shots, scene.toLatin1().constData(), Qt::DirectConnection));
        }
        QVERIFY2(columns > 0 && columns <= shown, qPrintable(QStringLiteral("%1 of %2 px").arg(shown).arg(columns)));
        QVERIFY(!scrolls);
        QCOMPARE(narrow, QStringList());
        QCOMPARE(image(fileName).width(), int(Screenshots::maximumWidth));
    }

    // The attach scene scans the local host alone and then restores the
    // configured node list, empty or not.
    void attachDialogRestoresNodeList_data()
    {
        QTest::addColumn<QString>("configured");
        QTest::newRow("none") << QString();
        QTest::newRow("a file") << QStringLiteral("/some/nodes.txt");
    }
    void attachDialogRestoresNodeList()
    {
        QFETCH(QString, configured);
        KyrConfig::instance()->setNodeListFile(configured);
        // The list of all processes shows its columns without scrolling
        // sideways: the dialog widens to them.
        QStringList faults{QStringLiteral("not grabbed")};
        {
            const ShotTesting::GrabsWatched watched([&faults](const QString &) {
                AttachDialog *dialog = ShotTesting::shownWindow<AttachDialog>();
                faults = dialog ? WindowFit::needlessScrollBars(dialog) : QStringList{QStringLiteral("no dialog")};
            });
            m_shots->attachDialog();
        }
        QCOMPARE(faults, QStringList());
        QCOMPARE(KyrConfig::instance()->nodeListFile(false), configured);
        const QImage shot = image(QStringLiteral("kyr_attach_dialog.png"));
        QVERIFY(!shot.isNull());
        QCOMPARE(shot.pixel(2, 2), kTitleColour);
        QVERIFY(commonestColourShare(shot) <= 0.98);
    }

    // A scene's error ends that scene: the scope objects it made have ended,
    // the error is logged with the scene's name and the next scene runs.
    void failingSceneEndsOnlyItself()
    {
        FailingScenes shots(m_gui->mainWindow(), m_gui, nullptr);
        QTest::ignoreMessage(QtWarningMsg,
                             "scene missingSource failed: Unable to add file to the index: relative/hello.c is "
                             "not an absolute file name");
        QTest::ignoreMessage(QtWarningMsg, "scene plainError failed: nothing to show");
        shots.start(QStringLiteral("works,plainError,missingSource"));
        QCOMPARE(shots.ran, (QStringList{"missingSource", "plainError", "works"}));
        verifyStateRestored();
    }

    // An image that cannot be written is logged by its file name.
    void unsavedImageIsLogged()
    {
        QWidget widget;
        widget.resize(40, 30);
        const QString fileName = m_work->filePath(QStringLiteral("missing/dir/shot.png"));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(fileName + QStringLiteral(" could not be saved")));
        m_shots->grabWidget(&widget, fileName, false);
        QVERIFY(!QFile::exists(fileName));
    }
};

CORVETH_TEST_MAIN(TestKyrScreenshots)
#include "tst_kyrscreenshots.moc"
