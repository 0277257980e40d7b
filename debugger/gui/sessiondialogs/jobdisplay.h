#pragma once

// The summary of one job found by an attach scan: its program, the number
// of processes, how they spread over the nodes and which nodes, with the
// job's one-line title for the attach dialog's list of jobs.

#include <QSet>
#include <QString>
#include <QWidget>

#include "debugger/gui/sessiondialogs/attachjob.h"

class JobDisplay : public QWidget
{
    Q_OBJECT

public:
    explicit JobDisplay(QWidget *parent = nullptr);
    JobDisplay(QWidget *parent, const AttachJob &job);

    // Copies the job and builds the labels; once per widget.
    void setJob(const AttachJob &job);

    QString title() const;
    QString applicationFileName() const;
    // The host names folded and cut to at most 80 characters (plain text).
    QString nodesText() const;
    // How many processes run per node (rich text).
    QString processesPerNodeText() const;

    // Names ending in a number become their prefix and ranges of numbers
    // when that is shorter; a number with leading zeros keeps its width and
    // folds only with numbers of that width.
    static QString compressHostNames(const QSet<QString> &hosts);
    // More than 80 characters: cut at the last comma at or before index 77
    // and "..." appended ("..." alone when there is no comma there).
    static QString elideHostList(const QString &text);

private:
    AttachJob mJob;
};
