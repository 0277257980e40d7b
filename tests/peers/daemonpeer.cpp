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
// bool), "null:" (an invalid value), "del:" (the key is removed, e.g. from
// the hand shake); anything else is a text.
//
//   hello [KEY=VALUE ...]   send a "hand shake" (version keys filled in)
//   expect NAME [KEY=VALUE ...]
//                           wait for the next message; its command name and
//                           the listed entries (compared as text) must match
//                           (else exit code 2). It becomes the current request.
//                           "KEY/SUB=VALUE" looks inside the map under KEY;
//                           "KEY#=N" asks for N entries in the map or list.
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
//   frame TEXT              send TEXT as it is as one message frame (for
//                           damaged or hostile messages)
//   command NAME [KEY=VALUE ...]
//                           send a command that waits for an answer
//                           ("MessagePipe command id" from a counter)
//   askpass ID PROMPT [KEY=VALUE ...]
//                           send an "askpass request" (to receiver id 1)
//   ping [KEY=VALUE ...]    send a "ping" (to receiver id 1)
//   serve [ignore=NAME,...] [exit-on=NAME] [until=NAME] [stop-on=NAME]
//         [exit-after=MS]
//                           serve the front end's portal requests as the far
//                           daemon would, with a real local portal on this
//                           side: "create object", "invoke" (typed results
//                           and async calls), "destroy object", "get file
//                           info", "get directory info", "echo", "expand
//                           variables", "get environment variable", "get
//                           path checker", "helper exec", "unix name",
//                           "probe application properties", "rebuild
//                           index", "test remote launch", the
//                           "LocalProxyProcess" calls of remote processes
//                           (their signals come back as "RemoteProxyProcess"
//                           class emits) and any other request with an empty
//                           answer ("init", "pong", "askpass response" ...).
//                           Signals of served objects go back as "object
//                           emit": attached to the answer ("MessagePipe
//                           emits") when emitted during a call, else sent on
//                           their own. A far exception is answered with
//                           "exception" true. Requests named in ignore= get
//                           no answer (a daemon that stops answering). The
//                           step ends after answering "quit" or the request
//                           named by until=, or on receiving the one named by
//                           stop-on= (unanswered; it becomes the current
//                           request), or the peer exits with code 5 on
//                           receiving the one named by exit-on= (a daemon
//                           dying mid-call); at the end of the input the
//                           peer exits with code 0, and MS milliseconds
//                           after the step began when exit-after= is given
//                           (a daemon that stops answering a call, serving
//                           the rest, for a while).
//   pause MS                wait MS milliseconds
//   wait-close              wait until the other side closes the stream
//   exit N                  exit with code N
//
// After the last step the peer runs until its input ends, then exits with
// code 0. A stream that ends while a step waits makes it exit with code 3.

#include "peerscript.h"
#include "portal/clientmessage.h"
#include "portal/kyrprocess.h"
#include "portal/localportal.h"
#include "portal/portalmessages.h"
#include "portal/portalservices.h"
#include "portal/remotefileinfo.h"
#include "portal/remotepathchecker.h"
#include "protocol/exceptionbase.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteservices.h"

#include "libs/util/qpipe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QDataStream>
#include <QFile>
#include <QMap>
#include <QMetaType>
#include <QProcess>
#include <QSet>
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
        if (eq <= 0)
            continue;
        if (word.mid(eq + 1) == QLatin1String("del:"))
            message.remove(word.left(eq));
        else
            message.insert(word.left(eq), parseValue(word.mid(eq + 1)));
    }
}

