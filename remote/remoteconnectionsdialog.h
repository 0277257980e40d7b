#pragma once

// The dialog in which the user manages the list of remote connections:
// add, edit, duplicate, remove and reorder. It works on a copy of the
// configured list and hands the whole list back to the configuration when
// it closes, however it is closed. Editing the active connection (when the
// user agrees to restart it) and removing it also act on the live
// connection at once.

#include <QDialog>
#include <QItemSelection>

class RemoteLaunchOptions;
class RemoteLaunchSettings;
class RemoteLaunchSettingsModel;

namespace Ui {
class RemoteConnectionsDialog;
}

class RemoteConnectionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit RemoteConnectionsDialog(QWidget *parent = nullptr);
    ~RemoteConnectionsDialog() override;

    RemoteLaunchSettingsModel *model() const { return m_model; }
    Ui::RemoteConnectionsDialog *form() const { return ui; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void accept() override;
    void reject() override;
    void addConnection();
    void editConnection();
    void duplicateConnection();
    void removeConnection();
    void closeClicked();
    void moveUp();
    void moveDown();
    void hostSelectionChanged(const QItemSelection &current, const QItemSelection &previous);

private slots:
    // The guide's section on the dialog (F1).
    void showHelp();

private:
    // Opens the editor for the entry; the edited entry when accepted.
    bool editEntry(const RemoteLaunchSettings &entry, RemoteLaunchSettings *result);
    void selectRow(int row);
    void moveCurrent(int step);
    void refreshButtons();

    Ui::RemoteConnectionsDialog *ui;
    RemoteLaunchSettingsModel *m_model = nullptr;
    bool m_closing = false;
};
