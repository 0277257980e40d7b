#include "gui/offlinelog.h"

#include "config/morvanetool.h"
#include "gui/logbookevent.h"
#include "gui/offlinesupport.h"

#include <cstdio>

OfflineLog::OfflineLog(QObject *parent) : QObject(parent) {}

OfflineLog::~OfflineLog() = default;

void OfflineLog::finish() {}

void OfflineLog::log(const LogbookEvent *event)
{
    if (!event)
        return;
    if (m_startTime.isNull())
        m_startTime = event->time();
    if (const LogMessage *message = dynamic_cast<const LogMessage *>(event)) {
        // Whatever was merged before a message is written before it.
        flushPending();
        logMessage(*message);
    }
}

void OfflineLog::logMessage(const LogMessage &) {}

void OfflineLog::flushPending() {}

CmdlineOfflineLog::CmdlineOfflineLog(QObject *parent) : OfflineLog(parent), m_stream(stderr, QIODevice::WriteOnly) {}

void CmdlineOfflineLog::finish()
{
    m_stream.flush();
}

void CmdlineOfflineLog::logMessage(const LogMessage &message)
{
    if (!message.isMessageBox())
        return;
    MorvaneTool *tool = MorvaneTool::current();
    const QString prefix = tool ? tool->shortProductName() : QStringLiteral("Kyr");
    QString line = QStringLiteral("%1: %2").arg(prefix, message.text());
    if (line.endsWith(QLatin1Char('\n')))
        line.chop(1);
    const QString details = message.details();
    if (!details.isEmpty() && !message.text().contains(details.trimmed()))
        line += QStringLiteral("\n\n") + details;
    line.replace(QLatin1Char('\n'), QStringLiteral("\n%1: ").arg(prefix));
    line += QLatin1Char('\n');
    m_stream << line;
    m_stream.flush();
    if (OfflineSupport::isTestMode())
        m_testText += line;
}

OfflineOutputLog::OfflineOutputLog(QObject *parent) : OfflineLog(parent) {}

#include "moc_offlinelog.cpp"
