#pragma once

// Collects the program's Qt messages while it lives, so that tests can check
// which warnings an operation gave.

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

class MessageCapture
{
public:
    MessageCapture() : m_previous(qInstallMessageHandler(&MessageCapture::handler))
    {
        current() = this;
    }
    ~MessageCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }

    QStringList messages(QtMsgType type) const
    {
        QMutexLocker lock(&m_mutex);
        QStringList result;
        for (const auto &entry : m_entries)
            if (entry.first == type)
                result.append(entry.second);
        return result;
    }
    QStringList warnings() const { return messages(QtWarningMsg); }
    int count(QtMsgType type, const QString &part) const
    {
        int n = 0;
        for (const QString &text : messages(type))
            if (text.contains(part))
                ++n;
        return n;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    static MessageCapture *&current()
    {
        static MessageCapture *instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (MessageCapture *self = current()) {
            QMutexLocker lock(&self->m_mutex);
            self->m_entries.append(qMakePair(type, text));
        }
        if (type == QtFatalMsg)
            abort();
        Q_UNUSED(context);
    }

    QtMessageHandler m_previous;
    mutable QMutex m_mutex;
    QList<QPair<QtMsgType, QString>> m_entries;
};
