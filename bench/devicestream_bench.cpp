// bench-libs: corveth-protocol
//
// BM_DeviceStreamReply: one memory usage reply of about 1 MiB end to end. A
// writer thread sends it as a frame through a Unix socket pair in 64 KiB
// writes; the reading end is a QLocalSocket under a QIODeviceXmlStream,
// which reads the frame with its XmlReader and hands the message on, and
// the reply factory parses it into its reply object.
//
// Baseline, in the same iteration and over the same kind of transport: a
// bare loop reads the socket into one array (QLocalSocket::readAll), finds
// the end marker with QByteArray::indexOf, decodes the body with
// QString::fromUtf8 and reads it with QDomDocument, the parser this reply
// is read with, walking the same elements into plain values.
//
// The "ratio" counter is our time over the baseline's; the reported time
// is ours.

#include "bench/benchsupport.h"
#include "protocol/replies/memoryusageresponse.h"
#include "protocol/replies/responsefactory.h"
#include "protocol/stream/qiodevicexmlstream.h"
#include "protocol/stream/xmlframing.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDomDocument>
#include <QExplicitlySharedDataPointer>
#include <QLocalSocket>
#include <QVector>

#include <cerrno>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

namespace {

using benchsupport::Clock;
using benchsupport::secondsSince;

// A connected pair of Unix sockets: the reading end under a QLocalSocket
// (which then owns its descriptor), the writing end a bare descriptor.
class Transport
{
public:
    Transport()
    {
        int fds[2] = {-1, -1};
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
            return;
        m_writeFd = fds[1];
        m_reader->setSocketDescriptor(fds[0]);
    }
    ~Transport()
    {
        if (m_writeFd >= 0)
            ::close(m_writeFd);
    }
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    bool isReady() const { return m_writeFd >= 0 && m_reader->isOpen(); }
    QLocalSocket *reader() const { return m_reader.get(); }

    // Sends the bytes from another thread, as the peer process would.
    std::thread send(const QByteArray &bytes) const
    {
        const int fd = m_writeFd;
        return std::thread([fd, bytes] {
            for (int done = 0; done < bytes.size();) {
                const ssize_t n = ::write(fd, bytes.constData() + done, size_t(qMin(bytes.size() - done, 65536)));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return;
                done += int(n);
            }
        });
    }

private:
    std::unique_ptr<QLocalSocket> m_reader = std::make_unique<QLocalSocket>();
    int m_writeFd = -1;
};

// What the bare reader takes from the reply: the same values the reply
// object holds, in plain containers.
struct BareItem
{
    QString key;
    QString prettyAddress;
    QString memkind;
    quint64 numbers[4] = {0, 0, 0, 0};
    QVector<QStringList> backtraces;
};

struct BareRow
{
    int rank = -1;
    quint64 sizes[4] = {0, 0, 0, 0};
    QVector<BareItem> items;
};

QString childText(const QDomElement &parent, const char *name)
{
    return parent.firstChildElement(QLatin1String(name)).text();
}

BareItem readBareItem(const QDomElement &element)
{
    BareItem item;
    item.key = childText(element, "key");
    item.prettyAddress = childText(element, "prettyaddress");
    item.memkind = childText(element, "memkind");
    item.numbers[0] = childText(element, "size").toULongLong();
    item.numbers[1] = childText(element, "count").toULongLong();
    item.numbers[2] = childText(element, "cumulativeSize").toULongLong();
    item.numbers[3] = childText(element, "cumulativeCount").toULongLong();
    const QDomElement list = element.firstChildElement(QStringLiteral("backtraceitems"));
    for (QDomElement trace = list.firstChildElement(QStringLiteral("item")); !trace.isNull();
         trace = trace.nextSiblingElement(QStringLiteral("item"))) {
        QStringList lines;
        const QDomElement backtrace = trace.firstChildElement(QStringLiteral("backtrace"));
        for (QDomElement line = backtrace.firstChildElement(QStringLiteral("line")); !line.isNull();
             line = line.nextSiblingElement(QStringLiteral("line")))
            lines << line.text();
        item.backtraces << lines;
    }
    return item;
}

QVector<BareRow> readBareReply(const QString &text)
{
    QDomDocument document;
    document.setContent(text);
    QVector<BareRow> rows;
    const QDomElement root = document.documentElement();
    for (QDomElement element = root.firstChildElement(QStringLiteral("memoryusage")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("memoryusage"))) {
        BareRow row;
        row.rank = element.attribute(QStringLiteral("rank")).toInt();
        const QDomElement total = element.firstChildElement(QStringLiteral("total"));
        const QDomElement other = element.firstChildElement(QStringLiteral("other"));
        row.sizes[0] = childText(total, "size").toULongLong();
        row.sizes[1] = childText(total, "count").toULongLong();
        row.sizes[2] = childText(other, "size").toULongLong();
        row.sizes[3] = childText(other, "count").toULongLong();
        for (QDomElement item = element.firstChildElement(QStringLiteral("item")); !item.isNull();
             item = item.nextSiblingElement(QStringLiteral("item")))
            row.items << readBareItem(item);
        rows << row;
    }
    return rows;
}

// Reads one frame from the socket the bare way and parses its body.
int bareReceive(QLocalSocket *socket)
{
    QByteArray data;
    int from = 0;
    int end = -1;
    while (end < 0) {
        if (!socket->waitForReadyRead(-1))
            return -1;
        data += socket->readAll();
        end = data.indexOf(XmlFraming::endMarker, from);
        from = qMax(0, data.size() - (XmlFraming::endMarkerSize - 1));
    }
    const int start = XmlFraming::startMarkerSize;
    return readBareReply(QString::fromUtf8(data.constData() + start, end - start)).size();
}

// Both sides of the comparison, each on a socket pair of its own.
class Receivers
{
public:
    explicit Receivers(const QByteArray &frame) : m_frame(frame)
    {
        m_stream.setDevices(m_ours.reader(), m_ours.reader());
        QObject::connect(&m_stream, &XmlStream::receiveMessage, [this](const QString &message) {
            m_reply = QExplicitlySharedDataPointer<Response>(ResponseFactory::createResponse(message));
        });
    }
    ~Receivers()
    {
        // Closing would send the peer a close request and wait for its answer.
        m_stream.setDevices(nullptr, nullptr);
    }
    Receivers(const Receivers &) = delete;
    Receivers &operator=(const Receivers &) = delete;

