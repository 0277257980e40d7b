// Messages of work that ran ahead on other threads: held there, told in the
// order asked for, everything else told at once; the handler in force
// before comes back when the last holding ends.

#include "testmain.h"

#include "common/heldmessages.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(heldCategory, "corveth.test.held")

QStringList heldTold;

// Each message becomes "kind category text": a plain qWarning carries Qt's category "default", so
// qWarning("here") is recorded as "warning default here".
void recordHeldTold(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    const char *kind = type == QtDebugMsg ? "debug" : type == QtWarningMsg ? "warning" : "other";
    heldTold << QStringLiteral("%1 %2 %3").arg(QLatin1String(kind), QLatin1String(context.category), text);
}

void handlerSetMeanwhile(QtMsgType, const QMessageLogContext &, const QString &) {}

void onThread(const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    thread->start();
    QVERIFY(thread->wait(30000));
}

} // namespace

class TestHeldMessages : public QObject
{
    Q_OBJECT

private slots:
    void heldUntilToldInOrder()
    {
        heldTold.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordHeldTold);
        {
            const HeldMessages::Holding outer;
            HeldMessages first;
            HeldMessages second;
            {
                const HeldMessages::Holding inner;
                onThread([&first] {
                    // The hold is made on the thread whose messages it takes. The later thread
                    // without a Hold has its warning told at once, although a holding is in force
                    // there too.
                    const HeldMessages::Hold hold(&first);
                    qWarning("first a");
                    qCDebug(heldCategory, "first b");
                });
            }
            // The inner holding's end leaves the outer one holding.
            onThread([&second] {
                const HeldMessages::Hold hold(&second);
                qWarning("second");
            });
            qWarning("here");
            onThread([] { qWarning("unheld thread"); });
            QCOMPARE(heldTold, (QStringList{"warning default here", "warning default unheld thread"}));
            // The order of the tell() calls decides, not the order in which the messages arose:
            // second comes out before first, though first was filled earlier.
            second.tell();
            first.tell();
            QVERIFY(first.isEmpty());
            // A repeated tell() adds nothing; the comparison below still finds each held message
            // once.
            first.tell();
            QCOMPARE(heldTold, (QStringList{"warning default here", "warning default unheld thread",
                                        "warning default second", "warning default first a",
                                        "debug corveth.test.held first b"}));
        }
        // qInstallMessageHandler returns the handler it replaces, so this line puts the previous
        // one back and also proves that recordHeldTold was in force again once the outer holding
        // had ended.
        QVERIFY(qInstallMessageHandler(previous) == recordHeldTold);
    }

    void handlerInstalledMeanwhileStays()
    {
        const QtMessageHandler previous = qInstallMessageHandler(recordHeldTold);
        {
            const HeldMessages::Holding holding;
            // This displaces whatever handler the holding relies on; the end of the holding must
            // leave the newcomer alone instead of restoring recordHeldTold.
            qInstallMessageHandler(handlerSetMeanwhile);
        }
        QVERIFY(qInstallMessageHandler(previous) == handlerSetMeanwhile);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestHeldMessages)
#include "tst_heldmessages.moc"
