#pragma once

// The Process Details window: one row per process with its host, process
// id and state. It is refilled when it is next shown after the ranks
// changed.

#include <QDialog>

class QTreeWidget;

class KyrProcessDetails : public QDialog
{
    Q_OBJECT

public:
    KyrProcessDetails(QWidget *parent, int mode, int flags);

    bool needsRefill() const { return m_refill; }

public slots:
    // Clears the table and marks it to be refilled.
    void fill();

signals:
    void launchAssistant(const QString &page);

private:
    QTreeWidget *m_table = nullptr;
    bool m_refill = true;
};
