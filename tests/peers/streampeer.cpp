// stream-peer: a scripted peer that speaks framed XML messages on its
// standard input and output, built on the program's own stream classes.
//
// Usage: stream-peer [--script FILE] [STEP ...]
//
// The script is a list of steps, one per command-line argument, or one per
// line of FILE (empty lines and lines starting with "#" are skipped). Steps
// run in order; a step that waits lets the event loop run meanwhile.
//
//   print TEXT        write TEXT unframed (escapes: \n \r \t \\ \xHH), e.g. a
//                     prompt before the first frame
//   junk N            write N unframed junk bytes ("0123456789" repeated)
//   send XML          write XML as one frame, in one write
//   split XML         write XML's frame one byte at a time, 1 ms apart
//   flood N           write one frame whose body is N bytes of filler text,
//                     in pieces of 64 KiB, as fast as the pipe takes them
//   endless           write a start marker, then filler text without end
//   close-output      close standard output (the process goes on)
//   limited XML       send XML against the quota the other side grants
//   expect ELEMENT [NAME=VALUE ...]
//                     wait for the next ordinary message; its element name and
//                     the listed attributes must match (else exit code 2)
//   echo              wait for the next ordinary message and send it back
//   pause MS          wait MS milliseconds
//   quantum N         grant N on each "<quotaExceeded/>" (default 1048576;
//                     0: never grant)
//   wait-close        wait until the other side closes the stream; prints
//                     "stream-peer: closed: REASON" on standard error
//   exit N            exit with code N
//   crash             abort
//
// Close requests are acknowledged by the stream itself. After the last step
// the peer runs until its input ends, then exits with code 0. A stream that
// ends while a step waits for a message makes the peer exit with code 3.

#include "peerscript.h"
#include "protocol/stream/processxmlstream.h"
#include "protocol/stream/xmlframing.h"

#include "libs/util/qpipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

QByteArray unescape(const QString &text)
{
    const QByteArray in = text.toUtf8();
    QByteArray out;
    for (int i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c != '\\' || i + 1 >= in.size()) {
            out += c;
            continue;
        }
        const char e = in.at(++i);
        switch (e) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x':
            if (i + 2 < in.size()) {
                out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
                i += 2;
            }
            break;
        default: out += e;
        }
    }
    return out;
}

void complain(const QString &text)
{
    fprintf(stderr, "stream-peer: %s\n", text.toLocal8Bit().constData());
    fflush(stderr);
}

