#pragma once

// What a VariableModel asks of the view that owns it: everything the view
// shows, one item's value and children, sparkline statistics of the
// top-level items and the type of one item. The debugger's actors
// (kyrvariableactor.h) turn each call into a request to the processes.

#include <QList>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class VariableActor
{
public:
    virtual ~VariableActor() = default;

    virtual void refresh() = 0;
    // `depth`: how many levels below the top of the answer the item's own
    // value lies (the fixed Fortran subscripts of the expression).
    virtual void fetchMore(const QModelIndex &index, const QString &expression, int depth) = 0;
    virtual void setVariable(const QString &expression, const QString &value) = 0;
    virtual void requestSparklines(const QStringList &expressions, const QStringList &baselineValues,
                                   const QList<int> &tags) = 0;
    virtual void requestType(const QModelIndex &index, const QString &expression) = 0;
};
