// daemon-peer: a scripted remote daemon that answers portal messages on its
// standard input and output, built on the program's own stream and message
// classes.
//
// Usage: daemon-peer [--script FILE] [STEP ...]
//
// Steps, one per argument or one per line of FILE (empty lines and lines
// starting with "#" are skipped), run in order. A step is split into words
// like a command line (double quotes group words). VALUE below is typed by
// a prefix: "int:5", "bool:true", "list:a,b" (text list), "ret:TYPE:TEXT"
// (a return blob of the registered type TYPE read from TEXT: QString, int,
// bool), "null:" (an invalid value); anything else is a text.
//
//   hello [KEY=VALUE ...]   send a "hand shake" (version keys filled in)
//   expect NAME [KEY=VALUE ...]
//                           wait for the next message; its command name and
//                           the listed entries (compared as text) must match
//                           (else exit code 2). It becomes the current request.
//   answer [KEY=VALUE ...]  answer the current request (its command id as
//                           "MessagePipe response id") with the entries
//   answer-to N [KEY=VALUE ...]
//                           answer the request with command id N
//   remember                keep the current request as "held" (see answer-held)
//   answer-held [KEY=VALUE ...]
//                           answer the held request
//   emits N                 the next answer carries N notifications in
//                           "MessagePipe emits" ("object emit" with "seq" = i)
//   notify NAME [KEY=VALUE ...]
//                           send a message without ids
//   command NAME [KEY=VALUE ...]
//                           send a command that waits for an answer
//                           ("MessagePipe command id" from a counter)
//   askpass ID PROMPT       send an "askpass request"
//   ping                    send a "ping"
//   pause MS                wait MS milliseconds
//   wait-close              wait until the other side closes the stream
//   exit N                  exit with code N
//
// After the last step the peer runs until its input ends, then exits with
// code 0. A stream that ends while a step waits makes it exit with code 3.

#include "peerscript.h"
#include "clientmessage.h"
#include "portalmessages.h"
#include "processxmlstream.h"

#include "qpipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <cstdlib>
#include <poll.h>

namespace {

void complain(const QString &text)
{
    fprintf(stderr, "daemon-peer: %s\n", qPrintable(text));
    fflush(stderr);
}

QVariant parseValue(const QString &text)
{
    if (text.startsWith(QLatin1String("int:")))
        return text.mid(4).toInt();
    if (text.startsWith(QLatin1String("bool:")))
        return text.mid(5) == QLatin1String("true");
    if (text.startsWith(QLatin1String("list:")))
        return text.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (text.startsWith(QLatin1String("null:")))
        return QVariant();
    if (text.startsWith(QLatin1String("ret:"))) {
        const QString rest = text.mid(4);
        const int colon = rest.indexOf(QLatin1Char(':'));
        const QString type = rest.left(colon);
        const QString value = rest.mid(colon + 1);
        if (type == QLatin1String("int"))
            return ClientMessage::encodeReturn(QVariant(value.toInt()));
        if (type == QLatin1String("bool"))
            return ClientMessage::encodeReturn(QVariant(value == QLatin1String("true")));
        return ClientMessage::encodeReturn(QVariant(value));
    }
    return text;
}

void addEntries(ClientMessage &message, const QStringList &words)
{
    for (const QString &word : words) {
        const int eq = word.indexOf(QLatin1Char('='));
        if (eq > 0)
            message.insert(word.left(eq), parseValue(word.mid(eq + 1)));
    }
}

class Peer : public QObject
{
public:
    explicit Peer(const QStringList &steps) : m_steps(steps), m_stream(QStringLiteral("daemon-peer"))
    {
        connect(&m_stream, &XmlStream::receiveMessage, this, [this](const QString &text) {
            QString error;
            const ClientMessage message = ClientMessage::decode(text, &error);
            if (!error.isEmpty())
                complain(error);
            m_inbox << message;
            if (m_wake) m_wake();
        });
        auto ended = [this] {
            m_ended = true;
            if (m_wake) m_wake();
            if (m_done)
                finish(0);
        };
        connect(&m_stream, &XmlStream::disconnected, this, ended);
        connect(&m_stream, &XmlStream::disconnectedEarly, this, ended);
    }

    bool start()
    {
        if (!m_stream.open())
            return false;
        QTimer::singleShot(0, this, [this] { run(); });
        return true;
    }

private:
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

    void finish(int code)
    {
        drain();
        fflush(stdout);
        ::exit(code);
    }

    void send(const ClientMessage &message)
    {
        m_stream.sendMessage(message.encode(), true);
        drain();
    }

