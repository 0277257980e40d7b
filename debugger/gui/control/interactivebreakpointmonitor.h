#pragma once

// What a plug-in breakpoint does when it is hit: shows a fixed message, the
// value of an expression evaluated in the stopped process, or the summary
// line the program printed, in the stop report box. Child of the
// breakpoint's monitor.

#include "common/processset.h"
#include "debugger/gui/sessiondialogs/plugindefinition.h"

#include <QObject>
#include <QString>

class Command;
class Response;

class InteractiveBreakpointMonitor : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(InteractiveBreakpointMonitor)

public:
    InteractiveBreakpointMonitor(const PluginBreakpoint &definition, QObject *parent);

    const PluginBreakpoint &definition() const { return m_definition; }

    // The message of an evaluated expression: a quoted value keeps what is
    // between its first and last quote, and "\n" sequences break lines.
    static QString messageFromValue(const QString &value);
    // The line from the first "SUMMARY" up to the next newline; null when
    // the text holds none.
    static QString summaryLine(const QString &output);

public slots:
    void breakpointHit(ProcessSet ranks);
    void showMessage(ProcessRankSet ranks, const QString &message);
    void getMessageResponse(Command *command, Response *response);
    QString getErrorMessage();

private:
    PluginBreakpoint m_definition;
};
