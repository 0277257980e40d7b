#pragma once

// The per-line Torsamp model of one source file for one table. So far it
// holds the file and the table it was made for; the per-line counts come
// with the code viewer's Torsamp column.

#include "profiler/data/positionmetrictable.h"

#include <QAbstractListModel>
#include <QString>

class EditorConfig;

class TorsampFileProfileModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampFileProfileModel)

public:
    TorsampFileProfileModel(const QString &fileName, const PositionMetricTable &table, int tableIndex,
                            EditorConfig *config);
    ~TorsampFileProfileModel() override;

    QString fileName() const { return m_fileName; }
    int tableIndex() const { return m_tableIndex; }
    QString tableName() const { return m_tableName; }
    // Takes the table's colour from the editor's colour scheme again.
    void updateColour(EditorConfig *config);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QString m_fileName;
    int m_tableIndex = -1;
    QString m_tableName;
};
