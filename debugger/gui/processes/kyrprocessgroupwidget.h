#pragma once

// The bar of process groups in the process-group dock: one row per group.

#include "common/processset.h"

#include <QMap>
#include <QWidget>

class QListWidget;

class KyrProcessGroupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KyrProcessGroupWidget(QWidget *parent = nullptr);

    QStringList groupNames() const;
    ProcessRankSet groupRanks(const QString &name) const { return m_ranks.value(name); }
    QString currentGroupName() const { return m_current; }

    // Adds a row with the next group colour.
    void addGroup(const QString &name, bool readOnly, bool autoAdded);
    void addGroupWithProcesses(const QString &name, const ProcessRankSet &ranks, bool autoAdded);
    // Adds the ranks to the named row; processAdded follows unless this
    // runs inside another addition.
    void addProcesses(const QString &name, const ProcessRankSet &ranks);
    void highlightGroup(const QString &name);

public slots:
    void addGroup(const QString &name, const ProcessRankSet &ranks);
    void addGroupAndSetCurrent(const QString &name, const ProcessRankSet &ranks);
    void addGroups(const QMap<QString, ProcessRankSet> &groups);

signals:
    void processAdded();
    void processRemoved();

private:
    QListWidget *m_list = nullptr;
    QMap<QString, ProcessRankSet> m_ranks;
    QString m_current;
    bool m_adding = false;
};
