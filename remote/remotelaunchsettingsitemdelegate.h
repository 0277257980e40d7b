#pragma once

// Draws one remote connection on two lines: its name (or host) in a large
// font, and below it, greyed and smaller, its installation directory.

#include <QStyledItemDelegate>

class RemoteLaunchSettings;

class RemoteLaunchSettingsItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RemoteLaunchSettingsItemDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The entry behind an index (Qt::UserRole), converted when needed; a
    // default entry when the index carries none.
    static RemoteLaunchSettings settingsOf(const QModelIndex &index);
};
