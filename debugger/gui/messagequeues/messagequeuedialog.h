/*
 * The window does not gather anything itself; it talks to the outside through signals and slots.
 * One round starts in updateView(ranks), which emits cancelMessageQueueRequest and then
 * updateMessageQueues. Results return through the other updateView, and finishedUpdate must follow
 * in every case, even without results, because it hides the notice and releases the process
 * controls.
 */
#pragma once

// The message-queue window: the graph of the processes and their queued
// MPI messages with its options, and the table of the messages below. It
// asks the message-queue system for a gathering, shows a notice (and
// blocks the process controls) while one runs, and fills graph, table and
// communicator list from the result.

#include "common/processset.h"
#include "debugger/gui/messagequeues/messagequeuetypes.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QVariant>

#include <memory>

class GatherQueueDataDialog;
class MessageQueueTable;
class MessageQueueWidget;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSplitter;

class MessageQueueDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY(MessageQueueDialog)

public:
    explicit MessageQueueDialog(QWidget *parent = nullptr);
    ~MessageQueueDialog() override;

    bool libraryLoadFailed() const { return m_libraryLoadFailed; }
    // Set from outside; this class only reads it, when the next gathering starts.
    void setLibraryLoadFailed(bool failed) { m_libraryLoadFailed = failed; }
    // Does not redraw; the toggle slots do.
    void setQueueShown(int type, bool shown);
    const QueueVisibility &queueVisibility() const { return *m_visibility; }

    // The pointers handed out here stay owned by the window and are valid only as long as it
    // lives.
    MessageQueueWidget *graph() const { return m_graph; }
    MessageQueueTable *table() const { return m_table; }
    GatherQueueDataDialog *progressNotice() const { return m_notice; }
    QListWidget *communicatorList() const { return m_commList; }
    QComboBox *displayModeComboBox() const { return m_displayMode; }

    static QString helpPage() { return QStringLiteral("kyr/message_queues/index.html#message-queues"); }

signals:
    void updateMessageQueues(const ProcessRankSet &ranks);
    // Also emitted before each new request and by the destructor, so a receiver must accept it
    // when nothing is running.
    void cancelMessageQueueRequest();
    void launchAssistant(const QString &page);

public slots:
    void clear();
    // Takes the results, while the overload below starts a gathering; a connection by member
    // pointer has to say which one it means.
    void updateView(const QStringList &communicators, const QMap<QString, ProcessRankSet> &commRanks,
                    const MessageList &messages);
    void updateView(const ProcessRankSet &ranks);
    void finishedUpdate();
    void currentGroupChanged();
    bool tableContains(const QString &type, int from, int to);
    void sortTableByColumn(int column);
    QVariant tableData(int row, int column);
    void toggleSend(bool on);
    void toggleReceive(bool on);
    void toggleUnexpected(bool on);
    void toggleShowOnlyRanksWithMessages(bool on);
    void updateViewClicked();
    void displayModeComboBoxChanged(int index);
    void showDiagramKeyDialog();
    void communicatorChanged(const QString &text);
    void helpRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildForm();
    void buildGraphPart(QSplitter *splitter);
    void buildTablePart(QSplitter *splitter);
    QWidget *buildOptions(QWidget *parent);
    void toggleQueue(int type, bool on);
    void emptyCommunicatorList();
    void fitCommunicatorList();
    void settleLayoutsAbove(QWidget *widget);
    void fitToContents();

    // Held by pointer because the graph and the table keep its address, so the map must not be
    // replaced while they are in use. A type's default here has to agree with its check box in
    // buildOptions.
    std::unique_ptr<QueueVisibility> m_visibility = std::make_unique<QueueVisibility>(
        QueueVisibility{{QueueMessage::Send, true}, {QueueMessage::Receive, true}, {QueueMessage::Unexpected, true}});
    GatherQueueDataDialog *m_notice = nullptr;
    // A gathering of this window holds the process controls.
    bool m_gathering = false;
    bool m_libraryLoadFailed = false;

    // Children of the window or of its frames, deleted by Qt; null until buildForm has run.
    MessageQueueWidget *m_graph = nullptr;
    MessageQueueTable *m_table = nullptr;
    QSplitter *m_splitter = nullptr;
    QComboBox *m_displayMode = nullptr;
    QCheckBox *m_send = nullptr;
    QCheckBox *m_receive = nullptr;
    QCheckBox *m_unexpected = nullptr;
    QGroupBox *m_ranksGroup = nullptr;
    QRadioButton *m_localRanks = nullptr;
    QRadioButton *m_globalRanks = nullptr;
    QCheckBox *m_onlyRanksWithMessages = nullptr;
    QListWidget *m_commList = nullptr;
    QPushButton *m_diagramKeyButton = nullptr;
    QPushButton *m_updateButton = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
