/*
 * Serves a list of named percentages as a three-column table (name with footnote mark, formatted
 * percentage, plain number for a bar) or, when the list is empty, a code that noDataReasonText()
 * turns into a sentence. setRows() and setNoDataReason() each replace what the other left, inside
 * one model reset. The new state is complete before modelReset goes out, so a listener may read
 * rows, footnotes and reason straight from its slot. The title travels apart from the rows, with
 * its own signal.
 */
#include "profiler/gui/source/instructionsperlinedatamodel.h"

InstructionsPerLineDataModel::InstructionsPerLineDataModel(QObject *parent) : QAbstractTableModel(parent) {}

InstructionsPerLineDataModel::~InstructionsPerLineDataModel() = default;

int InstructionsPerLineDataModel::rowCount(const QModelIndex &) const
{
    return m_rows.size();
}

int InstructionsPerLineDataModel::columnCount(const QModelIndex &) const
{
    return 3;
}

QVariant InstructionsPerLineDataModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const InstructionsPerLineRow &row = m_rows.at(index.row());
    const int column = index.column();
    // The tooltip belongs to the whole row, so it is answered before the column is looked at.
    if (role == Qt::ToolTipRole)
        return row.toolTip;
    if (column > 2)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return row.name + footnoteMarker(index.row());
        if (column == 1)
            return QStringLiteral("%1%").arg(row.percent, 0, 'f', 1);
        return row.percent;
    case Qt::TextAlignmentRole:
        return int((column == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return column == 0 ? QVariant() : QVariant(row.colour);
    default:
        return QVariant();
    }
}

QVariant InstructionsPerLineDataModel::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

void InstructionsPerLineDataModel::setTitle(const QString &title)
{
    m_title = title;
    emit titleChanged();
}

void InstructionsPerLineDataModel::setRows(const QList<InstructionsPerLineRow> &rows)
{
    beginResetModel();
    // The model's own list needs no copy; the reset still goes out and the reason is still
    // cleared.
    if (&rows != &m_rows)
        m_rows = rows;
    m_noDataReason = NoReason;
    endResetModel();
}

void InstructionsPerLineDataModel::setNoDataReason(int reason)
{
    beginResetModel();
    m_rows.clear();
    m_noDataReason = reason;
    endResetModel();
}

QString InstructionsPerLineDataModel::noDataReasonText() const
{
    switch (m_noDataReason) {
    case NoTimeOnLine:
        return tr("No time was measured on this line.");
    case NoTimeOnLines:
        return tr("No time was measured on these lines.");
    case NoLineMetrics:
        return tr("Line metrics were not collected for this profile.");
    case InstructionMetricsUnsupported:
        return tr("CPU instruction metrics are not supported on this platform.");
    case NoStallReasons:
        return stallReasonsNotCollectedText();
    case NoSourceLine:
        return tr("The chosen row has no source line.");
    default:
        return QString();
    }
}

QString InstructionsPerLineDataModel::stallReasonsNotCollectedText()
{
    return tr("Warp stall reasons were not collected for this profile: CUDA kernel analysis (PC sampling) was "
              "disabled.");
}

QString InstructionsPerLineDataModel::footnote(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).footnote : QString();
}

QString InstructionsPerLineDataModel::footnoteMarker(int row) const
{
    if (footnote(row).isEmpty())
        return QString();
    // Counts the footnoted rows above this one, which gives its place from 0. Place 4, the fifth
    // footnote, gets 4 / 3 + 1 = 2 characters of symbol 4 % 3 = 1, a doubled dagger.
    int number = 0;
    for (int i = 0; i < row; ++i)
        if (!m_rows.at(i).footnote.isEmpty())
            ++number;
    static const QChar symbols[] = {QChar(0x2a), QChar(0x2020), QChar(0x2021)};
    return QString(number / 3 + 1, symbols[number % 3]);
}
