#pragma once

// The Tracepoint Output table.

#include "common/processset.h"

#include <QTreeView>

class TracepointLogView : public QTreeView
{
    Q_OBJECT

public:
    explicit TracepointLogView(QWidget *parent) : QTreeView(parent) { setRootIsDecorated(false); }

signals:
    void variableClicked(const QModelIndex &index, int variable);
    void exportToFile(const QString &path);
    void clearTracepoints();
    void jumpTo(const QString &file, int line);
    void addGroup(const QString &name, const ProcessRankSet &ranks);
};
