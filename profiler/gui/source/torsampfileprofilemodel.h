#pragma once

// The per-line Torsamp model of one source file for one table, shown in the
// Torsamp column of the profiler's code editor. Row n is line n of the file
// (1-based, row 0 unused); a line with samples gives its TorsampGlyphData in
// the display role and the table's colour in the decoration role, every
// other row nothing. The entries are fixed at construction; only the colour
// follows the code viewer's colour scheme (updateColour, called by the
// profile selection, which owns the model; the model does not signal).

#include "profiler/data/positionmetrictable.h"
#include "profiler/gui/source/torsampglyphdata.h"

#include <QAbstractListModel>
#include <QColor>
#include <QHash>
#include <QString>

class EditorConfig;

class TorsampFileProfileModel : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY(TorsampFileProfileModel)

public:
    // The table's positions in `fileName` (matched by sameSourceFile). When
    // several positions fall on one line (the same line in two functions)
    // the line shows the largest of their counts, whatever order the table
    // hands them out in; counts are not summed.
    TorsampFileProfileModel(const QString &fileName, const PositionMetricTable &table, int tableIndex,
                            EditorConfig *config);
    ~TorsampFileProfileModel() override;

    QString fileName() const { return m_fileName; }
    int tableIndex() const { return m_tableIndex; }
    QString tableName() const { return m_tableName; }
    QColor colour() const { return m_colour; }
    // Takes the table's colour from the editor's colour scheme again.
    void updateColour(EditorConfig *config);

    // The largest line with samples plus one; 0 without samples.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString m_fileName;
    QHash<int, TorsampGlyphData> m_lines;
    int m_maxLine = -1;
    int m_tableIndex = -1;
    QString m_tableName;
    QColor m_colour;
};
