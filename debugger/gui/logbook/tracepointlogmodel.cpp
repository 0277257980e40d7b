#include "debugger/gui/logbook/tracepointlogmodel.h"
#include "libs/util/savefile.h"

#include <QFile>
#include <QSortFilterProxyModel>
#include <QTextStream>

TracepointLogModel::TracepointLogModel(QObject *parent) : QStandardItemModel(0, 3, parent)
{
    setHorizontalHeaderLabels({tr("Tracepoint"), tr("Processes"), tr("Values")});
}

void TracepointLogModel::addTracepoints(const QString &message)
{
    if (!message.isEmpty())
        appendRow({new QStandardItem(message), new QStandardItem, new QStandardItem});
}

void TracepointLogModel::exportToFile(const QString &path)
{
    QAbstractItemModel *rows = m_textFilter ? static_cast<QAbstractItemModel *>(m_textFilter) : this;
    QString text;
    for (int row = 0; row < rows->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < rows->columnCount(); ++column)
            cells << rows->index(row, column).data().toString();
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    const std::unique_ptr<QFileDevice> file = openFileForSaving(path);
    finishSavedFile(file.get(), text.toLocal8Bit());
}

void TracepointLogModel::clear()
{
    removeRows(0, rowCount());
}

void TracepointLogModel::showVariableDetails(const QModelIndex &, int) {}
