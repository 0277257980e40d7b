// Quota flow control and the control messages of the device stream, over
// in-memory devices: what the stream writes is cut back into messages, what
// the peer "sends" is pushed into the read device.

#include "protocol/stream/qiodevicexmlstream.h"
#include "protocol/stream/xmlframing.h"
#include "testmain.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <climits>

namespace {

// A sequential read device fed by the test.
class FeedDevice : public QIODevice
{
public:
    FeedDevice() { open(QIODevice::ReadOnly); }
    // The bytes must be stored before the signal goes out, because the stream reads them while
    // handling it. The tests can therefore check the result right after a push, without running an
    // event loop.
    void push(const QByteArray &bytes)
    {
        m_data += bytes;
        emit readyRead();
    }
    bool isSequential() const override { return true; }
    // QIODevice keeps a read buffer of its own, so its count has to be added to what is still
    // waiting in m_data.
    qint64 bytesAvailable() const override { return m_data.size() + QIODevice::bytesAvailable(); }

protected:
    // Hands over at most maxSize bytes and drops them from the front. An empty store gives 0,
    // meaning no data at present, not -1, which would report an error or the end.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin<qint64>(maxSize, m_data.size());
        memcpy(data, m_data.constData(), size_t(n));
        m_data.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
};

// The stream under test with its two devices, and a record of the signals.
struct Rig
{
    // Connects each signal to a lambda that appends its name to one shared list, so the tests can
    // compare the order of different signals as well as their number.
    Rig() : stream(QStringLiteral("test"))
    {
        written.open(QIODevice::WriteOnly);
        stream.setDevices(&incoming, &written);
        QObject::connect(&stream, &XmlStream::quotaExceeded, [this] { emitted << "quotaExceeded"; });
        QObject::connect(&stream, &XmlStream::quotaReplenished, [this] { emitted << "quotaReplenished"; });
        QObject::connect(&stream, &XmlStream::sentAllQueuedMessages,
                         [this] { emitted << "sentAllQueuedMessages"; });
        QObject::connect(&stream, &XmlStream::quotaNeedsReplenishing,
                         [this] { emitted << "quotaNeedsReplenishing"; });
        QObject::connect(&stream, &XmlStream::receiveMessage, [this](const QString &m) { received << m; });
    }

    // Messages written since the last call.
    QStringList sent()
    {
        XmlReader reader;
        reader.putBytes(written.data().mid(consumed));
        consumed = written.data().size();
        QStringList out;
        while (reader.hasMessage())
            out << reader.nextMessage();
        return out;
    }
    void peerSends(const QString &message) { incoming.push(XmlFraming::frame(message)); }
    QStringList takeSignals()
    {
        QStringList s = emitted;
        emitted.clear();
        return s;
    }

    // Both devices are declared before the stream, so they are destroyed after it and its pointers
    // to them stay valid for its whole life.
    FeedDevice incoming;
    QBuffer written;
    QIODeviceXmlStream stream;
    QStringList emitted;
    QStringList received;
    int consumed = 0;
};

// Makes a message of a known length. It need not be XML, because flow control here depends only on
// the number of characters.
QString chars(int n, char c = 'x')
{
    return QString(n, QLatin1Char(c));
}

} // namespace

class TestXmlQuota : public QObject
{
    Q_OBJECT

private slots:
    void newStreamQueuesAndAsksOnce();
    void positiveQuotaSendsWholeMessage();
    void partialGrantAsksAgain();
    void grantWithEmptyQueue();
    void unlimitedQuota();
    void sendAllQueued();
    void unlimitedFlagBypassesQuota();
    void replenishQuotaMessage_data();
    void replenishQuotaMessage();
    void malformedGrant_data();
    void malformedGrant();
    void closeRequests_data();
    void closeRequests();
    void quiescedStillHandlesControl();
    void syncWhenClosed();
};

void TestXmlQuota::newStreamQueuesAndAsksOnce()
{
    Rig rig;
    // A new stream has a quota of 0, so all three messages wait. Only the first makes the stream
    // ask the peer for more; the other two join the queue without another request.
    rig.stream.sendQuotaLimitedMessage(QStringLiteral("<a/>"), true);
    rig.stream.sendQuotaLimitedMessage(QStringLiteral("<b/>"), true);
    rig.stream.sendQuotaLimitedMessage(QStringLiteral("<c/>"), true);
    QCOMPARE(rig.sent(), QStringList{"<quotaExceeded/>"});
    QCOMPARE(rig.takeSignals(), QStringList{"quotaExceeded"});
    QVERIFY(rig.stream.hasQueuedMessages());

    rig.peerSends(QStringLiteral("<replenishQuota quota=\"1000\"/>"));
    QCOMPARE(rig.sent(), (QStringList{"<a/>", "<b/>", "<c/>"}));
    // The queue is emptied before the grant is announced, hence this order of signals.
    QCOMPARE(rig.takeSignals(), (QStringList{"sentAllQueuedMessages", "quotaReplenished"}));
    // Each message costs its four characters and the framing is not counted: 1000 - 3 * 4 = 988.
    QCOMPARE(rig.stream.quota(), 1000 - 12);
    QVERIFY(!rig.stream.hasQueuedMessages());
    QVERIFY(rig.received.isEmpty()); // control messages are not passed on
}

