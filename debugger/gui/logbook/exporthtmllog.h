#pragma once

// The page of a tracepoint log export: an HTML log titled "Tracepoint Log"
// with nothing but the tracepoints table. Elapsed times count from the
// session's start (a null start: every time is 0:00.000). The page is only
// built here; the export writes its text to the file whole.

#include "gui/htmllog.h"

#include <QDateTime>

class ExportHtmlLog : public HtmlLog
{
    Q_OBJECT
    Q_DISABLE_COPY(ExportHtmlLog)

public:
    explicit ExportHtmlLog(const QDateTime &startTime);
    ~ExportHtmlLog() override;
};
