/*
 * Diverts Qt messages of any type into one static list from construction to destruction, then puts
 * the previous handler back. Captures must not overlap: a second one clears what the first has
 * gathered.
 */
#pragma once

// Collects the warnings and debug messages emitted while it lives.

#include <QStringList>
#include <QtGlobal>

class DataMessageCapture
{
public:
    DataMessageCapture()
    {
        messages().clear();
        m_previous = qInstallMessageHandler(&DataMessageCapture::handler);
    }
    ~DataMessageCapture() { qInstallMessageHandler(m_previous); }
    DataMessageCapture(const DataMessageCapture &) = delete;
    DataMessageCapture &operator=(const DataMessageCapture &) = delete;

    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &text) { messages() << text; }

    QtMessageHandler m_previous = nullptr;
};
