#pragma once

// A row of the attach dialog's list of all processes: eight column texts
// (name, host, pid, parent pid, forked, executable, rank index, empty). The
// pid columns sort as numbers, the other shown columns as plain text.

#include <QStringList>
#include <QTreeWidgetItem>

class CustomTreeWidgetItem : public QTreeWidgetItem
{
public:
    enum Column { Name = 0, Host = 1, Pid = 2, ParentPid = 3, Forked = 4, Executable = 5, Index = 6, Spare = 7 };
    static constexpr int columnCount = 8;

    explicit CustomTreeWidgetItem(const QStringList &texts);

    bool operator<(const QTreeWidgetItem &other) const override;
    // The ordering on `column`, for rows that are in no tree yet.
    static bool lessThan(const QTreeWidgetItem &a, const QTreeWidgetItem &b, int column);

    // "host:pid" of the row.
    QString key() const;
};
