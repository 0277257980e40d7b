#pragma once

// The "Current Memory Usage" window: how much heap memory the processes
// of the current group use. Its plain-text usage table, one row per rank,
// also goes into the logs of unattended runs.

#include <QDialog>
#include <QString>

class MemoryUsageResponse;
class QPlainTextEdit;

class MemoryUsageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MemoryUsageDialog(QWidget *parent = nullptr);

    // Tab-separated, with a header row: rank, total bytes and allocations,
    // other bytes and allocations.
    QString plainTextUsageTable() const { return m_usageTable; }
    static QString usageTable(const MemoryUsageResponse &usage);

signals:
    void jump(const QString &file, int line);
    void launchAssistant(const QString &page);
    void sendExpressionToCTC(const QString &expression);
    void sendExpressionToCPC(const QString &expression);

public slots:
    void refreshData();
    void memoryUsageResult(MemoryUsageResponse *usage);

private:
    QString m_usageTable;
    QPlainTextEdit *m_table = nullptr;
};
