/*
 * Orders process rows by one column, which operator< takes from the owning tree, or column 0 for a
 * row in no tree.
 */
#include "debugger/gui/control/customtreewidgetitem.h"

#include <QTreeWidget>

CustomTreeWidgetItem::CustomTreeWidgetItem(const QStringList &texts) : QTreeWidgetItem(texts) {}

bool CustomTreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    return lessThan(*this, other, treeWidget() ? treeWidget()->sortColumn() : 0);
}

bool CustomTreeWidgetItem::lessThan(const QTreeWidgetItem &a, const QTreeWidgetItem &b, int column)
{
    // As text, pid 10 would sort before 9; text that is no number counts as 0.
    if (column == Pid || column == ParentPid)
        return a.text(column).toUInt() < b.text(column).toUInt();
    if (column > Executable)
        return false;
    return a.text(column) < b.text(column);
}

QString CustomTreeWidgetItem::key() const
{
    return text(Host) + QLatin1Char(':') + text(Pid);
}
