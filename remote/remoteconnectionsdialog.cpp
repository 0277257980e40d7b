#include "remote/remoteconnectionsdialog.h"

#include "config/kyrconfig.h"
#include "remote/remotelaunchmanager.h"
#include "remote/remotelaunchoptions.h"
#include "remote/remotelaunchsettingsitemdelegate.h"
#include "remote/remotelaunchsettingsmodel.h"
#include "remote/values/remotelaunchsettings.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Ui {

// The dialog's form: widgets under fixed object names.
class RemoteConnectionsDialog
{
public:
    QHBoxLayout *horizontalLayout = nullptr;
    QListView *remoteConnectionsListView = nullptr;
    QVBoxLayout *buttonLayout = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *editButton = nullptr;
    QPushButton *duplicateButton = nullptr;
    QPushButton *removeButton = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;
    QPushButton *closeButton = nullptr;

    static QString tr(const char *text)
    {
        return QCoreApplication::translate("RemoteConnectionsDialog", text);
    }

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("RemoteConnectionsDialog"));
        dialog->resize(400, 300);
        dialog->setSizeGripEnabled(true);
        horizontalLayout = new QHBoxLayout(dialog);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));

        remoteConnectionsListView = new QListView(dialog);
        remoteConnectionsListView->setObjectName(QStringLiteral("remoteConnectionsListView"));
        remoteConnectionsListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
        horizontalLayout->addWidget(remoteConnectionsListView);

        buttonLayout = new QVBoxLayout;
        buttonLayout->setObjectName(QStringLiteral("buttonLayout"));
        auto button = [&](const char *name, const char *text) {
            auto *b = new QPushButton(dialog);
            b->setObjectName(QLatin1String(name));
            b->setText(tr(text));
            b->setAutoDefault(false);
            buttonLayout->addWidget(b);
            return b;
        };
        addButton = button("addButton", "&Add");
        editButton = button("editButton", "&Edit");
        duplicateButton = button("duplicateButton", "&Duplicate");
        removeButton = button("removeButton", "&Remove");
        upButton = button("upButton", "Move Up");
        downButton = button("downButton", "Move Down");
        buttonLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
        closeButton = button("closeButton", "Close");
        horizontalLayout->addLayout(buttonLayout);

        editButton->setDefault(true);
        dialog->setWindowTitle(tr("Configure Remote Connections"));

        QWidget::setTabOrder(remoteConnectionsListView, addButton);
        QWidget::setTabOrder(addButton, editButton);
        QWidget::setTabOrder(editButton, duplicateButton);
        QWidget::setTabOrder(duplicateButton, removeButton);
        QWidget::setTabOrder(removeButton, closeButton);
    }
};

} // namespace Ui

namespace {

bool askYesNo(QWidget *parent, const QString &title, const QString &text)
{
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

RemoteConnectionsDialog::RemoteConnectionsDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::RemoteConnectionsDialog)
{
    ui->setupUi(this);
    connect(ui->addButton, &QAbstractButton::clicked, this, &RemoteConnectionsDialog::addConnection);
    connect(ui->editButton, &QAbstractButton::clicked, this, &RemoteConnectionsDialog::editConnection);
    connect(ui->duplicateButton, &QAbstractButton::clicked, this, &RemoteConnectionsDialog::duplicateConnection);
    connect(ui->removeButton, &QAbstractButton::clicked, this, &RemoteConnectionsDialog::removeConnection);
    connect(ui->closeButton, &QAbstractButton::clicked, this, &RemoteConnectionsDialog::closeClicked);
    connect(ui->upButton, &QAbstractButton::clicked, this, &RemoteConnectionsDialog::moveUp);
    connect(ui->downButton, &QAbstractButton::clicked, this, &RemoteConnectionsDialog::moveDown);

    KyrConfig *config = KyrConfig::instance();
    m_model = new RemoteLaunchSettingsModel(config ? config->remoteLaunchSettings() : QList<RemoteLaunchSettings>(),
                                            this);
    QListView *view = ui->remoteConnectionsListView;
    view->setModel(m_model);
    view->setItemDelegate(new RemoteLaunchSettingsItemDelegate(this));

    connect(view, &QListView::doubleClicked, this, &RemoteConnectionsDialog::editConnection);
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RemoteConnectionsDialog::hostSelectionChanged);

    auto *editShortcut = new QShortcut(QKeySequence(Qt::Key_F2), view);
    editShortcut->setContext(Qt::WindowShortcut);
    connect(editShortcut, &QShortcut::activated, this, &RemoteConnectionsDialog::editConnection);
    auto *removeShortcut = new QShortcut(QKeySequence(QKeySequence::Delete), view);
    removeShortcut->setContext(Qt::WindowShortcut);
    connect(removeShortcut, &QShortcut::activated, this, &RemoteConnectionsDialog::removeConnection);
    // The dialog has no Help button: F1 alone opens its section of the
    // guide, as a Help button does in the other dialogs.
    auto *helpShortcut = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpShortcut->setContext(Qt::WindowShortcut);
    connect(helpShortcut, &QShortcut::activated, this, &RemoteConnectionsDialog::showHelp);

    if (m_model->rowCount() > 0)
        selectRow(0);
    refreshButtons();
}

RemoteConnectionsDialog::~RemoteConnectionsDialog()
{
    delete ui;
}

