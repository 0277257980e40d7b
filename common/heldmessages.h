#pragma once

// Messages given to Qt (qDebug, qWarning, ...) by work that runs ahead on
// another thread, held and told later where the work's result is taken, so
// that every message reaches the handler in the order it would have if the
// work had run there and then.
//
// A Holding object installs a handler of its own for its lifetime (nested
// or on several threads at once: the first one installs it, the last one
// puts the handler before it back). While a Hold lives on a thread, that
// thread's messages go into its HeldMessages; every other message, and
// every one that ends the program (fatal ones, and warnings where
// QT_FATAL_WARNINGS makes them fatal), goes on to the handler in force
// before at once. tell() gives the held messages to Qt again, in the order
// they came, as if they were given there and then.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

class HeldMessages
{
public:
    class Holding
    {
    public:
        Holding();
        ~Holding();
        Holding(const Holding &) = delete;
        Holding &operator=(const Holding &) = delete;
    };

    class Hold
    {
    public:
        explicit Hold(HeldMessages *into);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        HeldMessages *m_previous = nullptr;
    };

    bool isEmpty() const { return m_messages.isEmpty(); }
    // Tells the held messages (the calling thread's Hold, if any, does not
    // hold them again) and forgets them.
    void tell();
    // Hands the held messages on to the calling thread's Hold, after what
    // that holds already, or tells them when none lives there.
    void passOn();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text);

    // The context's texts are copied: a category need not outlive it.
    struct Message
    {
        QtMsgType type = QtDebugMsg;
        int line = 0;
        QByteArray file;
        QByteArray function;
        QByteArray category;
        QString text;
    };
    QList<Message> m_messages;
};
