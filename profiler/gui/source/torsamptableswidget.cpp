#include "profiler/gui/source/torsamptableswidget.h"

#include "profiler/data/profile/profilerdata.h"
#include "profiler/gui/profilerdataselection.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

TorsampTablesWidget::TorsampTablesWidget(QWidget *mainWindow, ProjectFilesIndex *projectFiles)
    : QDockWidget(mainWindow), m_projectFiles(projectFiles)
{
    setObjectName(QStringLiteral("TorsampTablesWidget"));
    setWindowTitle(tr("Torsamp Tables"));
    setFeatures(DockWidgetClosable | DockWidgetMovable | DockWidgetFloatable);
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    m_mainThreadNote = new QLabel(tr("Torsamp data always covers all threads."), body);
    m_mainThreadNote->setVisible(false);
    m_tables = new QListWidget(body);
    layout->addWidget(m_mainThreadNote);
    layout->addWidget(m_tables);
    setWidget(body);
    connect(m_tables, &QListWidget::currentTextChanged, this, [this](const QString &name) {
        if (m_selection)
            m_selection->setTorsampTableSelection(name);
    });
}

TorsampTablesWidget::~TorsampTablesWidget() = default;

int TorsampTablesWidget::tableCount() const
{
    return m_tables->count();
}

bool TorsampTablesWidget::isMainThreadOnlyMessageVisible() const
{
    return !m_mainThreadNote->isHidden();
}

void TorsampTablesWidget::setProfile(ProfilerDataSelection *selection, bool allSamplesSelected)
{
    Q_UNUSED(allSamplesSelected);
    const bool sameProfile = m_selection == selection && selection && m_tables->count() > 0;
    m_selection = selection;
    if (sameProfile)
        return;
    m_tables->clear();
    ProfilerData *profile = selection ? selection->profilerData() : nullptr;
    if (!profile)
        return;
    const QStringList names = profile->torsampTables().tableNames();
    m_tables->addItems(names);
}

void TorsampTablesWidget::setSelectedPosition(const QString &function, const QString &file, int line,
                                              Orq::PositionChangeReason reason)
{
    Q_UNUSED(function);
    Q_UNUSED(file);
    Q_UNUSED(line);
    Q_UNUSED(reason);
}

void TorsampTablesWidget::setMainThreadOnlyMessageVisible(bool visible)
{
    m_mainThreadNote->setVisible(visible);
}

void TorsampTablesWidget::clear()
{
    m_tables->clear();
    m_selection = nullptr;
}
