#pragma once

// The profiler window's dock "Torsamp Tables": a choice of the profile's
// Torsamp tables, the chosen one as a flat list of positions or, with
// "Group By Function", as a tree by function, and notes that Torsamp data
// ignores the chosen time range and thread view. The table choice lives in
// the profile selection: the dock announces the user's choice to it and
// follows the choice it announces back. Positions chosen in either view go
// out as the dock's own; positions chosen elsewhere go to both views.

#include "gui/featuredockwidget.h"
#include "profiler/gui/stacks/orqpositionchangereason.h"

#include <QMap>
#include <QPointer>
#include <QString>

class PositionMetricTable;
class ProfilerDataSelection;
class ProjectFilesIndex;
class QCheckBox;
class QComboBox;
class TorsampTreeView;

class TorsampTablesWidget : public FeatureDockWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampTablesWidget)

public:
    TorsampTablesWidget(QWidget *mainWindow, ProjectFilesIndex *projectFiles);
    ~TorsampTablesWidget() override;

    // Fills the table list from the selection's profile, the first table
    // (by machine name) chosen.
    void reloadTables();

    TorsampTreeView *flatView() const { return m_flatView; }
    TorsampTreeView *treeView() const { return m_treeView; }
    QComboBox *tableComboBox() const { return m_tableCombo; }
    QCheckBox *groupByFunctionCheckBox() const { return m_groupByFunction; }
    QWidget *fullRangeNote() const { return m_fullRangeNote; }
    QWidget *mainThreadNote() const { return m_mainThreadNote; }

    // The rich text of a table's full description: kept when every tag in
    // it is one of b, i, em, tt, code, br, p, sub and sup (without
    // attributes), escaped whole otherwise.
    static QString descriptionHtml(const QString &fullDescription);
    // The tool tip of the window's status label while `table` is shown:
    // its name and brief description as text, its full description by the
    // rule above.
    static QString statusToolTip(const PositionMetricTable &table);

public slots:
    void updateVisibility();
    void setFullRangeNotSelectedMessageVisible(bool visible);
    void setMainThreadOnlyMessageVisible(bool visible);
    void setProfile(ProfilerDataSelection *selection, bool allSamplesSelected);
    void setTorsampTableSelection(const QString &tableName);
    void setSelectedPosition(const QString &function, const QString &file, int line, Orq::PositionChangeReason reason);
    void switchDockWidget();
    void torsampTableSelected(int index);
    // The profile is gone: no tables listed.
    void clear();

signals:
    void selectTableComboBoxChanged(const QString &tableName);
    void selectedPositionChanged(const QString &function, const QString &file, int line,
                                 Orq::PositionChangeReason reason);

private:
    QWidget *createNote(QWidget *parent, const QString &text, const QString &toolTip);

    QWidget *m_fullRangeNote = nullptr;
    QWidget *m_mainThreadNote = nullptr;
    TorsampTreeView *m_flatView = nullptr;
    TorsampTreeView *m_treeView = nullptr;
    QComboBox *m_tableCombo = nullptr;
    QCheckBox *m_groupByFunction = nullptr;
    QPointer<ProfilerDataSelection> m_selection;
    // Machine name to display name.
    QMap<QString, QString> m_tableNames;
    bool m_fullRangeNoteVisible = false;
    bool m_mainThreadNoteVisible = false;
};
