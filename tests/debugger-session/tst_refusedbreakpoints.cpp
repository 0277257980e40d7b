// A breakpoint the backend refused because its place is not in the
// program as loaded, in the debugger's window over the scripted launch
// side: the window asks whether to set it anyway; Yes sets it again as a
// pending breakpoint for the processes that refused it, No gives it up
// (and takes it back from the processes that took it); a function
// breakpoint refused while a Python file is in front is set again as
// pending at once, without asking.

#include "../gui-main/shellfixture.h"
#include "../gui-main/shellsession.h"
#include "modalanswers.h"
#include "modelsession.h"
#include "testmain.h"
#include "testsupport.h"

#include "config/kyrconfig.h"
#include "debugger/gui/breakpoints/values/breakpoint.h"
#include "debugger/gui/breakpoints/values/breakpointmodel.h"
#include "debugger/gui/breakpoints/views/kyrbreakpointview.h"
#include "debugger/gui/kyrmaingui.h"
#include "debugger/model/vprocessgroup.h"
#include "debugger/model/vsystem2.h"
#include "gui/codeeditorbasewidget.h"
#include "gui/sourceviews/kyrcodeeditor.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QtTest>

#include <memory>

using namespace TestSupport;

class TestRefusedBreakpoints : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_config = ShellFixture::prepareScriptedSession(m_home->path());
        m_source = m_home->path() + QStringLiteral("/main.c");
        m_script = m_home->path() + QStringLiteral("/script.py");
        QVERIFY(writeFile(m_source, "int compute(void) { return 1; }\nint main(void) { return compute(); }\n"));
        QVERIFY(writeFile(m_script, "def compute():\n    return 1\n"));
    }
    void init()
    {
        m_gui = qobject_cast<KyrMainGUI *>(ShellFixture::startTool(DebuggerTool::instance()));
        QVERIFY(m_gui);
        QVERIFY(ShellFixture::goLive(m_gui));
        m_far = ScriptedLSystem2Impl::last();
        QVERIFY(m_far);
        // The session's debugger sets pending breakpoints, as the start-up's
        // answer of a debugger that can tells.
        m_gui->system()->setDebuggerFeatures(
            {QStringLiteral("watches"), QStringLiteral("signal disposition"), QStringLiteral("pending breakpoints")});
        // Breakpoints are set for the group of all processes.
        VProcessGroup::setCurrent(VProcessGroup::at(0));
    }
    void cleanup()
    {
        QVERIFY(ShellFixture::closeWindow(m_gui));
        ModelSession::settle();
    }

    void theAnswerSetsItAgainAsPendingOrGivesItUp_data();
    void theAnswerSetsItAgainAsPendingOrGivesItUp();
    void aFunctionRefusedWithAPythonFileInFrontIsSetAgainAtOnce_data();
    void aFunctionRefusedWithAPythonFileInFrontIsSetAgainAtOnce();

private:
    // The first command of that name the far side received from `from` on.
    bool waitForCommand(const QString &name, int from, SentText *found)
    {
        return waitUntil(
            [&] {
                for (int i = from; i < m_far->sent.size(); ++i) {
                    if (m_far->sent.at(i).name == name) {
                        *found = m_far->sent.at(i);
                        return true;
                    }
                }
                return false;
            },
            10000);
    }
    QStringList sentSince(int from) const
    {
        QStringList described;
        for (int i = from; i < m_far->sent.size(); ++i)
            described << ModelSession::describe(m_far->sent.at(i).text);
        return described;
    }

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<KyrConfig> m_config;
    QString m_source;
    QString m_script;
    KyrMainGUI *m_gui = nullptr;
    ScriptedLSystem2Impl *m_far = nullptr;
};

void TestRefusedBreakpoints::theAnswerSetsItAgainAsPendingOrGivesItUp_data()
{
    QTest::addColumn<QString>("refusing");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("question");
    const QString everywhere = QStringLiteral("The source file %1 is not recognised.\n\n"
                                              "Do you want to try adding the breakpoint/tracepoint anyway?");
    const QString partly = QStringLiteral("The source file %1 is not recognised for process 1.\n"
                                          "The breakpoint/tracepoint was added for process 0.\n\n"
                                          "Do you want to continue adding the breakpoint/tracepoint anyway?");
    QTest::newRow("refused everywhere, yes") << "0-1" << true << everywhere;
    QTest::newRow("refused everywhere, no") << "0-1" << false << everywhere;
    QTest::newRow("refused by one, yes") << "1" << true << partly;
    QTest::newRow("refused by one, no") << "1" << false << partly;
}

