#pragma once

// The dock that lists the Torsamp tables of the explored profile with the
// positions each table counted. Its plain form lists the tables' names.

#include "profiler/gui/stacks/orqpositionchangereason.h"

#include <QDockWidget>
#include <QPointer>

class ProfilerDataSelection;
class ProjectFilesIndex;
class QLabel;
class QListWidget;

class TorsampTablesWidget : public QDockWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampTablesWidget)

public:
    TorsampTablesWidget(QWidget *mainWindow, ProjectFilesIndex *projectFiles);
    ~TorsampTablesWidget() override;

    int tableCount() const;
    bool isMainThreadOnlyMessageVisible() const;

public slots:
    void setProfile(ProfilerDataSelection *selection, bool allSamplesSelected);
    void setSelectedPosition(const QString &function, const QString &file, int line, Orq::PositionChangeReason reason);
    void setMainThreadOnlyMessageVisible(bool visible);
    // The profile is gone.
    void clear();

signals:
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 Orq::PositionChangeReason reason);

private:
    ProjectFilesIndex *m_projectFiles = nullptr;
    QPointer<ProfilerDataSelection> m_selection;
    QLabel *m_mainThreadNote = nullptr;
    QListWidget *m_tables = nullptr;
};
