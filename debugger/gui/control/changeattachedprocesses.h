#pragma once

// Lets the user choose another subset of an attached job's processes to
// be attached. The owner turns the choice into a new attach list and
// restarts the session with it.

#include "common/processset.h"
#include "common/proctableentry.h"

#include <QDialog>

class JobDisplay;
class QLabel;
class QPushButton;
class RanksWidget;

class ChangeAttachedProcesses : public QDialog
{
    Q_OBJECT

public:
    explicit ChangeAttachedProcesses(QWidget *parent, const char *name = nullptr, bool modal = false,
                                     Qt::WindowFlags flags = Qt::WindowFlags());

    // The ranks chosen now, limited to the job's ranks.
    ProcessSet selectedRanks() const;
    // The job's processes for those ranks.
    AttachList selectedProcesses() const;

signals:
    void launchAssistant(const QString &page);

public slots:
    void updateAttachButton();

private slots:
    void cancelClicked() { reject(); }
    void attachClicked() { accept(); }
    void showHelp();

private:
    Q_DISABLE_COPY(ChangeAttachedProcesses)

    // The rank an entry of the job is chosen under: its index, or its
    // position in the job when the index is unknown.
    static int entryRank(const ProcTableEntry &entry, int position);

    AttachList m_job;
    JobDisplay *m_jobDisplay = nullptr;
    QLabel *m_currentlyAttached = nullptr;
    RanksWidget *m_ranksWidget = nullptr;
    QPushButton *m_attachButton = nullptr;
};
