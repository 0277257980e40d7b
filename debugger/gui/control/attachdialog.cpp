#include "debugger/gui/control/attachdialog.h"

#include "config/kyrconfig.h"
#include "debugger/gui/sessiondialogs/hostsdialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

AttachDialog::AttachDialog(QWidget *parent, const char *objectName, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    if (objectName)
        setObjectName(QString::fromLatin1(objectName));
    setModal(false);
    setSizeGripEnabled(true);
    resize(654, 505);

    auto *layout = new QVBoxLayout(this);
    auto *applicationRow = new QHBoxLayout;
    auto *applicationLabel = new QLabel(tr("&Application:"), this);
    mApplication = new QLineEdit(this);
    mApplication->setObjectName(QStringLiteral("mAppNameProcesses"));
    applicationLabel->setBuddy(mApplication);
    applicationRow->addWidget(applicationLabel);
    applicationRow->addWidget(mApplication);
    auto *changeConfig = new QPushButton(tr("&Change MPI..."), this);
    changeConfig->setObjectName(QStringLiteral("mChangeConfig"));
    applicationRow->addWidget(changeConfig);
    layout->addLayout(applicationRow);
    auto *hostsRow = new QHBoxLayout;
    auto *chooseHosts = new QPushButton(tr("Choose &Hosts..."), this);
    chooseHosts->setObjectName(QStringLiteral("mChooseHosts"));
    hostsRow->addWidget(chooseHosts);
    hostsRow->addStretch();
    layout->addLayout(hostsRow);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    auto *help = new QPushButton(tr("&Help"), this);
    help->setObjectName(QStringLiteral("helpPushButton"));
    mAttachButton = new QPushButton(tr("&Attach to..."), this);
    mAttachButton->setObjectName(QStringLiteral("mAttachButton"));
    mAttachButton->setDefault(true);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("mCancelButton"));
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(mAttachButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(changeConfig, &QPushButton::clicked, this, &AttachDialog::showOptions);
    connect(chooseHosts, &QPushButton::clicked, this, &AttachDialog::editHosts);
    connect(help, &QPushButton::clicked, this, [this] {
        emit launchAssistant(QStringLiteral("kyr/get_started_kyr/attaching_to_running_programs.html#index-2"));
    });
    connect(mAttachButton, &QPushButton::clicked, this, &AttachDialog::attachClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    updateAttachButton();
}

QString AttachDialog::applicationName() const
{
    return mApplication->text();
}

void AttachDialog::setAppName(const QString &name)
{
    mApplication->setText(name);
}

void AttachDialog::editHosts()
{
    KyrConfig *config = KyrConfig::instance();
    if (!config)
        return;
    HostsDialog dialog(this);
    connect(&dialog, &HostsDialog::launchAssistant, this, &AttachDialog::launchAssistant);
    dialog.setHosts(config->nodeMap());
    if (dialog.exec() == QDialog::Accepted)
        config->setNodeMap(dialog.hosts());
}

void AttachDialog::setRunning(bool running)
{
    mRunning = running;
    updateAttachButton();
}

void AttachDialog::updateAttachButton()
{
    // Only processes found by a scan can be attached to.
    mAttachButton->setEnabled(!mRunning && !mAttachList.isEmpty());
}

void AttachDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    emit showing();
}

void AttachDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    emit hiding();
}
