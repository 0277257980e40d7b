#pragma once

// One section of the line information panel as a model: a title and a
// table of named percentages (name, "12.3%", the bar's value), each row in
// its own colour, with optional footnotes; or, without rows, the reason
// why the table is empty.

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QString>

struct InstructionsPerLineRow
{
    QString name;
    QColor colour;
    // Normally 0 to 100; never clamped.
    double percent = 0;
    QString footnote;
    QString toolTip;
};

class InstructionsPerLineDataModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY(InstructionsPerLineDataModel)

public:
    // Why the table is empty.
    enum NoDataReason {
        NoReason = 0,
        NoTimeOnLine = 1,
        NoTimeOnLines = 2,
        NoLineMetrics = 3,
        InstructionMetricsUnsupported = 4,
        NoStallReasons = 5,
        // The stack row chosen names no source line to explain.
        NoSourceLine = 6
    };

    explicit InstructionsPerLineDataModel(QObject *parent = nullptr);
    ~InstructionsPerLineDataModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setTitle(const QString &title);
    QString title() const { return m_title; }
    // Replaces the rows (one reset); the reason becomes 0.
    void setRows(const QList<InstructionsPerLineRow> &rows);
    QList<InstructionsPerLineRow> rows() const { return m_rows; }
    // Empties the table and keeps the reason (one reset).
    void setNoDataReason(int reason);
    int noDataReason() const { return m_noDataReason; }
    QString noDataReasonText() const;
    // Why kernels sampled without their program counters show no stall
    // reasons (the text of NoStallReasons).
    static QString stallReasonsNotCollectedText();
    QString footnote(int row) const;
    // "*", "†", "‡", then "**" and so on over the rows that have a
    // footnote, in row order; empty for a row without one.
    QString footnoteMarker(int row) const;

signals:
    void titleChanged();

private:
    QString m_title;
    QList<InstructionsPerLineRow> m_rows;
    int m_noDataReason = NoLineMetrics;
};
