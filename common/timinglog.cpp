#include "common/timinglog.h"

#include "common/envswitches.h"

#include <QScopedValueRollback>
#include <QtGlobal>

#include <cstdio>

#include <unistd.h>

namespace {
thread_local bool t_printingRecord = false;
} // namespace

TimingLog::TimingLog()
    : m_startDateTime(QDateTime::currentDateTime())
{
    m_timer.start();
    m_enabled = envIsEnabled(envSwitchName("TIME_SELF"));
}

TimingLog::~TimingLog() = default;

TimingLog *TimingLog::instance()
{
    static TimingLog log;
    return &log;
}

void TimingLog::start(const QString &name)
{
    if (!m_enabled)
        return;
    if (!m_openEvents.contains(name))
        m_openEvents.insert(name, m_timer.elapsed());
    else
        qWarning("Double event insertion: %s", qPrintable(name));
}

QString TimingLog::record(const QString &name, qint64 startOffset, qint64 endOffset) const
{
    static const QString format = QStringLiteral("hh:mm:ss.zzz");
    const QString begin = m_startDateTime.addMSecs(startOffset).toString(format);
    const QString end = m_startDateTime.addMSecs(endOffset).toString(format);
    return QString::asprintf("[%d] [%s - %s]: Time for %s: %lldms", int(::getpid()), qPrintable(begin),
                             qPrintable(end), qPrintable(name), static_cast<long long>(endOffset - startOffset));
}

void TimingLog::finish(const QString &name, bool reportMissing)
{
    if (!m_enabled)
        return;
    const auto found = m_openEvents.constFind(name);
    if (found != m_openEvents.constEnd()) {
        const qint64 startOffset = found.value();
        const qint64 now = m_timer.elapsed();
        m_openEvents.remove(name);
        {
            const QScopedValueRollback<bool> printing(t_printingRecord, true);
            qDebug("%s\n", qPrintable(record(name, startOffset, now)));
        }
        std::fflush(stderr);
    } else if (reportMissing) {
        qWarning("Event not found: %s", qPrintable(name));
    }
}

bool TimingLog::isPrintingRecord()
{
    return t_printingRecord;
}

TimingLog::Scope::Scope(const QString &name)
    : m_name(name)
{
    TimingLog::instance()->start(m_name);
}

void TimingLog::Scope::end()
{
    TimingLog::instance()->finish(m_name, true);
}

namespace {
// Build the process-wide log while the program loads, so that it measures
// from then rather than from its first use.
[[maybe_unused]] TimingLog *const s_processTimingLog = TimingLog::instance();
} // namespace
