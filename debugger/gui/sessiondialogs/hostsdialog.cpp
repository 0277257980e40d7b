#include "debugger/gui/sessiondialogs/hostsdialog.h"

#include "ui_hostsdialog.h"

#include "config/kyrconfig.h"
#include "gui/messageboxes.h"
#include "libs/util-gui/filedialog.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/remotefileinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QMenu>
#include <QSet>
#include <QShortcut>

HostsDialog::HostsDialog(QWidget *parent) : QDialog(parent), mUi(std::make_unique<Ui::HostsDialog>())
{
    mUi->setupUi(this);
    connect(mUi->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mUi->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mUi->buttonBox, &QDialogButtonBox::helpRequested, this, &HostsDialog::helpRequested);
    mUi->hostList->headerItem()->setText(0, tr("Host Name"));
    connect(mUi->hostList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HostsDialog::hostSelectionChanged);

    mContextMenu = new QMenu(this);
    mContextMenu->addAction(tr("&Check"), this, &HostsDialog::check);
    mContextMenu->addAction(tr("&Uncheck"), this, &HostsDialog::uncheck);
    mContextMenu->addSeparator();
    mContextMenu->addAction(tr("&Remove"), this, &HostsDialog::deleteHost);
    mUi->hostList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mUi->hostList, &QWidget::customContextMenuRequested, this, &HostsDialog::displayContextMenu);

    mEditable = isNodesFileEditable();
    mUi->warningIcon->setVisible(!mEditable);
    mUi->warningText->setVisible(!mEditable);
    mUi->hostList->setEnabled(mEditable);
    mUi->addButton->setEnabled(mEditable);
    mUi->importButton->setEnabled(mEditable);

    connect(mUi->addButton, &QPushButton::clicked, this, &HostsDialog::addHost);
    connect(mUi->deleteButton, &QPushButton::clicked, this, &HostsDialog::deleteHost);
    connect(mUi->importButton, &QPushButton::clicked, this, &HostsDialog::importHosts);
    auto *deleteKey = new QShortcut(QKeySequence::Delete, mUi->hostList);
    deleteKey->setContext(Qt::WindowShortcut);
    connect(deleteKey, &QShortcut::activated, this, &HostsDialog::deleteHost);
}

HostsDialog::~HostsDialog() = default;

bool HostsDialog::isNodesFileEditable()
{
    Portal *portal = Portal::instance();
    KyrConfig *config = KyrConfig::instance();
    QString path = config ? config->nodeListFile(true) : QString();
    if (path.isEmpty()) {
        const Maybe<QString> directory = portal->portalUtils() ? portal->portalUtils()->configDir() : Maybe<QString>();
        if (!directory.isValid())
            return false;
        path = QDir(directory.value()).filePath(QStringLiteral("nodes"));
    }
    const RemoteFileInfo file = portal->getFileInfo(path);
    if (file.exists)
        return file.isWritable;
    const RemoteFileInfo directory = portal->getFileInfo(file.absolutePath.isEmpty()
                                                             ? QFileInfo(path).absolutePath()
                                                             : file.absolutePath);
    return directory.exists && directory.isWritable;
}

QTreeWidgetItem *HostsDialog::appendHost(const QString &name, bool checked)
{
    auto *item = new QTreeWidgetItem(mUi->hostList, QStringList(name));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void HostsDialog::setHosts(const QMap<QString, bool> &hosts)
{
    for (auto it = hosts.constBegin(); it != hosts.constEnd(); ++it)
        appendHost(it.key(), it.value());
}

QMap<QString, bool> HostsDialog::hosts() const
{
    QMap<QString, bool> result;
    for (int i = 0; i < mUi->hostList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = mUi->hostList->topLevelItem(i);
        result.insert(item->text(0), item->checkState(0) == Qt::Checked);
    }
    return result;
}

void HostsDialog::addHost()
{
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, tr("Add Host"), tr("Host name:"), QLineEdit::Normal, QString(), &ok);
    if (ok)
        addHostNamed(name);
}

void HostsDialog::addHostNamed(const QString &typed)
{
    // Blanks around a typed name are no part of it (a pasted " node07 "
    // would be a host nobody can reach), as for the imported lines.
    const QString name = typed.trimmed();
    if (name.isEmpty()
        || !mUi->hostList->findItems(name, Qt::MatchFixedString, 0).isEmpty())
        return;
    QTreeWidgetItem *item = appendHost(name, true);
    mUi->hostList->clearSelection();
    mUi->hostList->setCurrentItem(item);
    item->setSelected(true);
}

void HostsDialog::deleteHost()
{
    qDeleteAll(mUi->hostList->selectedItems());
}

void HostsDialog::setCheckState(Qt::CheckState state)
{
    QList<QTreeWidgetItem *> items = mUi->hostList->selectedItems();
    if (items.isEmpty()) {
        for (int i = 0; i < mUi->hostList->topLevelItemCount(); ++i)
            items << mUi->hostList->topLevelItem(i);
    }
    for (QTreeWidgetItem *item : items)
        item->setCheckState(0, state);
}

void HostsDialog::check()
{
    setCheckState(Qt::Checked);
}

void HostsDialog::uncheck()
{
    setCheckState(Qt::Unchecked);
}

void HostsDialog::hostSelectionChanged()
{
    mUi->deleteButton->setEnabled(mUi->hostList->selectionModel()->hasSelection());
}

void HostsDialog::displayContextMenu(const QPoint &pos)
{
    if (mContextMenu && mUi->hostList->selectionModel()->hasSelection())
        mContextMenu->popup(mUi->hostList->viewport()->mapToGlobal(pos));
}

void HostsDialog::importHosts()
{
    const QString fileName = FileDialog::getRemoteOpenFileName(this, tr("Select host file"));
    if (!fileName.isEmpty())
        importHostsFrom(fileName);
}

bool HostsDialog::importHostsFrom(const QString &fileName)
{
    QString text;
    QString error;
    if (Portal::instance()->readTextFile(fileName, text, &error) != 0) {
        // A missing file comes back without a message of its own.
        if (error.isEmpty())
            error = tr("the file does not exist or cannot be read");
        warningBox(this, tr("Import Hosts"), tr("Unable to open '%1' for reading: %2").arg(fileName, error));
        return false;
    }
    const QMap<QString, bool> known = hosts();
    QSet<QString> added;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        // Blanks and the carriage return of a CRLF file are no part of a
        // host name.
        const QString name = line.trimmed();
        if (name.isEmpty() || known.contains(name) || added.contains(name))
            continue;
        added.insert(name);
        appendHost(name, true);
    }
    return true;
}

void HostsDialog::helpRequested()
{
    emit launchAssistant(QStringLiteral("kyr/get_started_kyr/attaching_to_running_programs.html#choose-hosts"));
}

#include "moc_hostsdialog.cpp"
