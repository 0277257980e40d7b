#pragma once

// The page of a tracepoint log export: an HTML log titled "Tracepoint Log"
// with nothing but the tracepoints table. Elapsed times count from the
// session's start. The page is only built here; the export writes its
// text to the file whole.

#include "gui/htmllog.h"

#include <QDateTime>

class TracepointResponse;

class ExportHtmlLog : public HtmlLog
{
    Q_OBJECT
    Q_DISABLE_COPY(ExportHtmlLog)

public:
    explicit ExportHtmlLog(const QDateTime &startTime);
    ~ExportHtmlLog() override;

    QDateTime sessionStart() const { return m_sessionStart; }

    // One numbered row of the tracepoints table: time, tracepoint label,
    // processes and the values with their sparklines.
    void addHitRow(const TracepointResponse &hit);

private:
    QDateTime m_sessionStart;
};
