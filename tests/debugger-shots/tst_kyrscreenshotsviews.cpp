// The documentation scenes of the logbook, memory debugging, message queues,
// the array viewer and the GPU views, each run in a working directory of
// its own over the debugger's main window (offscreen widgets): the images
// they write and what they leave behind. Also the installation's example
// logbooks, which are our own logbook export of the events below.

#include "debugger/gui/kyrscreenshots.h"

#include "../gui-main/shellfixture.h"
#include "common/productpaths.h"
#include "config/kyrconfig.h"
#include "debugger/gui/arrays/arrayexpressioneditor.h"
#include "debugger/gui/arrays/mdarrayviewer.h"
#include "protocol/replies/arrayexpression.h"
#include "debugger/gui/control/attachdialog.h"
#include "debugger/gui/gpu/gpudeviceview.h"
#include "debugger/gui/gpu/gputhreaddockwindow.h"
#include "debugger/gui/gpu/gputhreadwidget.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "debugger/gui/memory/memorydebuggeroptions.h"
#include "debugger/gui/messagequeues/messagequeuedialog.h"
#include "debugger/gui/messagequeues/messagequeuetable.h"
#include "debugger/gui/processes/kyrgroupdockwindow.h"
#include "debugger/gui/processes/kyrprocessgroupwidget.h"
#include "debugger/gui/screenshots/messagequeuescenedata.h"
#include "debugger/model/vprocess.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/gui/processes/kyrparallelstackview.h"
#include "gui/customspinbox.h"
#include "gui/elidedlabel.h"
#include "gui/featuredockwidget.h"
#include "gui/logaddtracepoint.h"
#include "gui/logbook.h"
#include "gui/logbookevent.h"
#include "gui/logdata.h"
#include "gui/logoutput.h"
#include "gui/logtracepoints.h"
#include "libs/util-gui/mdatable.h"
#include "portal/portal.h"
#include "kyrshotsession.h"
#include "shottesting.h"
#include "testmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>

namespace {

// --- The example logbooks -------------------------------------------------------------------

const QString exampleSource = QStringLiteral("/home/user/kyr/examples/hello.c");
const qint64 exampleStart = 1767348000000; // 2 January 2026, 10:00 UTC

template <typename Event>
Event exampleAt(Event event, int ms)
{
    event.setTime(QDateTime::fromMSecsSinceEpoch(exampleStart + ms));
    return event;
}

// One local variable of a Locals section: flags, icon, value text.
QVariantMap exampleLocals(const QList<QPair<QString, QString>> &values, const QStringList &changed = {})
{
    QVariantMap map;
    for (const auto &value : values) {
        const QString flags = changed.contains(value.first) ? QStringLiteral("CHANGED") : QString();
        map.insert(value.first, QVariantList{flags, QPixmap(), value.second});
    }
    return map;
}

QString exampleHits(int seq, const ProcessSet &ranks, int lastRank, qint64 ms)
{
    return QStringLiteral("<response name=\"tracepoints\"><tracepoint id=\"1\" seq=\"%1\" nodes=\"%2\" "
                          "time_last_updated=\"%3\"><variable name=\"my_rank\"><ranges min=\"0\" max=\"%4\"/>"
                          "</variable><variable name=\"x\"><ranges min=\"10000\" max=\"10000\"/></variable>"
                          "</tracepoint></response>")
        .arg(seq)
        .arg(ranks.toString())
        .arg(exampleStart + ms)
        .arg(lastRank);
}

LogStop exampleStop(const QString &raw, const ProcessSet &ranks, int type, int ms)
{
    LogStop stop(raw, ranks);
    stop.setStopType(type);
    stop.updateText();
    return exampleAt(stop, ms);
}

struct ExampleLog
{
    explicit ExampleLog() : view(std::make_unique<LogbookView>(1, nullptr, nullptr)) {}