void TestXmlQuota::positiveQuotaSendsWholeMessage()
{
    Rig rig;
    // Any quota above zero lets a whole message out, however long, and the quota may go negative:
    // 5 - 12 = -7. The next message finds no positive quota and is queued.
    rig.stream.setQuota(5);
    rig.takeSignals();
    rig.stream.sendQuotaLimitedMessage(chars(12), true);
    QCOMPARE(rig.sent(), QStringList{chars(12)});
    QCOMPARE(rig.stream.quota(), -7);
    rig.stream.sendQuotaLimitedMessage(QStringLiteral("<b/>"), true);
    QCOMPARE(rig.sent(), QStringList{"<quotaExceeded/>"});
    QVERIFY(rig.stream.hasQueuedMessages());
}

void TestXmlQuota::partialGrantAsksAgain()
{
    Rig rig;
    rig.stream.sendQuotaLimitedMessage(chars(12), true);
    rig.stream.sendQuotaLimitedMessage(chars(3, 'y'), true);
    rig.sent();
    rig.takeSignals();
    // The grant of 10 releases the 12 characters and leaves -2, so the three remaining ones wait
    // and the peer is asked again. As the quota ran out once more, quotaReplenished is not
    // emitted.
    rig.stream.setQuota(10);
    QCOMPARE(rig.sent(), (QStringList{chars(12), "<quotaExceeded/>"}));
    QCOMPARE(rig.stream.quota(), -2);
    QCOMPARE(rig.takeSignals(), QStringList{"quotaExceeded"});
    QVERIFY(rig.stream.hasQueuedMessages());
}

void TestXmlQuota::grantWithEmptyQueue()
{
    Rig rig;
    rig.stream.setQuota(50);
    // Nothing was waiting, so there is no sentAllQueuedMessages.
    QCOMPARE(rig.takeSignals(), QStringList{"quotaReplenished"});
    QVERIFY(rig.sent().isEmpty());
}

void TestXmlQuota::unlimitedQuota()
{
    Rig rig;
    rig.stream.sendQuotaLimitedMessage(chars(10), true); // queued before the grant
    rig.sent();
    // INT_MAX stands for no limit, but a message drained from the queue by the grant is still
    // charged. Messages sent directly while the quota is INT_MAX are not, so the second half
    // leaves it unchanged.
    rig.stream.setQuota(INT_MAX);
    QCOMPARE(rig.stream.quota(), INT_MAX - 10); // drained messages do count
    rig.stream.setQuota(INT_MAX);
    rig.stream.sendQuotaLimitedMessage(chars(10), true);
    rig.stream.sendQuotaLimitedMessage(chars(10), true);
    QCOMPARE(rig.stream.quota(), INT_MAX);
    // The queued message and the two direct ones; the request for quota was already taken by the
    // earlier sent().
    QCOMPARE(rig.sent().size(), 3);
}

void TestXmlQuota::sendAllQueued()
{
    Rig rig;
    // With an empty queue the call does nothing and gives no signal.
    rig.stream.sendAllQueuedMessages();
    QVERIFY(rig.takeSignals().isEmpty());

    rig.stream.sendQuotaLimitedMessage(chars(10), true);
    rig.stream.sendQuotaLimitedMessage(chars(10, 'y'), true);
    rig.sent();
    rig.takeSignals();
    rig.stream.sendAllQueuedMessages();
    QCOMPARE(rig.sent(), (QStringList{chars(10), chars(10, 'y')}));
    // Sending the queue by force charges nothing; otherwise the 20 characters would have left -20.
    QCOMPARE(rig.stream.quota(), 0);
    QCOMPARE(rig.takeSignals(), QStringList{"sentAllQueuedMessages"});
}

void TestXmlQuota::unlimitedFlagBypassesQuota()
{
    Rig rig;
    // With false as second argument the message goes out at a quota of 0, is not charged and
    // causes no request.
    rig.stream.sendQuotaLimitedMessage(QStringLiteral("<free/>"), false);
    QCOMPARE(rig.sent(), QStringList{"<free/>"});
    QCOMPARE(rig.stream.quota(), 0);
    QVERIFY(rig.takeSignals().isEmpty());
}