    // Waits until the condition holds, the stream ends or the time passes.
    void waitFor(const std::function<bool()> &done, int msecs = -1)
    {
        QEventLoop loop;
        QTimer limit;
        if (msecs >= 0) {
            limit.setSingleShot(true);
            connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
            limit.start(msecs);
        }
        std::function<void()> previous = m_wake;
        m_wake = [&] {
            if (done() || m_ended)
                loop.quit();
        };
        if (!done() && !m_ended)
            loop.exec();
        m_wake = previous;
    }

    void answer(const ClientMessage &request, const QStringList &words, int responseId)
    {
        ClientMessage reply;
        reply.insert(QStringLiteral("MessagePipe response id"), responseId);
        if (request.contains(QStringLiteral("MessagePipe receiver id")))
            reply.insert(QStringLiteral("MessagePipe receiver id"), request.value(QStringLiteral("MessagePipe receiver id")));
        addEntries(reply, words);
        if (m_emits > 0) {
            QVariantMap emits;
            for (int i = 0; i < m_emits; ++i) {
                ClientMessage note = PortalMessages::objectEmitMessage(0, QStringLiteral("tick(int)"), {i});
                note.insert(QStringLiteral("seq"), i);
                emits.insert(QString::number(i), note.map());
            }
            reply.insert(QStringLiteral("MessagePipe emits"), emits);
            m_emits = 0;
        }
        send(reply);
    }

    void run()
    {
        for (const QString &step : m_steps) {
            const QStringList words = QProcess::splitCommand(step);
            if (words.isEmpty())
                continue;
            const QString verb = words.first();
            const QStringList rest = words.mid(1);
            if (verb == QLatin1String("hello")) {
                ClientMessage hello(PortalMessages::handShake());
                hello.insert(QStringLiteral("kyr-remoted version"), QStringLiteral("1.0"));
                hello.insert(QStringLiteral("kyr-remoted full version"), QStringLiteral("1.0.0"));
                hello.insert(QStringLiteral("kyr path"), QCoreApplication::applicationDirPath());
                hello.insert(QStringLiteral("reverse connect args"), QStringList());
                addEntries(hello, rest);
                send(hello);
            } else if (verb == QLatin1String("expect")) {
                waitFor([this] { return !m_inbox.isEmpty(); });
                if (m_inbox.isEmpty()) {
                    complain(QStringLiteral("input ended while waiting for %1").arg(step));
                    finish(3);
                }
                m_current = m_inbox.takeFirst();
                ClientMessage pattern(rest.value(0));
                addEntries(pattern, rest.mid(1));
                if (!ClientMessagePredicate(pattern).test(m_current)) {
                    complain(QStringLiteral("expected %1, got %2").arg(step, m_current.traceText()));
                    finish(2);
                }
            } else if (verb == QLatin1String("answer")) {
                answer(m_current, rest, m_current.value(QStringLiteral("MessagePipe command id")).toInt());
            } else if (verb == QLatin1String("answer-to")) {
                answer(m_current, rest.mid(1), rest.value(0).toInt());
            } else if (verb == QLatin1String("remember")) {
                m_held = m_current;
            } else if (verb == QLatin1String("answer-held")) {
                answer(m_held, rest, m_held.value(QStringLiteral("MessagePipe command id")).toInt());
            } else if (verb == QLatin1String("emits")) {
                m_emits = rest.value(0).toInt();
            } else if (verb == QLatin1String("notify")) {
                ClientMessage note(rest.value(0));
                addEntries(note, rest.mid(1));
                send(note);
            } else if (verb == QLatin1String("command")) {
                ClientMessage command(rest.value(0));
                command.insert(QStringLiteral("MessagePipe command id"), m_nextCommandId++);
                addEntries(command, rest.mid(1));
                send(command);
            } else if (verb == QLatin1String("askpass")) {
                ClientMessage request(PortalMessages::askpassRequest());
                request.insert(QStringLiteral("id"), rest.value(0).toInt());
                request.insert(QStringLiteral("prompt"), rest.value(1));
                send(request);
            } else if (verb == QLatin1String("ping")) {
                send(ClientMessage(PortalMessages::ping()));
            } else if (verb == QLatin1String("pause")) {
                waitFor([] { return false; }, rest.value(0).toInt());
            } else if (verb == QLatin1String("wait-close")) {
                waitFor([] { return false; });
                complain(QStringLiteral("closed: ") + m_stream.closeReason());
            } else if (verb == QLatin1String("exit")) {
                finish(rest.value(0).toInt());
            } else {
                complain(QStringLiteral("unknown step: %1").arg(step));
                finish(4);
            }
        }
        m_done = true;
        if (m_ended)
            finish(0);
    }

    QStringList m_steps;
    StdioXmlStream m_stream;
    std::function<void()> m_wake; // wakes a waiting step
    QList<ClientMessage> m_inbox;
    ClientMessage m_current;
    ClientMessage m_held;
    int m_emits = 0;
    int m_nextCommandId = 1000;
    bool m_ended = false;
    bool m_done = false;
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
