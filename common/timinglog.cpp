#include "timinglog.h"

#include "envswitches.h"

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

namespace {
// Build the process-wide log while the program loads, so that it measures
// from then rather than from its first use.
[[maybe_unused]] TimingLog *const s_processTimingLog = TimingLog::instance();
} // namespace