    template <typename Event>
    void add(const Event &event)
    {
        view->log(&event);
    }
    void startup(int processes)
    {
        const ProcessSet all(0, processes);
        add(exampleAt(LogMessage(LogMessage::Info, QStringLiteral("Startup complete."), all), 0));
        add(exampleAt(LogMessage(LogMessage::ProgressPlay, QStringLiteral("Play"), all), 1500));
    }
    void greetings(int processes, int ms)
    {
        for (int rank = 1; rank < processes; ++rank) {
            const OutputBlock block(ProcessSet(0), QStringLiteral("output"),
                                    QStringLiteral("Greetings from process %1!\n").arg(rank));
            add(exampleAt(LogOutput(QString(), block), ms + 10 * rank));
        }
    }
    void locals(const ProcessSet &ranks, int myRank, int processes, int ms, const QStringList &changed = {})
    {
        add(exampleAt(LogData(LogData::CurrentStack, QStringLiteral("main (hello.c:148)\n"), ranks), ms));
        add(exampleAt(LogData(LogData::Locals,
                       exampleLocals({{QStringLiteral("argc"), QStringLiteral("1")},
                                      {QStringLiteral("dest"), QStringLiteral("0")},
                                      {QStringLiteral("i"), QString::number(processes)},
                                      {QStringLiteral("my_rank"), QString::number(myRank)},
                                      {QStringLiteral("p"), QString::number(processes)},
                                      {QStringLiteral("source"), QString::number(processes - 1)},
                                      {QStringLiteral("tag"), QStringLiteral("50")},
                                      {QStringLiteral("x"), QStringLiteral("10000")},
                                      {QStringLiteral("y"), QStringLiteral("12")}},
                                     changed),
                       ranks),
               ms + 100));
    }
    bool write(const QString &path) const { return view->exportHtml(path, false); }

    std::unique_ptr<LogbookView> view;
};

// The session of hello.c on eight processes: a tracepoint in the greeting
// loop, its hits, the greetings and a pause with the locals of main.
bool writeDebugSessionExample(const QString &path)
{
    const int processes = 8;
    const ProcessSet all(0, processes);
    ExampleLog log;
    log.view->logbook()->setTracepointName(1, QStringLiteral("hello.c:141"));
    log.add(exampleAt(LogMessage(LogMessage::Info, QStringLiteral("Startup complete."), all), 0));
    log.add(exampleAt(LogAddTracepoint(QString(), exampleSource, 141, 1,
                                QStringLiteral("Add tracepoint for hello.c:141 tracing my_rank, x"), all),
               800));
    log.add(exampleAt(LogMessage(LogMessage::ProgressPlay, QStringLiteral("Play"), all), 1500));
    log.add(exampleAt(LogTracepoints(exampleHits(1, ProcessSet(0, 4), 3, 1900)), 1900));
    log.add(exampleAt(LogTracepoints(exampleHits(2, all, 7, 2100)), 2100));
    log.greetings(processes, 2300);
    log.add(exampleAt(LogMessage(LogMessage::Pause, QStringLiteral("Pause"), all), 6000));
    log.add(exampleStop(QStringLiteral("<what> paused"), all, LogStop::Other, 6100));
    log.locals(all, 0, processes, 6200);
    return log.write(path);
}

// Two runs of hello.c on four processes, one of which frees a pointer it
// never allocated; the right-hand run also pauses afterwards.
bool writeCompareExample(const QString &path, bool right)
{
    const int processes = 4;
    const ProcessSet all(0, processes);
    ExampleLog log;
    log.startup(processes);
    log.greetings(processes, 2000);
    const int failing = right ? 3 : 2;
    log.add(exampleStop(QStringLiteral("Memory error detected in main (hello.c:152): null pointer passed to free()"),
                        ProcessSet(failing), LogStop::MemoryError, 3500));
    log.locals(ProcessSet(failing), failing, processes, 3600, {QStringLiteral("dest")});
    if (right) {
        log.add(exampleAt(LogMessage(LogMessage::Pause, QStringLiteral("Pause"), all), 5000));
        log.add(exampleStop(QStringLiteral("<what> paused"), all, LogStop::Other, 5100));
        log.locals(all, 0, processes, 5200);
    }
    return log.write(path);
}

const QStringList exampleNames = {QStringLiteral("logbook-example.html"),
                                  QStringLiteral("logbook-compare-example-left.html"),
                                  QStringLiteral("logbook-compare-example-right.html")};

bool writeLogbookExamples(const QString &directory)
{
    return writeDebugSessionExample(directory + QLatin1Char('/') + exampleNames.at(0))
        && writeCompareExample(directory + QLatin1Char('/') + exampleNames.at(1), false)
        && writeCompareExample(directory + QLatin1Char('/') + exampleNames.at(2), true);
}

QString loadedLogbook(const QString &path)
{
    LogbookView view(1, nullptr, nullptr);
    return view.loadHtml(path) ? view.logbook()->toXml() : QString();
}

QString sourceExamples()
{
    return QString::fromLocal8Bit(qgetenv("CORVETH_SOURCE_DIR")) + QStringLiteral("/examples");
}

// --- Images ----------------------------------------------------------------------------------

// The size of a grab of `grabbed` once the driver has scaled it to the width
// limit.
QSize savedSize(const QSize &grabbed)
{
    return QImage(grabbed, QImage::Format_RGB32).scaledToWidth(Screenshots::maximumWidth, Qt::SmoothTransformation).size();
}

QImage checkedImage(const QString &fileName, const QSize &size = QSize())
{
    QImage image;
    if (!QFile::exists(fileName)) {
        qWarning("%s was not written", qPrintable(fileName));
        return QImage();
    }
    if (!image.load(fileName)) {
        qWarning("%s does not decode", qPrintable(fileName));
        return QImage();
    }
    if (size.isValid() && image.size() != size) {
        qWarning("%s is %dx%d, not %dx%d", qPrintable(fileName), image.width(), image.height(), size.width(),
                 size.height());
        return QImage();
    }
    if (ShotTesting::commonestColourShare(image) > 0.98) {
        qWarning("%s is blank", qPrintable(fileName));
        return QImage();
    }
    return image;
}

// Copies the debug and warning lines while it lives.
class MessageLines
{
public:
    MessageLines() : m_previous(qInstallMessageHandler(&MessageLines::handle)) { s_current = this; }
    ~MessageLines()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    bool contains(const QString &text) const
    {
        for (const QString &line : lines) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_current) {
            s_current->lines << text;
            if (s_current->m_previous)
                s_current->m_previous(type, context, text);
        }
    }

