// The logbook scene: the example debugging session's logbook on its own,
// then two example logbooks side by side in the comparison window. The
// example pages are read from the working directory's examples/ folder; a
// page that is missing leaves its side empty.

#include "debugger/gui/kyrscreenshots.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"

#include <QMainWindow>

#include <memory>

void KyrScreenshots::logbook()
{
    KyrMainGUI *gui = kyrMainGUI();
    {
        const auto view =
            std::make_unique<LogbookView>(0, nullptr, gui ? gui->projectFilesIndex() : nullptr);
        view->loadHtml(QStringLiteral("examples/logbook-example.html"));
        LogbookWidget *widget = view->widget();
        widget->expandItemContaining(QStringLiteral("Tracepoints"));
        widget->expandItemContaining(QStringLiteral("Output"));
        widget->expandItemContaining(QStringLiteral("Process paused"));
        widget->expandChildOf(QStringLiteral("Process paused"), QStringLiteral("Locals"));
        widget->resize(900, 700);
        widget->show();
        grabWidget(widget, QStringLiteral("kyr_logbook_example_debug_session.png"), false);
    }

    QWidget *window = gui ? gui->mainWindow() : targetWidget();
    const auto compare = std::make_unique<LogbookCompareWindow>(window, "logbook files comparison window");
    compare->setModal(false);
    compare->setGeometry(400, 400, 1000, 400);
    compare->setWindowTitle(QStringLiteral("Logbook Files Comparison"));
    compare->loadLeft(QStringLiteral("examples/logbook-compare-example-left.html"));
    compare->loadRight(QStringLiteral("examples/logbook-compare-example-right.html"));
    LogbookWidget *left = compare->leftView()->widget();
    left->expandItemContaining(QStringLiteral("Memory error"));
    left->expandChildOf(QStringLiteral("Memory error"), QStringLiteral("Locals"));
    if (!compare->rightView()->removeItemContaining(QStringLiteral("Memory error")))
        qDebug("ERROR: KyrScreenshots::logbook could not remove 'Memory error' item");
    compare->show();
    compare->resize(1000, 400);
    grabWidget(compare.get(), QStringLiteral("kyr_logbook_compare.png"), false);
}
