// The logbook scene: the example debugging session's logbook on its own,
// then two example logbooks side by side in the comparison window. The
// example pages are read from the installation's examples/ folder, wherever
// the program was started from, and the comparison's file fields name them
// among the pretend job's examples; a page that cannot be opened is named
// in a warning and leaves its side empty.

#include "debugger/gui/kyrscreenshots.h"

#include "debugger/gui/kyrmaingui.h"
#include "debugger/gui/logbook/logbookcomparewindow.h"
#include "debugger/gui/logbook/logbookview.h"
#include "debugger/gui/logbook/logbookwidget.h"
#include "debugger/gui/screenshots/screenshotprograms.h"
#include "gui/screenshots.h"
#include "portal/portal.h"
#include "libs/util/pathstring.h"

#include <QFile>
#include <QMainWindow>

#include <memory>

namespace {

// The example page of the installation, or an empty text (with a warning
// naming the file) when it cannot be read.
QString logbookSceneExample(const QString &name)
{
    Portal *portal = Portal::instance();
    const QString root = Screenshots::installRoot(portal ? portal->installDirectory() : QString());
    const QString path = PathString(root).filePath(QStringLiteral("examples/") + name);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("Cannot open the example logbook %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return QString();
    }
    return path;
}

// The side's file field names the page among the pretend job's examples,
// not where the scene read it: the picture is the same wherever the program
// is installed. The view keeps the path it read.
void showLogbookSceneDebugPath(LogbookView *view, const QString &name)
{
    if (LogbookWidget *widget = view ? view->widget() : nullptr)
        widget->setFileName(PathString(KyrScreenshots::Program::debugExamplesDirectory()).filePath(name));
}

} // namespace

void KyrScreenshots::logbook()
{
    KyrMainGUI *gui = kyrMainGUI();
    {
        const auto view =
            std::make_unique<LogbookView>(0, nullptr, gui ? gui->projectFilesIndex() : nullptr);
        const QString example = logbookSceneExample(QStringLiteral("logbook-example.html"));
        if (!example.isEmpty())
            view->loadHtml(example);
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
    const QString leftPage = logbookSceneExample(QStringLiteral("logbook-compare-example-left.html"));
    const QString rightPage = logbookSceneExample(QStringLiteral("logbook-compare-example-right.html"));
    if (!leftPage.isEmpty() && compare->loadLeft(leftPage))
        showLogbookSceneDebugPath(compare->leftView(), QStringLiteral("logbook-compare-example-left.html"));
    if (!rightPage.isEmpty() && compare->loadRight(rightPage))
        showLogbookSceneDebugPath(compare->rightView(), QStringLiteral("logbook-compare-example-right.html"));
    LogbookWidget *left = compare->leftView()->widget();
    left->expandItemContaining(QStringLiteral("Memory error"));
    left->expandChildOf(QStringLiteral("Memory error"), QStringLiteral("Locals"));
    if (!compare->rightView()->removeItemContaining(QStringLiteral("Memory error")))
        qDebug("ERROR: KyrScreenshots::logbook could not remove 'Memory error' item");
    compare->show();
    compare->resize(1000, 400);
    grabWidget(compare.get(), QStringLiteral("kyr_logbook_compare.png"), false);
}
