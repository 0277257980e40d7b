/*
 * Hands the base log its fixed titles, then the session's start time.
 */
#include "debugger/gui/logbook/exporthtmllog.h"

ExportHtmlLog::ExportHtmlLog(const QDateTime &startTime)
    : HtmlLog(nullptr, tr("Tracepoint Log"), tr("Tracepoint Log"), false)
{
    setStartTime(startTime);
}

ExportHtmlLog::~ExportHtmlLog() = default;
