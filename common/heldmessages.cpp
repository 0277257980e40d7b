#include "common/heldmessages.h"

#include <QMutex>
#include <QMutexLocker>

#include <utility>

namespace {

struct Installed
{
    QMutex mutex;
    int holdings = 0;
    QtMessageHandler before = nullptr;
};

Installed &installed()
{
    static Installed state;
    return state;
}

thread_local HeldMessages *t_holding = nullptr;

const char *orNull(const QByteArray &text)
{
    return text.isNull() ? nullptr : text.constData();
}

QByteArray copied(const char *text)
{
    return text ? QByteArray(text) : QByteArray();
}

QtMessageHandler handlerBefore()
{
    Installed &state = installed();
    QMutexLocker lock(&state.mutex);
    return state.before;
}

} // namespace

HeldMessages::Holding::Holding()
{
    Installed &state = installed();
    QMutexLocker lock(&state.mutex);
    if (state.holdings++ == 0)
        state.before = qInstallMessageHandler(&HeldMessages::handle);
}

HeldMessages::Holding::~Holding()
{
    Installed &state = installed();
    QMutexLocker lock(&state.mutex);
    if (--state.holdings > 0)
        return;
    // A handler installed over ours meanwhile stays.
    const QtMessageHandler current = qInstallMessageHandler(state.before);
    if (current != &HeldMessages::handle)
        qInstallMessageHandler(current);
    // `before` is kept for a message already on its way to ours.
}

HeldMessages::Hold::Hold(HeldMessages *into) : m_previous(t_holding)
{
    t_holding = into;
}

HeldMessages::Hold::~Hold()
{
    t_holding = m_previous;
}

void HeldMessages::handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // A message that ends the program after the handler returns is told
    // now: a fatal one, and a warning where warnings are made fatal.
    static const bool fatalWarnings = qEnvironmentVariableIsSet("QT_FATAL_WARNINGS");
    const bool ends = type == QtFatalMsg || (fatalWarnings && (type == QtWarningMsg || type == QtCriticalMsg));
    if (t_holding && !ends) {
        t_holding->m_messages.append(Message{type, context.line, copied(context.file), copied(context.function),
                                             copied(context.category), text});
        return;
    }
    if (const QtMessageHandler before = handlerBefore())
        before(type, context, text);
}

void HeldMessages::tell()
{
    const QList<Message> messages = std::exchange(m_messages, QList<Message>());
    // Told as if given here and now, through whatever handles messages.
    HeldMessages *const holding = std::exchange(t_holding, nullptr);
    for (const Message &message : messages) {
        const QMessageLogContext context(orNull(message.file), message.line, orNull(message.function),
                                         orNull(message.category));
        qt_message_output(message.type, context, message.text);
    }
    t_holding = holding;
}

void HeldMessages::passOn()
{
    if (!t_holding || t_holding == this) {
        tell();
        return;
    }
    t_holding->m_messages.append(std::exchange(m_messages, QList<Message>()));
}