const QString ReceiverIdKey = QStringLiteral("MessagePipe receiver id");
const QString CommandIdKey = QStringLiteral("MessagePipe command id");
const QString ResponseIdKey = QStringLiteral("MessagePipe response id");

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

    // ------------------------------------------------------------ serving

    LocalPortal *servingPortal()
    {
        if (!m_portal) {
            m_portal = new LocalPortal(this);
            connect(m_portal, &LocalPortal::objectEmitReady, this, [this](const QByteArray &bytes) {
                QDataStream in(bytes);
                qint32 id = -1;
                QString signal;
                QVariantList arguments;
                in >> id >> signal >> arguments;
                ClientMessage note = PortalMessages::objectEmitMessage(id, signal, arguments);
                note.insert(ReceiverIdKey, m_servingReceiver);
                if (m_serving)
                    m_pendingEmits << note;
                else
                    send(note);
            });
        }
        return m_portal;
    }

    // The answer to one request, without the pipe's ids.
    ClientMessage serveOne(const ClientMessage &request)
    {
        LocalPortal *portal = servingPortal();
        const QString name = request.commandName();
        const QVariant param = request.param();
        ClientMessage reply;
        if (request.hasClassName()) {
            if (request.className() == PortalMessages::localProxyProcess())
                return serveProcess(request);
            return reply;
        }
        if (name == PortalMessages::createObject()) {
            reply.insert(QStringLiteral("return"), portal->createObject(param.toString(), nullptr));
        } else if (name == PortalMessages::destroyObject()) {
            portal->destroyObject(param.toInt());
        } else if (name == PortalMessages::invoke()) {
            reply = serveInvoke(request);
        } else if (name == PortalMessages::echo()) {
            reply.insert(QStringLiteral("param"), portal->echo(param.toString()));
        } else if (name == PortalMessages::getFileInfo()) {
            reply = ClientMessage(portal->getFileInfo(param.toString()).toMap());
        } else if (name == PortalMessages::getDirectoryInfo()) {
            reply = ClientMessage(portal->getDirectoryInfo(param.toString()).toMap());
        } else if (name == PortalMessages::expandVariables()) {
            reply.insert(QStringLiteral("return"), portal->expandVariables(param.toString()));
        } else if (name == PortalMessages::getEnvironmentVariable()) {
            reply.insert(QStringLiteral("return"), portal->getEnvironmentVariable(param.toString()));
        } else if (name == PortalMessages::getPathChecker()) {
            const RemotePathChecker checker = portal->getPathChecker(param.toString());
            reply.insert(QStringLiteral("path"), checker.path());
            reply.insert(QStringLiteral("search path"), checker.searchPath());
            reply.insert(QStringLiteral("success"), checker.success());
        } else if (name == PortalMessages::helperExec()) {
            reply.insert(QStringLiteral("return"),
                         portal->helper_exec(request.value(QStringLiteral("cmdline")).toString(),
                                             request.value(QStringLiteral("showErr")).toBool(),
                                             request.value(QStringLiteral("ignoreErrors")).toBool(),
                                             request.value(QStringLiteral("inputFile")).toString()));
        } else if (name == PortalMessages::unixName()) {
            reply.insert(QStringLiteral("return"), portal->unixName());
        } else if (name == PortalMessages::probeApplicationProperties()) {
            reply = ClientMessage(portal
                                      ->probeApplicationProperties(
                                          request.value(QStringLiteral("app")).toString(),
                                          ApplicationProperties::Types(request.value(QStringLiteral("types")).toInt()))
                                      .toMap());
        } else if (name == PortalMessages::rebuildIndex()) {
            reply.insert(QStringLiteral("return"),
                         portal->rebuildIndex(request.value(QStringLiteral("target")).toString(),
                                              request.value(QStringLiteral("filename")).toString(),
                                              request.value(QStringLiteral("tagFiles")).toStringList(),
                                              request.value(QStringLiteral("localPaths")).toStringList()));
        } else if (name == PortalMessages::testRemoteLaunch()) {
            reply.insert(QStringLiteral("return"), portal->testRemoteLaunch());
        }
        return reply;
    }

    ClientMessage serveInvoke(const ClientMessage &request)
    {
        ClientMessage reply;
        QStringList typeNames;
        QVariantList values;
        QString error;
        if (!ClientMessage::decodeArguments(request.value(QStringLiteral("args")).toByteArray(), &typeNames, &values,
                                            &error)) {
            complain(QStringLiteral("invoke arguments: ") + error);
            reply.insert(QStringLiteral("return"), false);
            return reply;
        }
        QByteArray names[10];
        QGenericArgument args[10];
        for (int i = 0; i < 10 && i < typeNames.size(); ++i) {
            if (typeNames.at(i).isNull())
                break;
            names[i] = typeNames.at(i).toLatin1();
            args[i] = QGenericArgument(names[i].constData(), values[i].constData());
        }
        const int id = request.value(QStringLiteral("id")).toInt();
        const QString slot = request.value(QStringLiteral("slot")).toString();
        const QByteArray retType = request.value(QStringLiteral("ret")).toString().toLatin1();
        const int retId = retType.isEmpty() ? QMetaType::UnknownType : QMetaType::type(retType.constData());
        if (retId != QMetaType::UnknownType && retId != QMetaType::Void) {
            void *storage = QMetaType::create(retId);
            const bool ok = m_portal->invoke(id, slot, QGenericReturnArgument(retType.constData(), storage), args[0],
                                             args[1], args[2], args[3], args[4], args[5], args[6], args[7],
                                             args[8], args[9]);
            reply.insert(QStringLiteral("r"), ClientMessage::encodeReturn(retType.constData(), storage));
            reply.insert(QStringLiteral("return"), ok);
            QMetaType::destroy(retId, storage);
        } else {
            const bool ok = m_portal->invoke(id, slot, false, args[0], args[1], args[2], args[3], args[4], args[5],
                                             args[6], args[7], args[8], args[9]);
            reply.insert(QStringLiteral("return"), ok);
        }
        return reply;
    }

    // The far object of a remote process: a local process of this side.
    ClientMessage serveProcess(const ClientMessage &request)
    {
        ClientMessage reply;
        const QString name = request.commandName();
        if (request.value(QStringLiteral("static")).toBool()) {
            const QString program = request.value(QStringLiteral("program")).toString();
            const QStringList arguments = request.value(QStringLiteral("arguments")).toStringList();
            if (name.startsWith(QLatin1String("execute("))) {
                reply.insert(QStringLiteral("return"), QProcess::execute(program, arguments));
            } else if (name.startsWith(QLatin1String("startDetached("))) {
                qint64 pid = 0;
                const bool ok = QProcess::startDetached(
                    program, arguments, request.value(QStringLiteral("workingDirectory")).toString(), &pid);
                reply.insert(QStringLiteral("return"), ok);
                reply.insert(QStringLiteral("pid"), pid);
            }
            return reply;
        }
        const int mId = request.value(QStringLiteral("mId")).toInt();
        if (name == QLatin1String("create(int,const QString&,bool)")) {
            KyrProcess *process = servingPortal()->createProcess(request.value(QStringLiteral("mHost")).toString());
            m_processes.insert(mId, process);
            auto classEmit = [this, mId](const QString &signature, const QVariantMap &keys) {
                ClientMessage note(signature);
                note.insert(QStringLiteral("class name"), PortalMessages::remoteProxyProcess());
                note.insert(QStringLiteral("mId"), mId);
                note.insert(ReceiverIdKey, m_servingReceiver);
                for (auto it = keys.begin(); it != keys.end(); ++it)
                    note.insert(it.key(), it.value());
                send(note);
            };
            connect(process, &KyrProcess::started, this, [classEmit] { classEmit(QStringLiteral("started()"), {}); });
            connect(process, &KyrProcess::finished, this, [classEmit](int code, QProcess::ExitStatus status) {
                classEmit(QStringLiteral("finished(int,QProcess::ExitStatus)"),
                          {{QStringLiteral("exitCode"), code}, {QStringLiteral("exitStatus"), int(status)}});
            });
            connect(process, &KyrProcess::error, this, [classEmit](QProcess::ProcessError err) {
                classEmit(QStringLiteral("error(QProcess::ProcessError)"), {{QStringLiteral("err"), int(err)}});
            });
            connect(process, &KyrProcess::readyReadStandardOutput, this,
                    [classEmit] { classEmit(QStringLiteral("readyReadStandardOutput()"), {}); });
            connect(process, &KyrProcess::readyReadStandardError, this,
                    [classEmit] { classEmit(QStringLiteral("readyReadStandardError()"), {}); });
            return reply;
        }
        KyrProcess *process = m_processes.value(mId, nullptr);
        if (!process)
            return reply;
        const QString program = request.value(QStringLiteral("program")).toString();
        const QIODevice::OpenMode mode(request.value(QStringLiteral("mode")).toInt());
        if (name == QLatin1String("destroy()")) {
            m_processes.remove(mId);
            process->disconnect(this);
            process->deleteLater();
        } else if (name == QLatin1String("start(const QString&,QIODevice::OpenMode)")) {
            process->start(program, mode);
        } else if (name == QLatin1String("start(const QString&,const QStringList&,QIODevice::OpenMode)")) {
            process->start(program, request.value(QStringLiteral("arguments")).toStringList(), mode);
        } else if (name == QLatin1String("state()")) {
            reply.insert(QStringLiteral("return"), int(process->state()));
        } else if (name == QLatin1String("exitCode()const")) {
            reply.insert(QStringLiteral("return"), process->exitCode());
        } else if (name == QLatin1String("exitStatus()const")) {
            reply.insert(QStringLiteral("return"), int(process->exitStatus()));
        } else if (name == QLatin1String("readAllStandardOutput()")) {
            reply.insert(QStringLiteral("return"), process->readAllStandardOutput());
        } else if (name == QLatin1String("readAllStandardError()")) {
            reply.insert(QStringLiteral("return"), process->readAllStandardError());
        } else if (name == QLatin1String("writeData(const char*,qint64)")) {
            reply.insert(QStringLiteral("return"), process->write(request.value(QStringLiteral("data")).toByteArray()));
        } else if (name == QLatin1String("closeWriteChannel()")) {
            process->closeWriteChannel();
        } else if (name == QLatin1String("arguments()const")) {
            reply.insert(QStringLiteral("return"), process->arguments());
        } else if (name == QLatin1String("pid()const")) {
            reply.insert(QStringLiteral("return"), process->pid());
        } else if (name == QLatin1String("setWorkingDirectory(const QString&)")) {
            process->setWorkingDirectory(request.value(QStringLiteral("dir")).toString());
        } else if (name == QLatin1String("workingDirectory()const")) {
            reply.insert(QStringLiteral("return"), process->workingDirectory());
        } else if (name == QLatin1String("kill()")) {
            process->kill();
        } else if (name == QLatin1String("terminate()")) {
            process->terminate();
        } else if (name == QLatin1String("stop()")) {
            process->stop();
        } else if (name == QLatin1String("close()")) {
            process->close();
        }
        return reply;
    }

    void serve(const QStringList &options)
    {
        QSet<QString> ignored;
        QString exitOn;
        QString until;
        QString stopOn;
        for (const QString &option : options) {
            if (option.startsWith(QLatin1String("ignore=")))
            {
                const QStringList names = option.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts);
                ignored = QSet<QString>(names.begin(), names.end());
            }
            else if (option.startsWith(QLatin1String("exit-on=")))
                exitOn = option.mid(8);
            else if (option.startsWith(QLatin1String("until=")))
                until = option.mid(6);
            else if (option.startsWith(QLatin1String("stop-on=")))
                stopOn = option.mid(8);
            else if (option.startsWith(QLatin1String("exit-after=")))
                QTimer::singleShot(option.mid(11).toInt(), this, [this] { finish(0); });
        }
        for (;;) {
            waitFor([this] { return !m_inbox.isEmpty(); });
            if (m_inbox.isEmpty()) // the front end has gone
                finish(0);
            const ClientMessage request = m_inbox.takeFirst();
            const QString name = request.commandName();
            if (!exitOn.isEmpty() && name == exitOn)
                finish(5);
            if (!stopOn.isEmpty() && name == stopOn) {
                m_current = request;
                return;
            }
            if (ignored.contains(name))
                continue;
            m_servingReceiver = request.contains(ReceiverIdKey) ? request.value(ReceiverIdKey).toInt() : 1;
            m_serving = true;
            ClientMessage reply;
            try {
                reply = serveOne(request);
            } catch (ExceptionBase *e) {
                reply = PortalMessages::exceptionMessage(e->codePath(), e->messages());
                delete e;
            }
            m_serving = false;
            if (request.contains(CommandIdKey)) {
                reply.insert(ResponseIdKey, request.value(CommandIdKey));
                reply.insert(ReceiverIdKey, m_servingReceiver);
                if (!m_pendingEmits.isEmpty()) {
                    QVariantMap emits;
                    for (int i = 0; i < m_pendingEmits.size(); ++i)
                        emits.insert(QString::number(i), m_pendingEmits.at(i).map());
                    reply.insert(QStringLiteral("MessagePipe emits"), emits);
                }
                send(reply);
            } else {
                for (const ClientMessage &note : qAsConst(m_pendingEmits))
                    send(note);
            }
            m_pendingEmits.clear();
            if (name == PortalMessages::quit() || (!until.isEmpty() && name == until))
                return;
        }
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
                QStringList plain;
                bool nestedOk = true;
                for (const QString &word : rest.mid(1)) {
                    const int eq = word.indexOf(QLatin1Char('='));
                    const QString key = word.left(eq);
                    const QString value = word.mid(eq + 1);
                    if (eq > 0 && key.endsWith(QLatin1Char('#'))) {
                        const QVariant v = m_current.value(key.chopped(1));
                        const int n = v.type() == QVariant::Map ? v.toMap().size() : v.toList().size();
                        nestedOk = nestedOk && v.isValid() && n == value.toInt();
                    } else if (eq > 0 && key.contains(QLatin1Char('/'))) {
                        const int slash = key.indexOf(QLatin1Char('/'));
                        const QVariantMap map = m_current.value(key.left(slash)).toMap();
                        const QString sub = key.mid(slash + 1);
                        nestedOk = nestedOk && map.contains(sub) && map.value(sub).toString() == value;
                    } else {
                        plain << word;
                    }
                }
                addEntries(pattern, plain);
                if (!nestedOk || !ClientMessagePredicate(pattern).test(m_current)) {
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
            } else if (verb == QLatin1String("frame")) {
                m_stream.sendMessage(rest.value(0), true);
                drain();
            } else if (verb == QLatin1String("command")) {
                ClientMessage command(rest.value(0));
                command.insert(QStringLiteral("MessagePipe command id"), m_nextCommandId++);
                addEntries(command, rest.mid(1));
                send(command);
            } else if (verb == QLatin1String("askpass")) {
                ClientMessage request(PortalMessages::askpassRequest());
                request.insert(QStringLiteral("id"), rest.value(0).toInt());
                request.insert(QStringLiteral("prompt"), rest.value(1));
                request.insert(ReceiverIdKey, 1);
                addEntries(request, rest.mid(2));
                send(request);
            } else if (verb == QLatin1String("ping")) {
                ClientMessage ping(PortalMessages::ping());
                ping.insert(ReceiverIdKey, 1);
                addEntries(ping, rest);
                send(ping);
            } else if (verb == QLatin1String("serve")) {
                serve(rest);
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
    LocalPortal *m_portal = nullptr;
    QMap<int, KyrProcess *> m_processes;
    QList<ClientMessage> m_pendingEmits;
    int m_servingReceiver = 1;
    bool m_serving = false;
    bool m_ended = false;
    bool m_done = false;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The far side's services, as the remote daemon serves them.
    registerPortalServices();
    registerRemoteServices();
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
