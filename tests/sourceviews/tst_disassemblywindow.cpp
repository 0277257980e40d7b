#include "gui/sourceviews/disassemblywindow.h"
#include "testmain.h"

#include "gui/readonlyselectionmodel.h"
#include "gui/sourceviews/disassemblyactor.h"
#include "modelsession.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// Closes every message box that shows, also inside its own event loop,
// and keeps their titles and texts.
class MessageBoxCloser : public QObject
{
public:
    MessageBoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxCloser::closeShown);
        m_timer.start(10);
    }
    QStringList seen;

private:
    void closeShown()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (box && box->isVisible()) {
                seen << box->windowTitle() + QLatin1String(": ") + box->text();
                box->done(QMessageBox::Ok);
            }
        }
    }
    QTimer m_timer;
};

} // namespace

class TestDisassemblyWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void tableOfAFunction();
    void requestFromElsewhereShowsItsSymbol();
    void currentInstructionSelected();
    void emptyAnswerFails_data();
    void emptyAnswerFails();
    void nothingPausedWarns();
    void waitCursorWhileBusy();

private:
    void answerLast(const QString &fixture);

    std::unique_ptr<ModelSession> m_session;
    std::unique_ptr<DisassemblyActor> m_actor;
    std::unique_ptr<DisassemblyWindow> m_window;
};

void TestDisassemblyWindow::init()
{
    m_session = std::make_unique<ModelSession>(1, true);
    VProcessGroup::setCurrent(VProcessGroup::allGroup());
    m_actor = std::make_unique<DisassemblyActor>();
    m_window = std::make_unique<DisassemblyWindow>(m_actor.get(), nullptr);
}

void TestDisassemblyWindow::cleanup()
{
    m_window.reset();
    m_actor.reset();
    VProcessGroup::setCurrent(nullptr);
    m_session.reset();
}

void TestDisassemblyWindow::answerLast(const QString &fixture)
{
    QString reply = TestSupport::fixtureText(QStringLiteral("sourceviews/") + fixture);
    m_session->far->playText(reply.replace(QLatin1String("{uid}"), QString::number(m_session->lastSent().uid)));
    ModelSession::settle();
}

void TestDisassemblyWindow::tableOfAFunction()
{
    QTreeWidget *tree = m_window->instructionsTreeWidget();
    QCOMPARE(tree->headerItem()->text(3), QStringLiteral("Instruction"));
    m_window->symbolLineEdit()->setText(QStringLiteral("work"));
    m_window->disassemblePushButton()->click();
    QCOMPARE(m_session->describeLast(), QStringLiteral("disassemble debugger 0 yes: symbol=work"));
    answerLast(QStringLiteral("disassembly-function.xml"));

    // A typed request keeps the typed text.
    QCOMPARE(m_window->symbolLineEdit()->text(), QStringLiteral("work"));
    QCOMPARE(tree->topLevelItemCount(), 2);
    const QStringList expected[] = {
        {QStringLiteral("0xfff"), QStringLiteral("<+3>"), QStringLiteral("c3"), QStringLiteral("ret")},
        {QStringLiteral("0x1000"), QStringLiteral("<+4>"), QStringLiteral("48 89 e5"),
         QStringLiteral("mov\t%rsp,%rbp")},
    };
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column)
            QCOMPARE(tree->topLevelItem(row)->text(column), expected[row].at(column));
    }
}

void TestDisassemblyWindow::requestFromElsewhereShowsItsSymbol()
{
    m_actor->disassembleFunction(QStringLiteral("main"));
    QCOMPARE(m_window->symbolLineEdit()->text(), QStringLiteral("'main'"));
    QCOMPARE(m_session->describeLast(), QStringLiteral("disassemble debugger 0 yes: symbol='main'"));
}

void TestDisassemblyWindow::currentInstructionSelected()
{
    QTreeWidget *tree = m_window->instructionsTreeWidget();
    m_actor->disassemble(QStringLiteral("work"));
    answerLast(QStringLiteral("disassembly-function.xml"));
    // The queued selection runs after the list is laid out.
    m_window->currentInstructionAddressChanged(0x1000);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));

    // Leaving the function clears the current row; coming back selects it.
    m_window->currentInstructionAddressChanged(0x2000);
    QCOMPARE(tree->currentItem(), nullptr);
    QSignalSpy address(m_actor.get(), &DisassemblyActor::currentInstructionAddressChanged);
    m_actor->updateValueWatcher(); // the process has no stack: all bits set
    QCOMPARE(address.size(), 1);
    QCOMPARE(address.first().first().value<quint64>(), ~quint64(0));
    m_window->currentInstructionAddressChanged(0xfff);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(0));
    QVERIFY(m_window->instructionsTreeWidget()->isSelectionReadOnly());
}

void TestDisassemblyWindow::emptyAnswerFails_data()
{
    QTest::addColumn<QString>("reply");
    QTest::newRow("no instructions") << QStringLiteral("<response name=\"disassembly\" uid=\"%1\" nodes=\"0\"/>");
    QTest::newRow("another kind of answer")
        << QStringLiteral("<response name=\"interleaved disassembly\" uid=\"%1\" nodes=\"0\">"
                          "<instruction>   0x1000 &lt;+0&gt;:\tnop</instruction></response>");
}

void TestDisassemblyWindow::emptyAnswerFails()
{
    QFETCH(QString, reply);
    m_actor->disassembleFunction(QStringLiteral("nothing"));
    m_session->far->playText(reply.arg(m_session->lastSent().uid));
    MessageBoxCloser boxes;
    ModelSession::settle();
    QTRY_COMPARE(boxes.seen, QStringList(QStringLiteral("Disassembly Failed: Disassembly of ''nothing'' failed.")));
    QCOMPARE(m_window->instructionsTreeWidget()->topLevelItemCount(), 0);
}

void TestDisassemblyWindow::nothingPausedWarns()
{
    VProcess::setProcessesRunning(VProcess::allProcesses(), true);
    const int before = m_session->far->sent.size();
    QSignalSpy allBusy(m_actor.get(), &DisassemblyActor::allBusy);
    MessageBoxCloser boxes;
    m_window->disassemblePushButton()->click();
    QCOMPARE(allBusy.size(), 1);
    QCOMPARE(boxes.seen.join(QString()), QStringLiteral("All Processes Busy: This operation cannot be performed at the moment because all "
                                  "processes are busy."));
    QCOMPARE(m_session->far->sent.size(), before);
}

void TestDisassemblyWindow::waitCursorWhileBusy()
{
    emit m_actor->busy();
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    emit m_actor->idle();
    QVERIFY(!QApplication::overrideCursor());
    // A window that goes while its request runs takes its cursor along.
    emit m_actor->busy();
    m_window.reset();
    QVERIFY(!QApplication::overrideCursor());
}

CORVETH_TEST_MAIN(TestDisassemblyWindow)
#include "tst_disassemblywindow.moc"
