#pragma once

#include <QMap>
#include <QString>
#include <QStringListModel>

// A bounded most-recent-first list of texts (executables, arguments, input
// files, directories, search texts) for the combo boxes of the run dialog
// and the search fields. Row 0 is the most recent.
class RecentlyUsedItemsModel : public QStringListModel
{
    Q_OBJECT

public:
    // Highest item number accepted from a configuration file when the
    // capacity is smaller; a larger number is refused as bad stored data.
    static constexpr int MaxStoredItemNumber = 1000;

    explicit RecentlyUsedItemsModel(int capacity);

    int capacity() const { return m_capacity; }

    // Records a use: the text moves to (or is inserted at) the top and the
    // oldest rows beyond the capacity are dropped. Empty texts are ignored.
    void addItem(const QString &text);

    // "item1" (the most recent) ... "itemN" -> text.
    QMap<QString, QString> toConfigMap() const;
    // Reads one "itemN" key into row N-1, padding with empty rows. Keys of
    // another form, and numbers beyond what a list can sensibly hold, are
    // refused (false). The capacity applies again at the next addItem().
    bool readConfigEntry(const QString &key, const QString &value);

private:
    void trimToCapacity();

    const int m_capacity;
};
