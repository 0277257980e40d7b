#pragma once

// A flat list model over its own copy of a list of remote connections: one
// row per entry, one column. Qt::DisplayRole gives the entry's host text,
// Qt::UserRole the whole entry as a RemoteLaunchSettings variant.

#include "remote/values/remotelaunchsettings.h"

#include <QAbstractListModel>
#include <QList>

class RemoteLaunchSettingsModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit RemoteLaunchSettingsModel(const QList<RemoteLaunchSettings> &settings,
                                       QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;

    // The entries in row order.
    QList<RemoteLaunchSettings> settingsList() const;
    // The entry of the index's row; a default entry (with a new id) for an
    // index that names no row of this model.
    RemoteLaunchSettings settingsAt(const QModelIndex &index) const;

    // Appends a copy as the last row and returns its index.
    QModelIndex appendSettings(const RemoteLaunchSettings &settings);
    // Overwrites every field of the row's entry, its id included.
    void replaceSettings(const QModelIndex &index, const RemoteLaunchSettings &settings);
    void removeSettings(const QModelIndex &index);

private:
    bool isRowIndex(const QModelIndex &index) const;

    QList<RemoteLaunchSettings> m_settings;
};