void TestXmlQuota::replenishQuotaMessage_data()
{
    QTest::addColumn<int>("quantum");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QString>("expected");
    // An argument of 0 asks for the quantum. Any other argument is sent as it is, whatever the
    // quantum, even a negative one.
    QTest::newRow("quantum") << 262144 << 0 << "<replenishQuota quota=\"262144\"/>";
    QTest::newRow("no quantum") << 0 << 0 << "<replenishQuota quota=\"0\"/>";
    QTest::newRow("explicit") << 5 << 70 << "<replenishQuota quota=\"70\"/>";
    QTest::newRow("negative") << 0 << -3 << "<replenishQuota quota=\"-3\"/>";
}

void TestXmlQuota::replenishQuotaMessage()
{
    QFETCH(int, quantum);
    QFETCH(int, argument);
    QFETCH(QString, expected);
    Rig rig;
    rig.stream.setQuantum(quantum);
    rig.stream.replenishQuota(argument);
    QCOMPARE(rig.sent(), QStringList{expected});
}

void TestXmlQuota::malformedGrant_data()
{
    QTest::addColumn<QString>("grant");
    QTest::addColumn<int>("quota");
    QTest::newRow("good") << "<replenishQuota quota=\"42\"/>" << 42;
    QTest::newRow("no attribute") << "<replenishQuota other=\"42\"/>" << 0;
    QTest::newRow("not a number") << "<replenishQuota quota=\"4x\"/>" << 0;
}

void TestXmlQuota::malformedGrant()
{
    QFETCH(QString, grant);
    QFETCH(int, quota);
    Rig rig;
    // Starts from 99 so that a grant read as 0 can be told from one that was ignored. A grant
    // replaces the quota and is not added to it: 42 gives 42, not 141.
    rig.stream.setQuota(99);
    rig.peerSends(grant);
    QCOMPARE(rig.stream.quota(), quota);
    QVERIFY(rig.received.isEmpty());
}

void TestXmlQuota::closeRequests_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("reason");
    QTest::newRow("with reason") << "<close reason=\"peer &amp; done\"/>" << "peer & done";
    QTest::newRow("without reason") << "<close/>" << "earlier";
    // This element is acknowledged like a close request, but its reason is not taken over.
    QTest::newRow("longer element name") << "<closed reason=\"x\"/>" << "earlier";
}

// A close request is acknowledged and never passed on; a reason in it
// replaces an earlier one.
void TestXmlQuota::closeRequests()
{
    QFETCH(QString, request);
    QFETCH(QString, reason);
    Rig rig;
    rig.stream.setCloseReason(QStringLiteral("earlier"));
    rig.peerSends(request);
    QCOMPARE(rig.sent(), QStringList{"<ack/>"});
    QCOMPARE(rig.stream.closeReason(), reason);
    QVERIFY(rig.received.isEmpty());
}

void TestXmlQuota::quiescedStillHandlesControl()
{
    Rig rig;
    QSignalSpy first(&rig.stream, &XmlStream::firstMessageReceived);
    rig.stream.setQuiesced(true);
    // An ordinary message arriving now is dropped, not kept for later: after quiescing ends,
    // received holds only the message sent then.
    rig.peerSends(QStringLiteral("<response id=\"1\"/>"));
    rig.peerSends(QStringLiteral("<quotaExceeded/>"));
    rig.peerSends(QStringLiteral("<close/>"));
    QVERIFY(rig.received.isEmpty());
    QCOMPARE(first.count(), 0);
    // The peer's request is only signalled. The stream grants nothing by itself, so the
    // acknowledgement of the close is all it writes.
    QCOMPARE(rig.takeSignals(), QStringList{"quotaNeedsReplenishing"});
    QCOMPARE(rig.sent(), QStringList{"<ack/>"});

    rig.stream.setQuiesced(false);
    rig.peerSends(QStringLiteral("<ack/>")); // a stray acknowledgement is an ordinary message
    QCOMPARE(rig.received, QStringList{"<ack/>"});
    // The first message is counted from the first one passed on; neither the dropped response nor
    // the control messages set it off.
    QCOMPARE(first.count(), 1);
}

void TestXmlQuota::syncWhenClosed()
{
    // No devices are set here. Having nothing to flush counts as success for sync, whereas waiting
    // for a message fails at once.
    QIODeviceXmlStream stream(QStringLiteral("test"));
    QVERIFY(!stream.isOpen());
    QVERIFY(stream.sync());
    stream.sendMessage(QStringLiteral("<lost/>")); // no device: lost without a report
    QVERIFY(!stream.waitForMessage(0));
}

CORVETH_TEST_GUILESS_MAIN(TestXmlQuota)
#include "tst_xmlquota.moc"
