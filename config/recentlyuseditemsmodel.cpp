#include "config/recentlyuseditemsmodel.h"

#include <QRegularExpression>

#include <algorithm>

RecentlyUsedItemsModel::RecentlyUsedItemsModel(int capacity)
    : QStringListModel(nullptr)
    , m_capacity(std::max(0, capacity))
{
}

void RecentlyUsedItemsModel::addItem(const QString &text)
{
    if (text.isEmpty())
        return;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        if (data(index(row), Qt::DisplayRole).toString() == text) {
            removeRows(row, 1);
            break;
        }
    }
    insertRows(0, 1);
    setData(index(0), text, Qt::EditRole);
    trimToCapacity();
}

void RecentlyUsedItemsModel::trimToCapacity()
{
    while (rowCount() > m_capacity) {
        if (!removeRows(rowCount() - 1, 1))
            break;
    }
}

QMap<QString, QString> RecentlyUsedItemsModel::toConfigMap() const
{
    QMap<QString, QString> map;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row)
        map.insert(QStringLiteral("item") + QString::number(row + 1),
                   data(index(row), Qt::DisplayRole).toString());
    return map;
}

bool RecentlyUsedItemsModel::readConfigEntry(const QString &key, const QString &value)
{
    // Matched as a whole: "$" alone would also accept a final line feed.
    static const QRegularExpression itemKey(
        QRegularExpression::anchoredPattern(QStringLiteral("^item(\\d+)$")));
    const QRegularExpressionMatch match = itemKey.match(key);
    if (!match.hasMatch())
        return false;
    // A number that does not fit, or would pad the list with an absurd
    // number of empty rows, comes from a damaged file: refuse it so the
    // reader reports the key instead of exhausting memory.
    bool ok = false;
    const int number = match.captured(1).toInt(&ok);
    if (!ok || number > std::max(m_capacity, int(MaxStoredItemNumber)))
        return false;
    if (number == 0)
        return true;
    const int row = number - 1;
    if (rowCount() <= row)
        insertRows(rowCount(), row + 1 - rowCount());
    setData(index(row), value, Qt::EditRole);
    return true;
}

#include "moc_recentlyuseditemsmodel.cpp"
