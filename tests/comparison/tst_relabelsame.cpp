// The debugger window's offer to relabel a restored session's processes
// the same way as before: the comparison of the earlier expression runs,
// its values become the new ranks once every process list is whole, and
// the comparison window goes when the ranks have changed.

#include "comparisontesting.h"
#include "debuggerwindow.h"

#include "debugger/gui/control/relabelranksdialog.h"
#include "debugger/gui/kyrsessionviews.h"
#include "gui/morphable.h"
#include "testmain.h"

#include <QPushButton>
#include <QtTest>

using namespace ComparisonTesting;
using namespace TestSupport;

namespace {

// The session views of a window whose ranks were relabelled earlier with
// an expression.
class RelabelledViews : public KyrModelSessionViews
{
public:
    QString manualRanksExpression() const override { return QStringLiteral("order"); }
};

} // namespace

class TestRelabelSame : public QObject
{
    Q_OBJECT

private slots:
    void relabelTheSameWay()
    {
        TemporaryHome home;
        installScriptedLaunchSide();
        DebuggerWindow::prepare(home.path());
        std::unique_ptr<KyrConfig> config = DebuggerWindow::homeConfig(home.path());
        config->setAutoAlignStackFrames(false);
        KyrMainGUI *gui = DebuggerWindow::start();
        QVERIFY(gui && gui->cpcActor());
        ModelSession session(4, true);
        Morphable::setMultiProcess(true);
        RelabelledViews views;
        KyrSessionViews *before = gui->sessionViews();
        gui->setSessionViews(&views);
        CPCActor *actor = gui->cpcActor();
        QStringList boxes;
        actor->widget()->setMessageBoxFunction(
            [&boxes](QMessageBox::Icon, const QString &, const QString &text, QMessageBox::StandardButtons) {
                boxes << text;
                return int(QMessageBox::Ok);
            });

        gui->showRelabelRanksDialog();
        auto *dialog = gui->mainWindow()->findChild<RelabelRanksDialog *>();
        QVERIFY(dialog);
        auto *same = dialog->findChild<QPushButton *>(QStringLiteral("autoPushButton"));
        QVERIFY(same);
        int mark = session.far->sent.size();
        same->click();
        QTRY_VERIFY(actor->isVisible());
        QCOMPARE(actor->getExpression(), QStringLiteral("order"));
        const auto evaluations = [&](int from) {
            QList<SentText> found;
            for (int i = from; i < session.far->sent.size(); ++i) {
                if (session.far->sent.at(i).name == QLatin1String("evaluate expression")
                    && parameters(session.far->sent.at(i).text).value(QStringLiteral("expression")) == QLatin1String("order"))
                    found << session.far->sent.at(i);
            }
            return found;
        };
        QTRY_COMPARE(evaluations(mark).size(), 1);
        // Replies played by the far system object do not reach the system
        // model once the window has started, so they are handed to it.
        const QList<Held> values = {Held("3", "0"), Held("2", "1"), Held("1", "2"), Held("0", "3")};
        session.system->receiveMessage(variablesReply(QStringLiteral("evaluate expression"), evaluations(mark).first().uid,
                                             QStringLiteral("0-3"), values));
        // The shortened process lists are fetched whole before relabelling.
        QTRY_COMPARE(evaluations(mark).size(), 2);
        // Back in the event loop, the one-emission connection goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!parameters(evaluations(mark).last().text).contains(QStringLiteral("full")));
        session.system->receiveMessage(variablesReply(QStringLiteral("evaluate expression"), evaluations(mark).last().uid,
                                             QStringLiteral("0-3"), values));
        const auto remaps = [&] {
            int count = 0;
            for (int i = mark; i < session.far->sent.size(); ++i)
                count += session.far->sent.at(i).name == QLatin1String("remap node ids");
            return count;
        };
        QTRY_COMPARE(remaps(), 1);
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        QCOMPARE(vprocessAt(0)->rank(), 3);

        // Once the ranks have changed the window goes; a later comparison
        // is not relabelled again.
        emit gui->ranksChanged(QStringLiteral("order"));
        QVERIFY(!actor->isVisible());
        const int asked = evaluations(mark).size();
        emit actor->comparisonDone();
        ModelSession::settle();
        QCOMPARE(evaluations(mark).size(), asked);
        QCOMPARE(remaps(), 1);

        session.system->cancelOutstandingCommands(VProcess::allProcesses());
        gui->setSessionViews(before);
        Morphable::setMultiProcess(false);
        DebuggerWindow::stop();
    }
};

CORVETH_TEST_MAIN(TestRelabelSame)
#include "tst_relabelsame.moc"
