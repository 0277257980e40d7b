// A queued signal's arguments are copied by Qt inside the emission and
// posted before the emission ends; the receiver's thread may begin the call
// before that end. The thread checker's build (scripts/dev tsan) must see the
// copies as written before the call reads them: it reports a race otherwise,
// and the report fails the test. In the other builds the test shows the
// arguments arrive whole.

#include "testmain.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QObject>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <thread>

// A type of the program's own: Qt copies it through the code compiled
// here, which the checker sees (Qt's own types it copies unseen).
struct Ranks
{
    QStringList names;
    int first = 0;
};
Q_DECLARE_METATYPE(Ranks)

class QueuedEmitter : public QObject
{
    Q_OBJECT

signals:
    void sent(const Ranks &ranks);
};

class TestQueuedArguments : public QObject
{
    Q_OBJECT

private slots:
    // A direct slot after the queued one keeps the emission under way in
    // the sending thread while the receiver's thread takes the call.
    void theCallReadsTheCopiesTheEmissionMade()
    {
        QueuedEmitter emitter;
        QObject receiver;
        qRegisterMetaType<Ranks>();
        QStringList received;
        int calls = 0;
        connect(&emitter, &QueuedEmitter::sent, &receiver, [&](const Ranks &ranks) {
            received = ranks.names;
            ++calls;
        }, Qt::QueuedConnection);
        connect(&emitter, &QueuedEmitter::sent, &emitter,
                [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }, Qt::DirectConnection);
        const QStringList names{QStringLiteral("rank 0"), QStringLiteral("rank 1"), QStringLiteral("rank 2")};
        std::thread sender([&emitter, names] { emit emitter.sent(Ranks{names, 0}); });
        // Posted calls are taken as they come, without waiting on the event
        // loop's wake-up, whose file the checker would take as the order.
        const QDeadlineTimer deadline(10000);
        while (calls == 0 && !deadline.hasExpired())
            QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
        sender.join();
        QCOMPARE(calls, 1);
        QCOMPARE(received, names);
    }
};

CORVETH_TEST_GUILESS_MAIN(TestQueuedArguments)
#include "tst_queuedarguments.moc"