// Writes all bytes to standard output, waiting while the pipe is full.
bool writeAll(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(STDOUT_FILENO, data, size_t(size));
        if (n > 0) {
            data += n;
            size -= n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{STDOUT_FILENO, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

// A frame body of `bytes` bytes of filler (bytes < 0: without end, and
// without the end marker), written straight to the pipe.
void flood(qint64 bytes)
{
    const QByteArray piece(64 * 1024, 'x');
    if (!writeAll(XmlFraming::startMarker.constData(), XmlFraming::startMarkerSize))
        return;
    for (qint64 left = bytes; bytes < 0 || left > 0;) {
        const qint64 n = bytes < 0 ? piece.size() : qMin<qint64>(left, piece.size());
        if (!writeAll(piece.constData(), n))
            return;
        left -= n;
    }
    writeAll(XmlFraming::endMarker.constData(), XmlFraming::endMarkerSize);
}

class Peer : public QObject
{
public:
    explicit Peer(const QStringList &steps)
        : m_steps(steps), m_stream(QStringLiteral("stream-peer"))
    {
        m_stream.setQuantum(m_quantum);
        connect(&m_stream, &XmlStream::receiveMessage, this, &Peer::received);
        connect(&m_stream, &XmlStream::quotaNeedsReplenishing, this, [this] {
            if (m_quantum > 0) {
                m_stream.replenishQuota(m_quantum);
                drain();
            }
        });
        connect(&m_stream, &XmlStream::disconnected, this, &Peer::ended);
        connect(&m_stream, &XmlStream::disconnectedEarly, this, &Peer::ended);
    }

    bool start()
    {
        if (!m_stream.open())
            return false;
        QTimer::singleShot(0, this, &Peer::runSteps);
        return true;
    }

private:
    enum class Wait { Nothing, Message, Echo, Close, Timer };

    void received(const QString &message)
    {
        m_inbox << message;
        if (m_wait == Wait::Message || m_wait == Wait::Echo)
            QTimer::singleShot(0, this, &Peer::runSteps);
    }

    void ended()
    {
        m_ended = true;
        if (m_wait == Wait::Close) {
            complain(QStringLiteral("closed: ") + m_stream.closeReason());
            QTimer::singleShot(0, this, &Peer::runSteps);
        } else if (m_wait == Wait::Message || m_wait == Wait::Echo) {
            complain(QStringLiteral("input ended while waiting for a message"));
            finish(3);
        } else if (m_next >= m_steps.size()) {
            finish(0);
        }
    }

    // Writes everything the stream holds for its peer, waiting for the pipe
    // when it is full.
    void drain()
    {
        auto *out = qobject_cast<QPipeWriter *>(m_stream.writeDevice());
        if (!out)
            return;
        QElapsedTimer timer;
        timer.start();
        while (out->bytesToWrite() > 0 && timer.elapsed() < 10000) {
            const qint64 before = out->bytesToWrite();
            if (!out->flush())
                return;
            if (out->bytesToWrite() == before) {
                pollfd p{out->fd(), POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
    }

    void writeRaw(const QByteArray &bytes)
    {
        if (QIODevice *out = m_stream.writeDevice())
            out->write(bytes);
        drain();
    }

    void finish(int code)
    {
        drain();
        fflush(stdout);
        ::exit(code);
    }

    void runSteps()
    {
        if (m_wait == Wait::Message || m_wait == Wait::Echo) {
            if (m_inbox.isEmpty())
                return;
            const QString message = m_inbox.takeFirst();
            if (m_wait == Wait::Echo) {
                m_stream.sendMessage(message);
                drain();
            } else if (!matches(m_steps.at(m_next - 1), message)) {
                complain(QStringLiteral("expected \"%1\", got \"%2\"").arg(m_steps.at(m_next - 1).mid(7), message));
                finish(2);
            }
        }
        m_wait = Wait::Nothing;

        while (m_next < m_steps.size()) {
            const QString step = m_steps.at(m_next++);
            const QString word = step.section(QLatin1Char(' '), 0, 0);
            const QString rest = step.section(QLatin1Char(' '), 1);
            if (word == QLatin1String("print")) {
                writeRaw(unescape(rest));
            } else if (word == QLatin1String("junk")) {
                QByteArray junk;
                for (int i = 0, n = rest.toInt(); i < n; ++i)
                    junk += char('0' + i % 10);
                writeRaw(junk);
            } else if (word == QLatin1String("send")) {
                m_stream.sendMessage(rest);
                drain();
            } else if (word == QLatin1String("limited")) {
                m_stream.sendQuotaLimitedMessage(rest, true);
                drain();
            } else if (word == QLatin1String("flood") || word == QLatin1String("endless")) {
                drain();
                flood(word == QLatin1String("flood") ? rest.toLongLong() : -1);
            } else if (word == QLatin1String("close-output")) {
                drain();
                // The pipe's last writer goes; later writes land in /dev/null.
                const int null = ::open("/dev/null", O_WRONLY);
                ::dup2(null, STDOUT_FILENO);
                ::close(null);
            } else if (word == QLatin1String("split")) {
                m_pending = XmlFraming::frame(rest);
                m_wait = Wait::Timer;
                writeNextByte();
                return;
            } else if (word == QLatin1String("expect") || word == QLatin1String("echo")) {
                m_wait = word == QLatin1String("echo") ? Wait::Echo : Wait::Message;
                if (m_ended && m_inbox.isEmpty()) {
                    complain(QStringLiteral("input ended while waiting for a message"));
                    finish(3);
                }
                if (!m_inbox.isEmpty())
                    QTimer::singleShot(0, this, &Peer::runSteps);
                return;
            } else if (word == QLatin1String("pause")) {
                m_wait = Wait::Timer;
                QTimer::singleShot(rest.toInt(), this, &Peer::runSteps);
                return;
            } else if (word == QLatin1String("quantum")) {
                m_quantum = rest.toInt();
                m_stream.setQuantum(m_quantum);
            } else if (word == QLatin1String("wait-close")) {
                if (m_ended) {
                    complain(QStringLiteral("closed: ") + m_stream.closeReason());
                    continue;
                }
                m_wait = Wait::Close;
                return;
            } else if (word == QLatin1String("exit")) {
                finish(rest.toInt());
            } else if (word == QLatin1String("crash")) {
                drain();
                std::abort();
            } else {
                complain(QStringLiteral("unknown step \"%1\"").arg(step));
                finish(4);
            }
        }
        if (m_ended)
            finish(0);
    }

    void writeNextByte()
    {
        if (m_pending.isEmpty()) {
            QTimer::singleShot(0, this, &Peer::runSteps);
            return;
        }
        writeRaw(m_pending.left(1));
        m_pending.remove(0, 1);
        QTimer::singleShot(1, this, &Peer::writeNextByte);
    }

    // "expect ELEMENT NAME=VALUE ...": element and attributes must match.
    static bool matches(const QString &step, const QString &message)
    {
        const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QXmlStreamReader xml(message);
        while (!xml.atEnd() && xml.readNext() != QXmlStreamReader::StartElement) {
        }
        if (xml.tokenType() != QXmlStreamReader::StartElement || words.size() < 2
            || xml.name() != words.at(1))
            return false;
        for (int i = 2; i < words.size(); ++i) {
            const QString name = words.at(i).section(QLatin1Char('='), 0, 0);
            const QString value = words.at(i).section(QLatin1Char('='), 1);
            if (!xml.attributes().hasAttribute(name) || xml.attributes().value(name) != value)
                return false;
        }
        return true;
    }

    QStringList m_steps;
    int m_next = 0;
    StdioXmlStream m_stream;
    QStringList m_inbox;
    Wait m_wait = Wait::Nothing;
    bool m_ended = false;
    int m_quantum = 1048576;
    QByteArray m_pending;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList steps;
    QString error;
    if (!PeerScript::loadSteps(app.arguments().mid(1), &steps, &error)) {
        complain(error);
        return 4;
    }

    Peer peer(steps);
    if (!peer.start()) {
        complain(QStringLiteral("cannot open the standard streams"));
        return 4;
    }
    return app.exec();
}