    bool isReady() const { return m_ours.isReady() && m_bare.isReady(); }
    int frameSize() const { return m_frame.size(); }

    // The rows of the reply as received through the device stream, or -1.
    int receiveThroughStream()
    {
        m_reply.reset();
        std::thread writer = m_ours.send(m_frame);
        while (!m_reply && m_stream.waitForMessage(-1)) {
        }
        writer.join();
        const auto *usage = dynamic_cast<const MemoryUsageResponse *>(m_reply.data());
        return usage && !usage->isEmpty() ? usage->items().size() : -1;
    }

    // The rows as the bare reader finds them, or -1.
    int receiveBare()
    {
        std::thread writer = m_bare.send(m_frame);
        const int rows = bareReceive(m_bare.reader());
        writer.join();
        return rows;
    }

private:
    QByteArray m_frame;
    Transport m_ours;
    Transport m_bare;
    QIODeviceXmlStream m_stream{QStringLiteral("bench")};
    QExplicitlySharedDataPointer<Response> m_reply;
};

void BM_DeviceStreamReply(benchmark::State &state)
{
    Receivers receivers(XmlFraming::frame(QString::fromUtf8(benchsupport::replyText(1024 * 1024))));
    if (!receivers.isReady()) {
        state.SkipWithError("no socket pair");
        return;
    }
    // One untimed pass of each; both must read the same rows.
    const int rows = receivers.receiveBare();
    if (rows <= 0 || receivers.receiveThroughStream() != rows) {
        state.SkipWithError("the stream and the bare reader disagree");
        return;
    }

    benchsupport::Ratio ratio;
    for (auto _ : state) {
        auto start = Clock::now();
        const int bareRows = receivers.receiveBare();
        ratio.baseline += secondsSince(start);

        start = Clock::now();
        const int ourRows = receivers.receiveThroughStream();
        const double elapsed = secondsSince(start);
        ratio.ours += elapsed;
        state.SetIterationTime(elapsed);
        if (bareRows != rows || ourRows != rows) {
            state.SkipWithError("a reply went missing");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * receivers.frameSize());
    ratio.report(state);
}

} // namespace

BENCHMARK(BM_DeviceStreamReply)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // The local socket's notifiers need an application object.
    QCoreApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
