/*
 * Turns a plug-in breakpoint's hit into a stop report box. breakpointHit either passes on the
 * fixed message at once or sends an expression to the first process hit, whose reply arrives later
 * in getMessageResponse. Both routes end in showMessage, where the definition's action picks the
 * given text or the summary line of the program output.
 */
#include "debugger/gui/control/interactivebreakpointmonitor.h"

#include "debugger/gui/control/getmessageaction.h"
#include "debugger/gui/control/signalmessagebox.h"
#include "debugger/gui/kyroutputview.h"
#include "debugger/model/vmaster.h"
#include "debugger/model/vprocess.h"
#include "gui/logbookevent.h"
#include "gui/maingui.h"
#include "gui/mainwindow.h"
#include "gui/morvanetoolwithlogic.h"
#include "protocol/replies/variablesresponse.h"

#include <QStringList>

namespace {

// Ranks of the debugger's own control processes, which have no process
// object: [FirstControlRank, 0).
constexpr int FirstControlRank = -5;

} // namespace

InteractiveBreakpointMonitor::InteractiveBreakpointMonitor(const PluginBreakpoint &definition, QObject *parent)
    : QObject(parent), m_definition(definition)
{
}

void InteractiveBreakpointMonitor::breakpointHit(ProcessSet ranks)
{
    if (ranks.intersectsRange(FirstControlRank, 0))
        VProcess::playProcesses(VProcess::allProcesses(), true);
    // The test is for null, not empty: an empty but non-null expression still takes the route
    // below.
    if (m_definition.messageVariable.isNull()) {
        showMessage(ranks, m_definition.message);
        return;
    }
    // One process answers for the whole hit. Without a process object or a master the hit ends
    // with no box.
    VProcess *process = ranks.isEmpty() ? nullptr : VProcess::fromRank(ranks.first());
    VMaster *master = process ? process->master() : nullptr;
    if (!master)
        return;
    auto *action = new GetMessageAction(ranks, this);
    connect(action, &Action::newResponse, this, &InteractiveBreakpointMonitor::getMessageResponse);
    master->getExpressionWithLimits(m_definition.messageVariable, 0, action);
}

QString InteractiveBreakpointMonitor::messageFromValue(const QString &value)
{
    QString message = value;
    // In 0x40 "hi" the quotes sit at 5 and 8, so mid(6, 2) gives hi. A lone closing quote makes
    // first equal last and yields a null string.
    for (const QChar quote : {QLatin1Char('"'), QLatin1Char('\'')}) {
        if (!message.endsWith(quote))
            continue;
        const int first = message.indexOf(quote);
        const int last = message.lastIndexOf(quote);
        message = first < last ? message.mid(first + 1, last - first - 1) : QString();
        break;
    }
    return message.replace(QLatin1String("\\n"), QLatin1String("\n"));
}

void InteractiveBreakpointMonitor::getMessageResponse(Command *, Response *response)
{
    // The action that sent the signal carries the ranks, which ties a reply to its own hit when
    // several are pending.
    auto *action = qobject_cast<GetMessageAction *>(sender());
    auto *variables = dynamic_cast<VariablesResponse *>(response);
    const QString value = variables ? variables->firstValueText() : QString();
    showMessage(action ? action->ranks() : ProcessSet(), messageFromValue(value));
}

void InteractiveBreakpointMonitor::showMessage(ProcessRankSet ranks, const QString &message)
{
    QString text;
    switch (m_definition.action) {
    case PluginBreakpoint::MessageBox:
        text = message;
        break;
    case PluginBreakpoint::PrintError:
        // The message argument is ignored for this action, and a null summary means no box at all.
        text = getErrorMessage();
        if (text.isNull())
            return;
        break;
    default:
        return;
    }
    SignalMessageBox::showStopMessage(MainWindow::instance(), ranks, -1, text, LogStop::PluginBreakpoint, false);
}

QString InteractiveBreakpointMonitor::summaryLine(const QString &output)
{
    const int start = output.indexOf(QLatin1String("SUMMARY"));
    if (start < 0)
        return QString();
    const int end = output.indexOf(QLatin1Char('\n'), start);
    return end < 0 ? output.mid(start) : output.mid(start, end - start);
}

QString InteractiveBreakpointMonitor::getErrorMessage()
{
    MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current();
    MainGUI *gui = tool ? tool->mainGUI() : nullptr;
    auto *view = gui ? qobject_cast<KyrOutputView *>(gui->programOutputView()) : nullptr;
    return view ? summaryLine(view->text()) : QString();
}
