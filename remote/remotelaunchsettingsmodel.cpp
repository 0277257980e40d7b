#include "remote/remotelaunchsettingsmodel.h"

RemoteLaunchSettingsModel::RemoteLaunchSettingsModel(const QList<RemoteLaunchSettings> &settings,
                                                     QObject *parent)
    : QAbstractListModel(parent)
    , m_settings(settings)
{
    registerRemoteLaunchSettingsMetaTypes();
}

int RemoteLaunchSettingsModel::rowCount(const QModelIndex &parent) const
{
    // A list: rows have no children of their own.
    if (parent.isValid())
        return 0;
    return m_settings.size();
}

QVariant RemoteLaunchSettingsModel::data(const QModelIndex &index, int role) const
{
    if (!isRowIndex(index))
        return QVariant();
    const RemoteLaunchSettings &entry = m_settings.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.hostName;
    case Qt::UserRole:
        return QVariant::fromValue(entry);
    default:
        return QVariant();
    }
}

bool RemoteLaunchSettingsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row + count > m_settings.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_settings.erase(m_settings.begin() + row, m_settings.begin() + row + count);
    endRemoveRows();
    return true;
}

QList<RemoteLaunchSettings> RemoteLaunchSettingsModel::settingsList() const
{
    return m_settings;
}

RemoteLaunchSettings RemoteLaunchSettingsModel::settingsAt(const QModelIndex &index) const
{
    if (!isRowIndex(index))
        return RemoteLaunchSettings();
    return m_settings.at(index.row());
}

QModelIndex RemoteLaunchSettingsModel::appendSettings(const RemoteLaunchSettings &settings)
{
    const int row = m_settings.size();
    beginInsertRows(QModelIndex(), row, row);
    m_settings.append(settings);
    endInsertRows();
    return index(row, 0);
}

void RemoteLaunchSettingsModel::replaceSettings(const QModelIndex &index,
                                                const RemoteLaunchSettings &settings)
{
    if (!isRowIndex(index))
        return;
    m_settings[index.row()] = settings;
    emit dataChanged(index, index);
}

void RemoteLaunchSettingsModel::removeSettings(const QModelIndex &index)
{
    if (!isRowIndex(index))
        return;
    removeRows(index.row(), 1);
}

bool RemoteLaunchSettingsModel::isRowIndex(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this && !index.parent().isValid()
        && index.column() == 0 && index.row() >= 0 && index.row() < m_settings.size();
}

#include "moc_remotelaunchsettingsmodel.cpp"
