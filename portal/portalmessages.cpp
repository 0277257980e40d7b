/*
 * Builds portal messages as a command plus named values, and turns a password request into text
 * for display. The functions keep no state and send nothing; the caller passes the result on.
 */
#include "portal/portalmessages.h"

namespace PortalMessages {

ClientMessage createObjectMessage(const QString &className)
{
    return ClientMessage(createObject(), className);
}

ClientMessage invokeMessage(int id, const QString &slot, const QString &retType, const QByteArray &args,
                            bool async)
{
    ClientMessage message(invoke());
    message.insert(QStringLiteral("id"), id);
    message.insert(QStringLiteral("slot"), slot);
    // A message carries either "ret" or "async", not both, so the async argument is ignored when a
    // result type is given.
    if (!retType.isEmpty())
        message.insert(QStringLiteral("ret"), retType);
    else
        message.insert(QStringLiteral("async"), async);
    message.insert(QStringLiteral("args"), args);
    return message;
}

ClientMessage objectEmitMessage(int id, const QString &signal, const QVariantList &arguments)
{
    ClientMessage message(objectEmit());
    message.insert(QStringLiteral("id"), id);
    message.insert(QStringLiteral("signal"), signal);
    message.insert(QStringLiteral("arguments"), arguments);
    return message;
}

ClientMessage askpassResponseMessage(int id, const QString &password, int exitCode)
{
    ClientMessage message(askpassResponse());
    message.insert(QStringLiteral("password"), password);
    // Folds every failure into one value: 0 stays 0, while 255 and -1 both become 1.
    message.insert(QStringLiteral("exit code"), exitCode == 0 ? 0 : 1);
    message.insert(QStringLiteral("id"), id);
    return message;
}

ClientMessage exceptionMessage(const QString &trace, const QStringList &msgs)
{
    ClientMessage message;
    message.insert(QStringLiteral("exception"), true);
    message.insert(QStringLiteral("trace"), trace);
    message.insert(QStringLiteral("msgs"), msgs);
    return message;
}

QString askpassPromptText(const ClientMessage &request, const QString &host)
{
    auto plain = [](const QString &text) {
        QString out;
        out.reserve(text.size());
        for (const QChar c : text) {
            // A line feed is itself a control character, so it has to be accepted before the
            // category test. Tabs, carriage returns and invisible format characters such as
            // direction marks are dropped: "a\tb\r\n" becomes "ab" once trimmed.
            if (c == QLatin1Char('\n') || (!c.isNull() && c.category() != QChar::Other_Control
                                           && c.category() != QChar::Other_Format))
                out += c;
        }
        return out.trimmed();
    };
    return plain(host) + QStringLiteral(":\n") + plain(request.value(QStringLiteral("prompt")).toString());
}

} // namespace PortalMessages
