#pragma once

// What the process-control tests share: stop reports in the backend's
// form and the clean-up of stop report boxes.

#include "debugger/gui/control/signalmessagebox.h"

#include <QApplication>
#include <QString>
#include <QWidget>

namespace ControlTesting {

// A stop of the processes (state 2) at the breakpoints listed (by default
// one the front end never set).
inline QString stopOf(const QString &nodes, const QString &ids = QStringLiteral("999"))
{
    return QStringLiteral("<response name=\"stop\" uid=\"-1\" nodes=\"%1\"><response name=\"status\">"
                          "<parameter name=\"state\" type=\"int\">2</parameter>"
                          "<parameter name=\"breakpoints\" type=\"QList&lt;int&gt;\">%2</parameter>"
                          "</response></response>")
        .arg(nodes, ids);
}

// Deletes every stop report box, queued or not.
inline void deleteAllBoxes()
{
    for (SignalMessageBox *box : SignalMessageBox::queuedBoxes())
        delete box;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (qobject_cast<SignalMessageBox *>(widget))
            delete widget;
}

} // namespace ControlTesting
