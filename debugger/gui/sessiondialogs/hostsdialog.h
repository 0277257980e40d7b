#pragma once

// Edits the hosts an attach scan looks at: host names, each checked when
// the host is scanned. The owner fills it from the configuration's node
// map and stores hosts() back when it is accepted; the dialog only tests
// whether the nodes file could be written and is read-only when not.

#include <QDialog>
#include <QMap>
#include <QString>

#include <memory>

class QMenu;
class QTreeWidgetItem;

namespace Ui {
class HostsDialog;
}

class HostsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit HostsDialog(QWidget *parent = nullptr);
    ~HostsDialog() override;

    // Appends one checked or unchecked item per entry, in key order.
    void setHosts(const QMap<QString, bool> &hosts);
    // Host name to checked, in list order; a later item of a name wins.
    QMap<QString, bool> hosts() const;

    // The steps behind the Add and Import buttons, after their questions:
    // adds a name that no item has (letter case ignored); adds the new
    // names of a host file, one per line. The import reports a file that
    // cannot be read in a warning box and returns false.
    void addHostNamed(const QString &name);
    bool importHostsFrom(const QString &fileName);

    bool isEditable() const { return mEditable; }

signals:
    void launchAssistant(const QString &page);

public slots:
    void addHost();
    void deleteHost();
    void importHosts();
    void hostSelectionChanged();
    void displayContextMenu(const QPoint &pos);
    void check();
    void uncheck();
    void helpRequested();

private:
    static bool isNodesFileEditable();
    QTreeWidgetItem *appendHost(const QString &name, bool checked);
    void setCheckState(Qt::CheckState state);

    std::unique_ptr<Ui::HostsDialog> mUi;
    QMenu *mContextMenu = nullptr; // child of this dialog
    bool mEditable = false;
};