// Set from the code view's margin menu; the question is answered as the
// user does, with its buttons.
void TestRefusedBreakpoints::theAnswerSetsItAgainAsPendingOrGivesItUp()
{
    QFETCH(QString, refusing);
    QFETCH(bool, yes);
    QFETCH(QString, question);
    BreakpointModel *model = m_gui->breakpointModel();
    KyrBreakpointView *table = m_gui->breakpointView();
    QVERIFY(model && table);
    m_gui->jumpTo(m_source, 2, 0, false);
    auto *view = qobject_cast<KyrCodeEditor *>(m_gui->currentCodeEditor());
    QVERIFY(view);
    QMenu margin;
    emit view->textWidget()->markContextMenuRequested(2, &margin);
    QAction *add = nullptr;
    for (QAction *action : margin.actions())
        if (action->text().startsWith(QLatin1String("Add breakpoint")))
            add = action;
    QVERIFY(add && add->isEnabled());
    const int mark = m_far->sent.size();
    add->trigger();
    SentText added;
    QVERIFY2(waitForCommand(QStringLiteral("add breakpoint"), mark, &added), qPrintable(sentSince(mark).join('\n')));
    QCOMPARE(added.nodes, QStringLiteral("0-1"));
    QCOMPARE(model->breakpoints().size(), 1);
    const QPointer<Breakpoint> breakpoint = model->breakpoints().first();
    const bool partly = refusing != QLatin1String("0-1");
    if (partly)
        m_far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), added.text, QStringLiteral("0"));

    QString title;
    QString asked;
    int answered = -1;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        title = box->windowTitle();
        asked = box->text();
        answered = m_far->sent.size();
        pressButton(box, yes ? QMessageBox::Yes : QMessageBox::No);
    });
    m_far->playAnswer(QStringLiteral("breakpoint-undefined-echoed.xml"), added.text, refusing);
    QVERIFY(waitUntil([&] { return answered >= 0; }, 10000));
    QCOMPARE(title, QStringLiteral("Add Breakpoint"));
    QVERIFY2(asked.startsWith(question.arg(m_source)), qPrintable(asked));

    if (yes) {
        SentText retried;
        QVERIFY2(waitForCommand(QStringLiteral("add breakpoint"), answered, &retried),
                 qPrintable(sentSince(answered).join('\n')));
        QCOMPARE(retried.nodes, refusing);
        const QHash<QString, QString> parameters = ScriptedLSystem2Impl::parametersOf(retried.text);
        QCOMPARE(parameters.value(QStringLiteral("pending")), QStringLiteral("yes"));
        QCOMPARE(parameters.value(QStringLiteral("line")), QStringLiteral("2"));
        m_far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), retried.text, refusing);
        QVERIFY(waitUntil([&] { return breakpoint && breakpoint->addedTo() == ProcessSet(QStringLiteral("0-1")); },
                          10000));
        QVERIFY(breakpoint->isPending());
        QVERIFY(!breakpoint->hasFailed());
        QVERIFY(table->rowOf(breakpoint) >= 0);
        return;
    }
    // Given up: out of the model and its table, and taken back from the
    // process that holds it.
    QVERIFY(waitUntil([&] { return breakpoint.isNull(); }, 10000));
    QVERIFY(model->breakpoints().isEmpty());
    QCOMPARE(table->rowCount(), 0);
    ModelSession::settle();
    QStringList changes;
    for (int i = answered; i < m_far->sent.size(); ++i) {
        const SentText &sent = m_far->sent.at(i);
        if (sent.name.contains(QLatin1String("breakpoint")))
            changes << QStringLiteral("%1 %2").arg(sent.name, sent.nodes);
    }
    QCOMPARE(changes, partly ? QStringList{QStringLiteral("delete breakpoint 0")} : QStringList());
}

void TestRefusedBreakpoints::aFunctionRefusedWithAPythonFileInFrontIsSetAgainAtOnce_data()
{
    QTest::addColumn<bool>("python");
    QTest::newRow("Python file in front") << true;
    QTest::newRow("C file in front") << false;
}

// A function the program does not define may be a Python function: with a
// Python file in the code view it is set again as pending without asking;
// with another file the question says to answer Yes for one.
void TestRefusedBreakpoints::aFunctionRefusedWithAPythonFileInFrontIsSetAgainAtOnce()
{
    QFETCH(bool, python);
    m_gui->jumpTo(python ? m_script : m_source, 1, 0, false);
    auto *front = qobject_cast<KyrCodeEditor *>(m_gui->currentCodeEditor());
    QVERIFY(front);
    QCOMPARE(front->fileName(), QFileInfo(python ? m_script : m_source).fileName());
    QString asked;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        asked = box->text();
        pressButton(box, QMessageBox::No);
    });
    int mark = m_far->sent.size();
    // As the identifier menu of the code view asks for it.
    emit front->breakAtFunction(QStringLiteral("compute"), 0, QString());
    SentText added;
    QVERIFY2(waitForCommand(QStringLiteral("add breakpoint"), mark, &added), qPrintable(sentSince(mark).join('\n')));
    QCOMPARE(ScriptedLSystem2Impl::parametersOf(added.text).value(QStringLiteral("pending")), QStringLiteral("no"));
    mark = m_far->sent.size();
    m_far->playAnswer(QStringLiteral("breakpoint-undefined-echoed.xml"), added.text, added.nodes);
    if (!python) {
        QVERIFY(waitUntil([&] { return !asked.isEmpty(); }, 10000));
        QVERIFY2(asked.startsWith(QLatin1String("The function compute is not defined.\n\n")), qPrintable(asked));
        QVERIFY2(asked.contains(QLatin1String("If you wish to add a Python function breakpoint, select 'Yes'.")),
                 qPrintable(asked));
        QVERIFY(waitUntil([this] { return m_gui->breakpointModel()->breakpoints().isEmpty(); }, 10000));
        return;
    }
    SentText retried;
    QVERIFY2(waitForCommand(QStringLiteral("add breakpoint"), mark, &retried), qPrintable(sentSince(mark).join('\n')));
    QCOMPARE(retried.nodes, added.nodes);
    const QHash<QString, QString> parameters = ScriptedLSystem2Impl::parametersOf(retried.text);
    QCOMPARE(parameters.value(QStringLiteral("pending")), QStringLiteral("yes"));
    QCOMPARE(parameters.value(QStringLiteral("function")), QStringLiteral("compute"));
    m_far->playAnswer(QStringLiteral("breakpoint-added-echoed.xml"), retried.text, retried.nodes);
    ModelSession::settle();
    QVERIFY2(asked.isEmpty(), qPrintable(asked));
    QCOMPARE(m_gui->breakpointModel()->breakpoints().size(), 1);
    QVERIFY(m_gui->breakpointModel()->breakpoints().first()->isPending());
}

CORVETH_TEST_MAIN(TestRefusedBreakpoints)
#include "tst_refusedbreakpoints.moc"
