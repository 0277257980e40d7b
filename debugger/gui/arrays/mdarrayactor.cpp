#include "debugger/gui/arrays/mdarrayactor.h"

#include "debugger/gui/arrays/mdarrayviewer.h"
#include "debugger/gui/arrays/statisticswidget.h"
#include "libs/util-gui/mdatable.h"

MDArrayActor::MDArrayActor(QWidget *parent, const QString &expression)
    : Actor(parent), m_viewer(std::make_unique<MDArrayViewer>(parent, "MDArrayViewer"))
{
    m_definition = ArrayExpression(expression);
    setObjectName(QStringLiteral("MDArrayActor"));
    m_table = m_viewer->table();
    m_statisticsPanel = m_viewer->statisticsPanel();
}

MDArrayActor::~MDArrayActor() = default;

void MDArrayActor::show() { m_viewer->show(); }
MDArrayViewer *MDArrayActor::viewer() const { return m_viewer.get(); }
QString MDArrayActor::expression() const { return m_definition.expression(); }
int MDArrayActor::showMessage(QMessageBox::Icon, const QString &, const QString &, QMessageBox::StandardButtons,
                              QMessageBox::StandardButton)
{
    return QMessageBox::Ok;
}
void MDArrayActor::fillTable(ArrayResponse *) {}
bool MDArrayActor::confirmFullRetrieval(bool) { return true; }
void MDArrayActor::exportToFile(const QString &, ExportKind) {}
void MDArrayActor::requestElementType(MDAExportAction *) {}
void MDArrayActor::requestSlice(bool, bool, bool, bool, bool, Action *) {}
void MDArrayActor::unregisterAction(ActorAction *action) { ActorBase::unregisterAction(action); }
void MDArrayActor::updateRegion(uindex_t, uindex_t, uindex_t, uindex_t, bool, bool) {}
void MDArrayActor::sessionTerminating() { deleteLater(); }
void MDArrayActor::exportData() {}
void MDArrayActor::result(StatisticsResponse *) {}
void MDArrayActor::visualiseDataReady(ArrayResponse *) {}
GoToElementResult::Type MDArrayActor::gotoElementLogic(const QString &) { return GoToElementResult::Success; }
void MDArrayActor::gotoElement(const QString &) {}
void MDArrayActor::emitCompareElementAcrossProcesses() {}
void MDArrayActor::evaluate() {}
void MDArrayActor::autoUpdateToggled(bool) {}
void MDArrayActor::visualiseData() {}
void MDArrayActor::statisticsSelected() {}
void MDArrayActor::updateContents() {}
void MDArrayActor::updateContentsDelayed() {}
void MDArrayActor::updateContentsQuiet() {}
void MDArrayActor::processChanged() {}
void MDArrayActor::currentProcessPlayed() {}
void MDArrayActor::nonCurrentProcessPlayed() {}
void MDArrayActor::vizWidgetClosed() {}
void MDArrayActor::tableContextMenuRequested(qlonglong, qlonglong, const QPoint &) {}
void MDArrayActor::tableDoubleClicked(qlonglong, qlonglong, int, const QPoint &) {}
