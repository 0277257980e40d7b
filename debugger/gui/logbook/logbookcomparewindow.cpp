#include "debugger/gui/logbook/logbookcomparewindow.h"

#include "gui/maingui.h"
#include "gui/morvanetoolwithlogic.h"

#include <QCloseEvent>

LogbookCompareWindow::LogbookCompareWindow(QWidget *parent, const char *objectName) : QDialog(parent)
{
    if (objectName)
        setObjectName(QString::fromLatin1(objectName));
}

void LogbookCompareWindow::closeEvent(QCloseEvent *event)
{
    QDialog::closeEvent(event);
    // The main GUI owns the window; it deletes it after this event.
    MorvaneToolWithLogic *tool = MorvaneToolWithLogic::current();
    MainGUI *gui = tool ? tool->mainGUI() : nullptr;
    if (gui && gui->metaObject()->indexOfSlot("closeLogbookCompareWindow()") >= 0)
        QMetaObject::invokeMethod(gui, "closeLogbookCompareWindow", Qt::QueuedConnection);
}