    QtMessageHandler m_previous = nullptr;
    static MessageLines *s_current;
};

MessageLines *MessageLines::s_current = nullptr;

template <typename T>
QList<T *> topLevelsOf()
{
    QList<T *> found;
    for (QWidget *widget : QApplication::allWidgets()) {
        auto *typed = qobject_cast<T *>(widget);
        if (typed && typed->isWindow())
            found << typed;
    }
    return found;
}

} // namespace

class TestKyrScreenshotsViews : public QObject
{
    Q_OBJECT

private:
    ShotTesting::KyrShotSession m_session;
    std::unique_ptr<TestSupport::TemporaryWorkingDirectory> m_work;
    QString m_installation;
    KyrMainGUI *m_gui = nullptr;
    KyrScreenshots *m_shots = nullptr;

    // Runs the scene as the driver does, inside a coroutine of its own.
    bool runScene(const char *scene) { return ShotTesting::runSceneInCoroutine(m_shots, scene); }

    // The installation's example logbooks, in the test's installation (the
    // working directory), where the screenshot run finds them.
    void copyExamples()
    {
        QDir().mkpath(QStringLiteral("examples"));
        for (const QString &name : exampleNames)
            QFile::copy(TestSupport::stageDirectory() + QStringLiteral("/examples/") + name,
                        QStringLiteral("examples/") + name);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_session.start());
        m_gui = m_session.gui();
        m_shots = m_session.shots();
        m_installation = ProductPaths::instance()->installationDirectory();
    }
    void cleanupTestCase()
    {
        m_session.stop();
        if (!m_installation.isEmpty())
            ProductPaths::instance()->setInstallationDirectory(m_installation);
    }
    // Each scene writes into a fresh working directory, which is also the
    // installation holding the examples.
    void init()
    {
        m_work = std::make_unique<TestSupport::TemporaryWorkingDirectory>();
        QVERIFY(m_work->isValid());
        ProductPaths::instance()->setInstallationDirectory(m_work->path());
        copyExamples();
    }
    void cleanup()
    {
        m_work.reset();
    }

    // The shipped pages are what our export writes for the example events,
    // and the installation's copies hold every row the logbook scene opens
    // or removes.
    void shippedLogbookExamplesAreOurExport()
    {
        const QByteArray target = qgetenv("CORVETH_WRITE_LOGBOOK_EXAMPLES");
        if (!target.isEmpty())
            QVERIFY(writeLogbookExamples(QString::fromLocal8Bit(target)));
        QTemporaryDir fresh;
        QVERIFY(writeLogbookExamples(fresh.path()));
        for (const QString &name : exampleNames) {
            const QString shipped = loadedLogbook(sourceExamples() + QLatin1Char('/') + name);
            QVERIFY2(!shipped.isEmpty(), qPrintable(name));
            const QString exported = loadedLogbook(fresh.path() + QLatin1Char('/') + name);
            int at = 0;
            while (at < shipped.size() && at < exported.size() && shipped.at(at) == exported.at(at))
                ++at;
            QVERIFY2(shipped == exported, qPrintable(QStringLiteral("%1 differs at %2: shipped \"%3\", exported \"%4\"")
                                                          .arg(name)
                                                          .arg(at)
                                                          .arg(shipped.mid(qMax(0, at - 80), 200),
                                                               exported.mid(qMax(0, at - 80), 200))));
        }
        LogbookView session(0, nullptr, nullptr);
        QVERIFY(session.loadHtml(QStringLiteral("examples/logbook-example.html")));
        for (const char *row : {"Tracepoints", "Output", "Process paused"})
            QVERIFY2(session.widget()->expandItemContaining(QLatin1String(row)), row);
        // The hits are shown at the times they were hit.
        const QList<QTreeWidgetItem *> groups =
            session.widget()->tree()->findItems(QStringLiteral("Tracepoints"), Qt::MatchExactly, 3);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first()->childCount(), 2);
        QCOMPARE(groups.first()->child(0)->text(0), QStringLiteral("0:01.900"));
        QCOMPARE(groups.first()->child(1)->text(0), QStringLiteral("0:02.100"));
        QVERIFY(session.widget()->expandChildOf(QStringLiteral("Process paused"), QStringLiteral("Locals")));
        for (int side = 1; side < 3; ++side) {
            LogbookView view(side, nullptr, nullptr);
            QVERIFY(view.loadHtml(QStringLiteral("examples/") + exampleNames.at(side)));
            QVERIFY(view.widget()->expandChildOf(QStringLiteral("Memory error"), QStringLiteral("Locals")));
        }
    }

    // Both images, scaled to the width limit; no window is left and the
    // right-hand memory error was found and removed.
    void logbookScene()
    {
        MessageLines messages;
        QVERIFY(runScene("logbook"));
        QVERIFY(!checkedImage(QStringLiteral("kyr_logbook_example_debug_session.png"), savedSize(QSize(900, 700))).isNull());
        QVERIFY(!checkedImage(QStringLiteral("kyr_logbook_compare.png"), savedSize(QSize(1000, 400))).isNull());
        QVERIFY(!messages.contains(QStringLiteral("could not remove")));
        QVERIFY(topLevelsOf<LogbookCompareWindow>().isEmpty());
        QVERIFY(topLevelsOf<LogbookWidget>().isEmpty());
    }

    // Without the example pages the sides stay empty, the removal is
    // reported, and both images are written all the same.
    void logbookSceneWithoutExamples()
    {
        QVERIFY(QDir(QStringLiteral("examples")).removeRecursively());
        MessageLines messages;
        QVERIFY(runScene("logbook"));
        QVERIFY(messages.contains(QStringLiteral("ERROR: KyrScreenshots::logbook could not remove 'Memory error' item")));
        // Each page that could not be opened named once, by its whole path.
        for (const QString &name : exampleNames) {
            const QString path = QDir(m_work->path()).filePath(QStringLiteral("examples/") + name);
            QCOMPARE(messages.lines.filter(QStringLiteral("Cannot open the example logbook %1:").arg(path)).size(), 1);
        }
        QVERIFY(QImage(QStringLiteral("kyr_logbook_example_debug_session.png")).width() == 805);
        QVERIFY(QImage(QStringLiteral("kyr_logbook_compare.png")).width() == 805);
        QVERIFY(topLevelsOf<LogbookCompareWindow>().isEmpty());
    }

    void memoryDebuggerOptionsScene()
    {
        QVERIFY(runScene("memoryDebuggerOptions"));
        QVERIFY(!checkedImage(QStringLiteral("kyr_memory_debugging_options.png")).isNull());
        QVERIFY(topLevelsOf<MemoryDebuggerOptions>().isEmpty());
    }

    // The window shows the six communicators and twelve receives of a job
    // with three groups; afterwards the job and its groups are gone.
    void messageQueueScene()
    {
        // The data is handed over between the scene's first and second
        // round of events; look after the second.
        QList<int> seen;
        QTimer::singleShot(0, this, [&seen, this] {
            QTimer::singleShot(0, this, [&seen] {
                const QList<MessageQueueDialog *> dialogs = topLevelsOf<MessageQueueDialog>();
                if (dialogs.size() != 1)
                    return;
                seen << dialogs.first()->communicatorList()->count() << dialogs.first()->table()->rowCount()
                     << int(VProcess::allProcesses().size()) << VProcessGroup::count();
            });
        });
        QVERIFY(runScene("messageQueues"));
        QCOMPARE(seen, (QList<int>{7, 12, 512, 4}));
        QVERIFY(!checkedImage(QStringLiteral("kyr_message_queues.png")).isNull());
        QVERIFY(topLevelsOf<MessageQueueDialog>().isEmpty());
        QCOMPARE(VProcessGroup::count(), 0);
        QVERIFY(VProcess::allProcesses().isEmpty());
    }

    // Every run gives the same twelve receives, each within its
    // communicator: global ranks are the local ones plus the offset.
    void messageQueueSceneMessages()
    {
        const MessageList first = MessageQueueSceneData::messages();
        std::srand(7);
        const MessageList second = MessageQueueSceneData::messages();
        QCOMPARE(first.size(), 12);
        QCOMPARE(first.first().text, QStringLiteral("Receive: 0x80bf00 Data: 1 * MPI_CHAR"));
        QCOMPARE(first.last().text, QStringLiteral("Receive: 0x80c34c Data: 1 * MPI_CHAR"));
        const QMap<QString, ProcessRankSet> members = MessageQueueSceneData::communicatorMembers();
        QCOMPARE(MessageQueueSceneData::communicators().size(), 6);
        QVERIFY(members.value(QStringLiteral("MPI_COMM_NULL")).isEmpty());
        for (int i = 0; i < first.size(); ++i) {
            const QueueMessage &a = first.at(i);
            const QueueMessage &b = second.at(i);
            QCOMPARE(QStringList({a.communicator, a.text}), QStringList({b.communicator, b.text}));
            QCOMPARE(QList<int>({a.fromGlobalRank, a.fromLocalRank, a.toGlobalRank, a.toLocalRank}),
                     QList<int>({b.fromGlobalRank, b.fromLocalRank, b.toGlobalRank, b.toLocalRank}));
            QCOMPARE(a.type, int(QueueMessage::Receive));
            QCOMPARE(a.status, int(QueueMessage::Pending));
            QCOMPARE(QList<int>({a.tag, a.length}), QList<int>({5, 100}));
            const ProcessRankSet communicator = members.value(a.communicator);
            const int offset = communicator.first();
            QVERIFY2(communicator.contains(a.fromGlobalRank) && communicator.contains(a.toGlobalRank),
                     qPrintable(a.communicator));
            QCOMPARE(a.fromGlobalRank - a.fromLocalRank, offset);
            QCOMPARE(a.toGlobalRank - a.toLocalRank, offset);
        }
    }

    // The table holds a slice of an array of the example program, hello.c,
    // when the viewer is grabbed: dynamicArray, whose element k is k * k,
    // as ten rows of ten; the expression and bounds say so. Its columns are
    // as wide as its widest value, as an evaluation leaves them, so that
    // 9801 shows whole.
    void arrayViewerScene()
    {
        QStringList cells;
        QStringList cutValues;
        QTimer::singleShot(0, this, [&cells, &cutValues] {
            const QList<MDArrayViewer *> viewers = topLevelsOf<MDArrayViewer>();
            if (viewers.size() != 1)
                return;
            MDATable *table = viewers.first()->table();
            for (qint64 row = 0; row < table->numRows(); ++row) {
                for (qint64 column = 0; column < table->numCols(); ++column) {
                    const MDATableItem *item = table->item(row, column);
                    if (item && item->sizeHint().width() > table->columnWidth())
                        cutValues << item->text();
                }
            }
            cells << QString::number(table->numRows()) << QString::number(table->numCols());
            for (const auto &cell : {std::make_pair(0, 0), std::make_pair(9, 9), std::make_pair(3, 4),
                                     std::make_pair(4, 3), std::make_pair(6, 0)})
                cells << table->text(cell.first, cell.second);
            cells << QString::number(viewers.first()->tabWidget()->currentIndex());
            const ArrayExpression shown = viewers.first()->editor()->arrayExpression();
            cells << shown.expression() << QString::number(shown.zMaxs().value(0))
                  << QString::number(shown.zMaxs().value(1));
        });
        QVERIFY(runScene("mdaData"));
        QCOMPARE(cells, (QStringList{"10", "10", "0", "9801", "1156", "1849", "3600", "0",
                                     "dynamicArray[$i * 10 + $j]", "9", "9"}));
        QVERIFY2(cutValues.isEmpty(), qPrintable(cutValues.join(QLatin1Char(' '))));
        // What the expression names is hello.c's own: the array it declares
        // and as many elements as it allocates.
        QFile hello(QDir(qEnvironmentVariable("CORVETH_SOURCE_DIR")).filePath(QStringLiteral("examples/hello.c")));
        QVERIFY(hello.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(hello.readAll());
        QVERIFY(source.contains(QLatin1String("int *dynamicArray;")));
        QVERIFY(source.contains(QLatin1String("#define DYNAMIC_SIZE 100")));
        QVERIFY(source.contains(QLatin1String("dynamicArray[i] = i * i;")));
        QVERIFY(!checkedImage(QStringLiteral("kyr_mda_data.png")).isNull());
        QVERIFY(topLevelsOf<MDArrayViewer>().isEmpty());
    }

    // Each devices scene shows exactly its one device with exactly its
    // attributes; the dock and the view get their states back.
    void gpuDevicesScenes_data()
    {
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("device");
        QTest::addColumn<int>("attributes");
        QTest::addColumn<int>("maximumHeight");
        QTest::addColumn<int>("minimumWidth");
        QTest::newRow("CUDA") << "gpuCudaDevicesTab"
                              << "kyr_cuda_gpu_devices_tab.png"
                              << "GV100GL-A" << 6 << 300 << 350;
        QTest::newRow("ROCm") << "gpuRocmDevicesTab"
                              << "kyr_rocm_gpu_devices_tab.png"
                              << "vega20" << 3 << 200 << 0;
    }
    void gpuDevicesScenes()
    {
        QFETCH(QString, scene);
        QFETCH(QString, file);
        QFETCH(QString, device);
        QFETCH(int, attributes);
        QFETCH(int, maximumHeight);
        QFETCH(int, minimumWidth);
        FeatureDockWidget *dock = m_gui->gpuDeviceDock();
        GpuDeviceView *view = m_gui->gpuDeviceView();
        QVERIFY(dock && view);
        const bool dockEnabled = dock->isEnabled();
        const bool viewEnabled = view->isEnabled();
        const bool dockHidden = dock->isHidden();
        const QSize bodyMaximum = dock->widget()->maximumSize();
        QStringList shown;
        QSize bodyShown;
        QSize dockShown;
        QTimer::singleShot(0, this, [&shown, &bodyShown, &dockShown, dock, view] {
            bodyShown = dock->widget()->size();
            dockShown = dock->size();
            QTreeWidget *tree = view->tree();
            for (int i = 0; i < tree->topLevelItemCount(); ++i) {
                QTreeWidgetItem *ranks = tree->topLevelItem(i);
                shown << ranks->text(0);
                for (int d = 0; d < ranks->childCount(); ++d) {
                    shown << ranks->child(d)->text(0) + QLatin1Char(':') + ranks->child(d)->text(1);
                    shown << QString::number(ranks->child(d)->childCount());
                }
            }
        });
        QVERIFY(runScene(scene.toLatin1().constData()));
        QCOMPARE(shown, (QStringList{QStringLiteral("Ranks 0"), device + QStringLiteral(":2 Devices"),
                                     QString::number(attributes)}));
        // The dock is laid out for the grab with its body at the limits:
        // the whole height, the title bar above it, and no narrower than
        // asked.
        const QImage image = checkedImage(file);
        QVERIFY(!image.isNull());
        QCOMPARE(image.height(), maximumHeight + dockShown.height() - bodyShown.height());
        QVERIFY(image.width() >= minimumWidth);
        QVERIFY(bodyShown.height() <= maximumHeight);
        QVERIFY(bodyShown.width() >= minimumWidth);
        QCOMPARE(dock->isEnabled(), dockEnabled);
        QCOMPARE(view->isEnabled(), viewEnabled);
        QCOMPARE(dock->isHidden(), dockHidden);
        QCOMPARE(dock->widget()->maximumSize(), bodyMaximum);
        QCOMPARE(view->tree()->topLevelItemCount(), 0);
    }

    // The boxes show thread 15 of block 0 while grabbed, and the title
    // shows whole (here the default font is large enough that the bar's
    // boxes must be sized for the kernel's ranges, and the room at its end
    // give way first, to fit 1000 pixels); then the selector is cleared
    // and every part has its enabled state back.
    void gpuThreadSelectorScene()
    {
        GpuThreadWidget *selector = m_gui->gpuThreadWidget();
        QVERIFY(selector);
        QList<bool> enabled;
        const QList<QWidget *> parts = selector->findChildren<QWidget *>();
        for (QWidget *part : parts)
            enabled << part->isEnabled();
        QStringList seen;
        QTimer::singleShot(0, this, [&seen, selector] {
            for (const char *name : {"ThreadX", "ThreadY", "ThreadZ", "BlockX", "BlockY", "BlockZ"}) {
                auto *box = selector->findChild<CustomSpinBox *>(QLatin1String(name));
                seen << QStringLiteral("%1=%2%3").arg(QLatin1String(name)).arg(box ? box->value() : -1).arg(
                    box && box->isEnabled() ? QString() : QStringLiteral(" off"));
            }
            seen << selector->findChild<QLabel *>(QStringLiteral("gpuThreadsLabel"))->text()
                 << selector->findChild<QLabel *>(QStringLiteral("InfoLabel"))->text()
                 << QString::number(selector->findChild<QPushButton *>(QStringLiteral("ChangeThreadButton"))->isEnabled());
        });
        QVERIFY(runScene("gpuThreadSelector"));
        QCOMPARE(seen, (QStringList{"ThreadX=15", "ThreadY=0 off", "ThreadZ=0 off", "BlockX=0", "BlockY=0 off",
                                    "BlockZ=0 off", "GPU Threads (comp000)", "Grid size: 8x1x1 Block size: 64x1x1",
                                    "0"}));
        QVERIFY(!checkedImage(QStringLiteral("kyr_gpu_thread_selector.png")).isNull());
        auto *title = selector->findChild<ElidedLabel *>(QStringLiteral("gpuThreadsLabel"));
        QVERIFY(title);
        QCOMPARE(title->elidedText(), QStringLiteral("GPU Threads (comp000)"));
        for (int i = 0; i < parts.size(); ++i)
            QCOMPARE(parts.at(i)->isEnabled(), enabled.at(i));
        QCOMPARE(selector->findChild<QLabel *>(QStringLiteral("gpuThreadsLabel"))->text(), QStringLiteral("GPU Threads"));
    }

    // The full 700 x 250 grab with the drawn tool tip; the Stacks dock gets
    // its own view and size back, and the configured scope is kept.
    void rocmParallelStackScene()
    {
        FeatureDockWidget *dock = m_gui->parallelStackViewDock();
        QVERIFY(dock);
        QWidget *ownView = dock->widget();
        const bool ownViewHidden = ownView->isHidden();
        const QSize minimum = dock->minimumSize();
        const QSize maximum = dock->maximumSize();
        const bool enabled = dock->isEnabled();
        const int mode = KyrConfig::instance()->parallelStackPreferredMode();
        QVERIFY(runScene("rocm_psv"));
        const QImage image = checkedImage(QStringLiteral("kyr_rocm_psv.png"), QSize(700, 250));
        QVERIFY(!image.isNull());
        QCOMPARE(QColor(image.pixel(82 + 440, 82 + 130)), QColor(255, 249, 221));
        QCOMPARE(dock->widget(), ownView);
        QCOMPARE(ownView->isHidden(), ownViewHidden);
        QCOMPARE(dock->minimumSize(), minimum);
        QCOMPARE(dock->maximumSize(), maximum);
        QCOMPARE(dock->isEnabled(), enabled);
        QCOMPARE(dock->windowTitle(), QStringLiteral("Stacks"));
        QCOMPARE(KyrConfig::instance()->parallelStackPreferredMode(), mode);
        QCOMPARE(dock->findChildren<KyrParallelStackView *>().size(), 1);
    }

    // An image that cannot be written is reported by its name, and the
    // scene still puts the dock back.
    void unsavedImageIsReported()
    {
        QVERIFY(QDir().mkdir(QStringLiteral("kyr_rocm_psv.png")));
        QWidget *ownView = m_gui->parallelStackViewDock()->widget();
        MessageLines messages;
        QVERIFY(runScene("rocm_psv"));
        QVERIFY(messages.contains(QStringLiteral("kyr_rocm_psv.png could not be saved")));
        QCOMPARE(m_gui->parallelStackViewDock()->widget(), ownView);
    }

    // A scan of the local host, then the whole dialog with the red frame
    // round the "Debug GPU:" box wherever its layout put it; the node list
    // comes back and the temporary one is gone.
    void gpuAttachDialogScene()
    {
        const QString configured = QStringLiteral("/some/nodes.txt");
        KyrConfig::instance()->setNodeListFile(configured);
        const int dialogs = topLevelsOf<AttachDialog>().size();
        // The box's place in the dialog as it is grabbed (the dialog is
        // gone when the scene returns, and widens to its list's columns
        // once the scan has shown the processes).
        QRect box;
        {
            const ShotTesting::GrabsWatched watched([&box](const QString &) {
                AttachDialog *dialog = ShotTesting::shownWindow<AttachDialog>();
                if (auto *group = dialog ? dialog->findChild<QWidget *>(QStringLiteral("mGpuAttachGroup")) : nullptr)
                    box = QRect(group->mapTo(dialog, QPoint(0, 0)), group->size());
            });
            QVERIFY(runScene("gpuAttachDialog"));
        }
        const QImage image = checkedImage(QStringLiteral("kyr_gpu_attach_dialog.png"));
        QVERIFY(!image.isNull());
        const QRect frame = ShotTesting::redFrame(image);
        QVERIFY2(ShotTesting::frameSurrounds(frame, box, 10),
                 qPrintable(QStringLiteral("frame %1,%2 %3x%4 round the box %5,%6 %7x%8")
                                .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                .arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height())));
        QCOMPARE(KyrConfig::instance()->nodeListFile(false), configured);
        QCOMPARE(topLevelsOf<AttachDialog>().size(), dialogs);
    }
};

CORVETH_TEST_MAIN(TestKyrScreenshotsViews)
#include "tst_kyrscreenshotsviews.moc"
