// Errors raised inside the system model's slots stay there: they are
// logged and end the program through a queued exit of the event loop.

#include "modelsession.h"

#include "protocol/replies/exception.h"
#include "testmain.h"

#include <QTimer>
#include <QtTest>

class TestSlotGuard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { installScriptedLaunchSide(); }

    void anErrorOfAReceiverIsCaughtInTheDispatch()
    {
        ModelSession session(1);
        connect(session.system.get(), &VSystem2::stopResponse, this,
                [] { throw new Exception(5016, QStringLiteral("receiver failed")); });
        QTest::ignoreMessage(QtCriticalMsg, "Trace: 5016\nMessage: receiver failed\n");
        session.far->play(QStringLiteral("stop-at-breakpoint.xml"), -1, QStringLiteral("0"));
        QCOMPARE(runUntilExit(), 1);
    }

    void aRawXmlErrorOfTheTreeServerEndsTheEventLoop()
    {
        ModelSession session;
        QTest::ignoreMessage(QtCriticalMsg, "Trace: 4001\nMessage: cannot read the stream\n");
        session.far->emitRawXmlException(QStringLiteral(
            "<response name=\"exception\"><parameter name=\"messages\" type=\"QStringList\"><item index=\"0\" "
            "type=\"QString\">cannot read the stream</item></parameter><parameter name=\"trace\" "
            "type=\"QString\">4001</parameter></response>"));
        QCOMPARE(runUntilExit(), 1);
    }

private:
    // The program's own event loop, as the start-up runs it; an exit that
    // never comes fails the test after a minute.
    static int runUntilExit()
    {
        QTimer::singleShot(60000, [] { QCoreApplication::exit(-7); });
        return QCoreApplication::exec();
    }
};

CORVETH_TEST_GUILESS_MAIN(TestSlotGuard)
#include "tst_slotguard.moc"
