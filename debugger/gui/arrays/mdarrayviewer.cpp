#include "debugger/gui/arrays/mdarrayviewer.h"

#include "debugger/gui/arrays/statisticswidget.h"
#include "libs/util-gui/mdatable.h"

#include <QVBoxLayout>

MDArrayViewer::MDArrayViewer(QWidget *parent, const char *name) : QDialog(parent)
{
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(tr("Multi-Dimensional Array Viewer"));
    auto *layout = new QVBoxLayout(this);
    m_table = new MDATable(this, "dataTable");
    m_statistics = new StatisticsWidget(this);
    layout->addWidget(m_table);
    layout->addWidget(m_statistics);
}

MDArrayViewer::~MDArrayViewer()
{
    emit windowClosed();
}

QString MDArrayViewer::filterText() const { return QString(); }
bool MDArrayViewer::isFilterActive() const { return false; }
void MDArrayViewer::goToCell(qint64 row, qint64 column) { m_table->setCurrentCell(row, column); }
bool MDArrayViewer::isCellValid(qint64 row, qint64 column) const { return m_table->isSectionValid(row, column); }
void MDArrayViewer::setBusy(bool) {}
void MDArrayViewer::setDataComplete(bool) {}
void MDArrayViewer::setProgress(double) {}
void MDArrayViewer::showGotoElementDialog() {}
void MDArrayViewer::setDimensionsExample(const QString &, const QString &) {}
