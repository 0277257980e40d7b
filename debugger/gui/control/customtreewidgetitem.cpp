#include "debugger/gui/control/customtreewidgetitem.h"

#include <QTreeWidget>

CustomTreeWidgetItem::CustomTreeWidgetItem(const QStringList &texts) : QTreeWidgetItem(texts) {}

bool CustomTreeWidgetItem::operator<(const QTreeWidgetItem &other) const
{
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == Pid || column == ParentPid)
        return text(column).toUInt() < other.text(column).toUInt();
    if (column > Executable)
        return false;
    return text(column) < other.text(column);
}

QString CustomTreeWidgetItem::key() const
{
    return text(Host) + QLatin1Char(':') + text(Pid);
}
