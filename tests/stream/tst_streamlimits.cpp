// A peer that sends a frame far over the limit, or one without end: the
// stream ends with a reason naming the peer and the size, as a lost
// connection ends, and memory stays within the limit and a small margin.
//
// Each case moves about 512 MiB through a pipe and holds as much: a few
// seconds (a minute or two on two cores beside busy loops), and run on its
// own (RUN_SERIAL) so that parallel tests do not add their memory to it.

#include "libs/util/threadchecker.h"
#include "protocol/stream/processxmlstream.h"
#include "protocol/stream/xmlframing.h"
#include "testmain.h"
#include "testsupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <malloc.h>

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

constexpr qint64 marginKiB = 64 * 1024;

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STREAM_LIMITS_ASAN
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(STREAM_LIMITS_ASAN)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif
#if defined(CORVETH_THREAD_CHECKER)
constexpr bool threadChecker = true;
#else
constexpr bool threadChecker = false;
#endif

// What a sanitizer adds to the memory of a program that holds `heldKiB`.
// AddressSanitizer: its shadow (an eighth) and the freed blocks it keeps in
// quarantine before it hands them out again (ASAN_OPTIONS'
// quarantine_size_mb, 256 MiB unless set), which are still resident. The
// thread checker: its allocator keeps resident what a growing buffer gave
// back on its way, beside its own records of what our code touched: a body
// of 512 MiB peaked at 1.64 GiB above the resident size the case began
// with (twice the body more than the bound without it); three times the
// body leaves room for more.
qint64 sanitizerOverheadKiB(qint64 heldKiB)
{
    if (threadChecker)
        return heldKiB * 3;
    if (!addressSanitizer)
        return 0;
    qint64 quarantineMiB = 256;
    for (const QByteArray &option : qgetenv("ASAN_OPTIONS").split(':')) {
        if (option.startsWith("quarantine_size_mb="))
            quarantineMiB = qMax<qint64>(0, option.mid(int(sizeof "quarantine_size_mb=") - 1).toLongLong());
    }
    return heldKiB / 8 + quarantineMiB * 1024;
}

} // namespace

class TestStreamLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oversizedFrame_data();
    void oversizedFrame();
};

void TestStreamLimits::initTestCase()
{
    QVERIFY2(QFile::exists(TestSupport::peerProgram(QStringLiteral("stream-peer"))), "stream-peer not built");
    QVERIFY(statusKiB("VmHWM") > 0);
}

void TestStreamLimits::oversizedFrame_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("size");

    QTest::newRow("1.1 GiB") << "flood 1181116006" << "\\d+ bytes arrived without the end of a message";
    QTest::newRow("no end") << "endless" << "\\d+ bytes arrived without the end of a message";
}

void TestStreamLimits::oversizedFrame()
{
    QFETCH(QString, step);
    QFETCH(QString, size);
    const QString reason = "the message stream from stream-peer \\(process \\d+\\) ended: " + size
        + ", more than the limit of 512 MiB";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^" + reason + "$"));

    // What the stream's receivers write outlives the stream, which may
    // still report its end while it is destroyed.
    QStringList messages;
    bool ended = false;
    QProcess process;
    QProcessXmlStream stream(QStringLiteral("Test"));
    QObject::connect(&stream, &XmlStream::receiveMessage, [&](const QString &m) { messages << m; });
    QObject::connect(&stream, &XmlStream::disconnected, [&] { ended = true; });
    stream.setProcess(&process);
    process.start(TestSupport::peerProgram(QStringLiteral("stream-peer")), {"send <hello/>", step, "pause 600000"});

    // The bound is checked while the bytes arrive, so that a reader that
    // holds everything fails here instead of filling the machine. What an
    // earlier case freed goes back to the system first.
    malloc_trim(0);
    const qint64 bodyKiB = XmlFraming::maximumBodySize / 1024;
    const qint64 boundKiB = statusKiB("VmRSS") + bodyKiB + marginKiB + sanitizerOverheadKiB(bodyKiB);
    // The wait's time-out is for a stream that stalls: on a loaded machine
    // the body comes slowly (each pipe's worth waits for the reader's and
    // the peer's turns), and a wait that still sees it come goes on.
    qint64 rssKiB = statusKiB("VmRSS");
    const qint64 progressKiB = 16 * 1024;
    for (qint64 seenKiB = rssKiB; !ended && rssKiB <= boundKiB; seenKiB = rssKiB) {
        QVERIFY2(TestSupport::waitUntil([&] {
                     rssKiB = statusKiB("VmRSS");
                     return ended || rssKiB > boundKiB || rssKiB > seenKiB + progressKiB;
                 }),
                 qPrintable(QStringLiteral("the stream stalled at %1 KiB resident").arg(rssKiB)));
    }
    QVERIFY2(rssKiB <= boundKiB, qPrintable(QStringLiteral("%1 KiB resident, bound %2 KiB").arg(rssKiB).arg(boundKiB)));
    QVERIFY2(statusKiB("VmHWM") <= boundKiB,
             qPrintable(QStringLiteral("peak %1 KiB, bound %2 KiB").arg(statusKiB("VmHWM")).arg(boundKiB)));
    QCOMPARE(messages, QStringList{"<hello/>"});
    QVERIFY2(QRegularExpression("^" + reason + "$").match(stream.closeReason()).hasMatch(),
             qPrintable(stream.closeReason()));
    QVERIFY(TestSupport::waitUntil([&] { return process.state() == QProcess::NotRunning; }));
}

CORVETH_TEST_GUILESS_MAIN(TestStreamLimits)
#include "tst_streamlimits.moc"