void RemoteConnectionsDialog::showHelp()
{
    emit launchAssistant(
        QStringLiteral("tavik_corveth/connecting_to_a_remote_system/index.html#configure-remote-connections"));
}

void RemoteConnectionsDialog::refreshButtons()
{
    const QItemSelection selection = ui->remoteConnectionsListView->selectionModel()->selection();
    hostSelectionChanged(selection, selection);
}

void RemoteConnectionsDialog::hostSelectionChanged(const QItemSelection &current, const QItemSelection &previous)
{
    Q_UNUSED(previous)
    const bool selected = !current.isEmpty();
    const int row = ui->remoteConnectionsListView->currentIndex().row();
    ui->editButton->setEnabled(selected);
    ui->duplicateButton->setEnabled(selected);
    ui->removeButton->setEnabled(selected);
    ui->upButton->setEnabled(selected && row > 0);
    ui->downButton->setEnabled(selected && row < m_model->rowCount() - 1);
}

void RemoteConnectionsDialog::selectRow(int row)
{
    QListView *view = ui->remoteConnectionsListView;
    const QModelIndex index = m_model->index(row, 0);
    view->setCurrentIndex(index);
    view->scrollTo(index, QAbstractItemView::EnsureVisible);
}

bool RemoteConnectionsDialog::editEntry(const RemoteLaunchSettings &entry, RemoteLaunchSettings *result)
{
    RemoteLaunchOptions editor(this, entry);
    connect(&editor, &RemoteLaunchOptions::launchAssistant, this, &RemoteConnectionsDialog::launchAssistant);
    if (editor.exec() != QDialog::Accepted)
        return false;
    *result = editor.settings();
    return true;
}

void RemoteConnectionsDialog::addConnection()
{
    RemoteLaunchSettings edited;
    if (!editEntry(RemoteLaunchSettings(), &edited))
        return;
    selectRow(m_model->appendSettings(edited).row());
    refreshButtons();
}

void RemoteConnectionsDialog::duplicateConnection()
{
    const QModelIndex current = ui->remoteConnectionsListView->currentIndex();
    if (!current.isValid())
        return;
    RemoteLaunchSettings copy = m_model->settingsAt(current);
    copy.id = RemoteLaunchSettings::nextId();
    copy.connectionName = tr("Copy of %1").arg(copy.displayName());
    RemoteLaunchSettings edited;
    if (!editEntry(copy, &edited))
        return;
    selectRow(m_model->appendSettings(edited).row());
    refreshButtons();
}

void RemoteConnectionsDialog::editConnection()
{
    const QModelIndex current = ui->remoteConnectionsListView->currentIndex();
    const RemoteLaunchSettings entry = m_model->settingsAt(current);
    if (entry.hostName.isNull())
        return;
    RemoteLaunchSettings edited;
    if (!editEntry(entry, &edited))
        return;
    m_model->replaceSettings(current, edited);

    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    if (config->remoteLaunchEnabled() && config->currentRemoteLaunchSettings().id == edited.id) {
        if (askYesNo(this, tr("Connection configuration"),
                                    tr("Your changes will be applied once this connection is restarted. "
                                       "Would you like to restart the connection now?"))) {
            config->setCurrentRemoteLaunchSettings(edited);
            RemoteLaunchManager::requestConnect();
        }
    }
    config->updateRemoteLaunchSettings(edited);
}

void RemoteConnectionsDialog::removeConnection()
{
    const QModelIndex current = ui->remoteConnectionsListView->currentIndex();
    if (!current.isValid())
        return;
    KyrConfig *config = KyrConfig::instance();
    const RemoteLaunchSettings entry = m_model->settingsAt(current);
    if (config && config->remoteLaunchEnabled() && config->currentRemoteLaunchSettings().id == entry.id) {
        if (!askYesNo(this, tr("Connection configuration"),
                                     tr("You are about to remove the active connection. Kyr will disconnect "
                                        "from the remote host. Continue?")))
            return;
        RemoteLaunchManager::instance()->turnOff();
    }
    m_model->removeSettings(current);
    refreshButtons();
}

void RemoteConnectionsDialog::moveCurrent(int step)
{
    const QModelIndex current = ui->remoteConnectionsListView->currentIndex();
    if (!current.isValid())
        return;
    const int target = current.row() + step;
    if (target < 0 || target >= m_model->rowCount())
        return;
    const QModelIndex other = m_model->index(target, 0);
    const RemoteLaunchSettings a = m_model->settingsAt(current);
    const RemoteLaunchSettings b = m_model->settingsAt(other);
    m_model->replaceSettings(current, b);
    m_model->replaceSettings(other, a);
    selectRow(target);
    refreshButtons();
}

void RemoteConnectionsDialog::moveUp()
{
    moveCurrent(-1);
}

void RemoteConnectionsDialog::moveDown()
{
    moveCurrent(+1);
}

void RemoteConnectionsDialog::closeClicked()
{
    accept();
}

void RemoteConnectionsDialog::reject()
{
    accept();
}

void RemoteConnectionsDialog::accept()
{
    if (m_closing)
        return;
    m_closing = true;
    if (KyrConfig *config = KyrConfig::instance()) {
        config->setRemoteLaunchSettings(m_model->settingsList());
        config->saveAll();
    }
    QDialog::accept();
    m_closing = false;
}

#include "moc_remoteconnectionsdialog.cpp"
