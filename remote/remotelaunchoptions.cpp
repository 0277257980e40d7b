#include "remote/remotelaunchoptions.h"

#include "common/textexpansion.h"
#include "libs/util-gui/filedialog.h"
#include "libs/util/pathstring.h"
#include "remote/testremotelaunchdialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// A label holding one link that is one Tab stop: Tab into it marks its link
// at once (a label marks a link only at the Tab after the one that brought
// the keyboard in, so the keyboard seemed to stay on an unmarked label),
// and the next Tab goes on.
class OneStopLinkLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        QLabel::focusInEvent(event);
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            focusNextPrevChild(event->reason() == Qt::TabFocusReason);
    }
};

} // namespace

namespace Ui {

// The dialog's form: widgets under fixed object names.
class RemoteLaunchOptions
{
public:
    QVBoxLayout *verticalLayout = nullptr;
    QWidget *gridWidget = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *connectionNameLabel = nullptr;
    QLineEdit *connectionName = nullptr;
    QLabel *hostnameLabel = nullptr;
    QLineEdit *hostname = nullptr;
    QLabel *multiHopHelpLabel = nullptr;
    QLabel *pathToKyrLabel = nullptr;
    QLineEdit *pathToKyr = nullptr;
    QLabel *userScriptLabel = nullptr;
    QLineEdit *userScript = nullptr;
    QLabel *privateKeyLabel = nullptr;
    QLineEdit *privateKeyPath = nullptr;
    QToolButton *selectPrivateKeyFileButton = nullptr;
    QCheckBox *alwaysLookForSourceFilesLocally = nullptr;
    QLabel *keepAlivePacketLabel = nullptr;
    QCheckBox *keepAlivePacketEnableCheckBox = nullptr;
    QLabel *keepAlivePacketIntervalLabel = nullptr;
    QSpinBox *keepAlivePacketIntervalSpinBox = nullptr;
    QCheckBox *proxyThroughLoginNodeCheckBox = nullptr;
    QPushButton *testRemoteLaunchButton = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("RemoteLaunchOptions"));
        dialog->resize(818, 358);
        dialog->setModal(true);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

        gridWidget = new QWidget(dialog);
        gridWidget->setObjectName(QStringLiteral("gridWidget"));
        gridLayout = new QGridLayout(gridWidget);
        gridLayout->setObjectName(QStringLiteral("gridLayout"));
        gridLayout->setContentsMargins(0, 0, 0, 0);

        const Qt::Alignment labelAlignment = Qt::AlignRight | Qt::AlignVCenter;
        auto label = [&](const char *name, int row) {
            auto *l = new QLabel(gridWidget);
            l->setObjectName(QLatin1String(name));
            l->setAlignment(labelAlignment);
            gridLayout->addWidget(l, row, 0, labelAlignment);
            return l;
        };
        auto lineEdit = [&](const char *name) {
            auto *e = new QLineEdit(gridWidget);
            e->setObjectName(QLatin1String(name));
            return e;
        };

        connectionNameLabel = label("connectionNameLabel", 0);
        connectionName = lineEdit("connectionName");
        gridLayout->addWidget(connectionName, 0, 1);

        hostnameLabel = label("hostnameLabel", 1);
        hostname = lineEdit("hostname");
        gridLayout->addWidget(hostname, 1, 1);

        multiHopHelpLabel = new OneStopLinkLabel(gridWidget);
        multiHopHelpLabel->setObjectName(QStringLiteral("multiHopHelpLabel"));
        multiHopHelpLabel->setTextFormat(Qt::RichText);
        multiHopHelpLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        gridLayout->addWidget(multiHopHelpLabel, 2, 1);

        pathToKyrLabel = label("pathToKyrLabel", 3);
        pathToKyrLabel->setTextFormat(Qt::PlainText);
        pathToKyr = lineEdit("pathToKyr");
        gridLayout->addWidget(pathToKyr, 3, 1);

        userScriptLabel = label("userScriptLabel", 4);
        userScript = lineEdit("userScript");
        gridLayout->addWidget(userScript, 4, 1);

        privateKeyLabel = label("privateKeyLabel", 5);
        auto *keyRow = new QHBoxLayout;
        keyRow->setObjectName(QStringLiteral("privateKeyLayout"));
        privateKeyPath = lineEdit("privateKeyPath");
        selectPrivateKeyFileButton = new QToolButton(gridWidget);
        selectPrivateKeyFileButton->setObjectName(QStringLiteral("selectPrivateKeyFileButton"));
        selectPrivateKeyFileButton->setIcon(QIcon(QStringLiteral(":/folder.png")));
        keyRow->addWidget(privateKeyPath);
        keyRow->addWidget(selectPrivateKeyFileButton);
        gridLayout->addLayout(keyRow, 5, 1);

        alwaysLookForSourceFilesLocally = new QCheckBox(gridWidget);
        alwaysLookForSourceFilesLocally->setObjectName(QStringLiteral("alwaysLookForSourceFilesLocally"));
        gridLayout->addWidget(alwaysLookForSourceFilesLocally, 6, 1);

        keepAlivePacketLabel = label("keepAlivePacketLabel", 7);
        keepAlivePacketEnableCheckBox = new QCheckBox(gridWidget);
        keepAlivePacketEnableCheckBox->setObjectName(QStringLiteral("keepAlivePacketEnableCheckBox"));
        gridLayout->addWidget(keepAlivePacketEnableCheckBox, 7, 1);

        keepAlivePacketIntervalLabel = label("keepAlivePacketIntervalLabel", 8);
        keepAlivePacketIntervalSpinBox = new QSpinBox(gridWidget);
        keepAlivePacketIntervalSpinBox->setObjectName(QStringLiteral("keepAlivePacketIntervalSpinBox"));
        keepAlivePacketIntervalSpinBox->setMinimum(1);
        keepAlivePacketIntervalSpinBox->setMaximum(99);
        keepAlivePacketIntervalSpinBox->setValue(30);
        gridLayout->addWidget(keepAlivePacketIntervalSpinBox, 8, 1);

        proxyThroughLoginNodeCheckBox = new QCheckBox(gridWidget);
        proxyThroughLoginNodeCheckBox->setObjectName(QStringLiteral("proxyThroughLoginNodeCheckBox"));
        proxyThroughLoginNodeCheckBox->setChecked(true);
        gridLayout->addWidget(proxyThroughLoginNodeCheckBox, 9, 1);

        verticalLayout->addWidget(gridWidget);

        auto *testRow = new QHBoxLayout;
        testRow->setObjectName(QStringLiteral("testLayout"));
        testRow->addItem(new QSpacerItem(445, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
        testRemoteLaunchButton = new QPushButton(dialog);
        testRemoteLaunchButton->setObjectName(QStringLiteral("testRemoteLaunchButton"));
        testRemoteLaunchButton->setAutoDefault(false);
        testRow->addWidget(testRemoteLaunchButton);
        verticalLayout->addLayout(testRow);

        verticalLayout->addItem(new QSpacerItem(6, 24, QSizePolicy::Minimum, QSizePolicy::Fixed));

        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
        verticalLayout->addWidget(buttonBox);

        connectionNameLabel->setBuddy(connectionName);
        hostnameLabel->setBuddy(hostname);
        pathToKyrLabel->setBuddy(pathToKyr);
        userScriptLabel->setBuddy(userScript);
        privateKeyLabel->setBuddy(privateKeyPath);
        keepAlivePacketLabel->setBuddy(keepAlivePacketEnableCheckBox);
        keepAlivePacketIntervalLabel->setBuddy(keepAlivePacketIntervalSpinBox);

        QWidget::setTabOrder(connectionName, hostname);
        // The gateway help's link stands below the host name.
        QWidget::setTabOrder(hostname, multiHopHelpLabel);
        QWidget::setTabOrder(multiHopHelpLabel, pathToKyr);
        QWidget::setTabOrder(pathToKyr, userScript);
        QWidget::setTabOrder(userScript, privateKeyPath);
        QWidget::setTabOrder(privateKeyPath, selectPrivateKeyFileButton);
        QWidget::setTabOrder(selectPrivateKeyFileButton, alwaysLookForSourceFilesLocally);
        QWidget::setTabOrder(alwaysLookForSourceFilesLocally, keepAlivePacketEnableCheckBox);
        QWidget::setTabOrder(keepAlivePacketEnableCheckBox, keepAlivePacketIntervalSpinBox);
        QWidget::setTabOrder(keepAlivePacketIntervalSpinBox, proxyThroughLoginNodeCheckBox);
        QWidget::setTabOrder(proxyThroughLoginNodeCheckBox, testRemoteLaunchButton);

        retranslateUi(dialog);
    }

    static QString tr(const char *text) { return QCoreApplication::translate("RemoteLaunchOptions", text); }

    void retranslateUi(QDialog *dialog)
    {
        dialog->setWindowTitle(tr("Vedavo Devoze Settings"));
        connectionNameLabel->setText(tr("Connection Name:"));
        connectionName->setToolTip(tr("<html><head/><body><p>An Optional name for the connection.</p>"
                                      "<p>If no name is provided <span style=\" font-style:italic;\">Host Name</span>"
                                      " will be used.</p></body></html>"));
        connectionName->setPlaceholderText(tr("Optional"));
        hostnameLabel->setText(tr("&Host Name:"));
        hostname->setToolTip(tr("The host name of the machine to connect to."));
        multiHopHelpLabel->setText(
            tr("<a href=\"#multi-hop-help\">How do I connect via a gateway (multi-hop)?</a>"));
        pathToKyrLabel->setText(tr("Remote &Installation Directory:"));
        pathToKyr->setToolTip(tr("The path to the Tavik Corveth installation on the remote machine."));
        // OK and Test wait for it, as they wait for the host name.
        pathToKyr->setPlaceholderText(tr("Required"));
        userScriptLabel->setText(tr("Remote &Script:"));
        userScript->setToolTip(
            tr("<html><head/><body>"
               "<p>A path to a script (on the remote host) to be sourced before starting the Tavik Corveth "
               "remote daemon.</p>"
               "<p>This can be used to load modules, set environment variables, etc.</p>"
               "<p><span style=\" font-style:italic;\">Note: </span>"
               "<span style=\" font-family:'Courier New'; font-style:italic;\">&lt;remote-install-dir&gt;/remote-init</span>"
               "<span style=\" font-style:italic;\"> and </span>"
               "<span style=\" font-family:'Courier New'; font-style:italic;\">$MORVANE_CONFIG_DIR/remote-init</span>"
               "<span style=\" font-style:italic;\"> will be sourced automatically on the remote host.</span></p>"
               "<p><span style=\" font-style:italic;\">(</span>"
               "<span style=\" font-family:'Courier New'; font-style:italic;\">$MORVANE_CONFIG_DIR</span>"
               "<span style=\" font-style:italic;\"> defaults to </span>"
               "<span style=\" font-family:'Courier New'; font-style:italic;\">~/.morvane</span>"
               "<span style=\" font-style:italic;\">.)</span></p>"
               "</body></html>"));
        userScript->setPlaceholderText(tr("Optional"));
        privateKeyLabel->setText(tr("Private &Key:"));
        privateKeyPath->setToolTip(
            tr("An optional file (on the local machine) that is used as private key for the SSH connection."));
        privateKeyPath->setPlaceholderText(tr("Optional"));
        selectPrivateKeyFileButton->setToolTip(tr("Browse for the private key file."));
        selectPrivateKeyFileButton->setText(QString());
        alwaysLookForSourceFilesLocally->setText(tr("Always &look for source files locally"));
        keepAlivePacketLabel->setText(tr("KeepAlive Packets:"));
        keepAlivePacketEnableCheckBox->setText(tr("&Enable"));
        keepAlivePacketEnableCheckBox->setToolTip(
            tr("<html><head/><body><p>Check this box to enable KeepAlive packets. These are placeholder packets "
               "sent on regular intervals to keep some SSH connections from timing out.</p>"
               "<p>The interval can be configured from the spin box below.</p></body></html>"));
        keepAlivePacketIntervalLabel->setText(tr("I&nterval:"));
        keepAlivePacketIntervalSpinBox->setSuffix(tr(" seconds"));
        proxyThroughLoginNodeCheckBox->setText(tr("&Proxy through login node"));
        proxyThroughLoginNodeCheckBox->setToolTip(
            tr("<html><head/><body><p>Whether to use the local RSA key to connect to both the login and the "
               "batch nodes.</p><p>This is equivalent to <span style=\" font-weight:600;\">not</span> setting "
               "MORVANE_NO_SSH_PROXYCOMMAND.</p><p>When the option is not set, Kyr will first try to connect to "
               "the login node, and then use the RSA key on the remote SSH configuration folder to connect to "
               "the batch node.</p></body></html>"));
        testRemoteLaunchButton->setText(tr("&Test Vedavo Devoze"));
    }
};

} // namespace Ui

RemoteLaunchOptions::RemoteLaunchOptions(QWidget *parent, const RemoteLaunchSettings &settings)
    : FixedHeightDialog(parent)
    , ui(new Ui::RemoteLaunchOptions)
    , m_id(settings.id)
{
    ui->setupUi(this);
    connect(ui->hostname, &QLineEdit::textChanged, this, &RemoteLaunchOptions::updateConnectionNamePlaceholder);
    connect(ui->multiHopHelpLabel, &QLabel::linkActivated, this, &RemoteLaunchOptions::showMultiHopHelp);
    connect(ui->buttonBox, &QDialogButtonBox::helpRequested, this, &RemoteLaunchOptions::helpRequested);
    // A character's width of room either side of the test button's text
    // beyond the style's margin: the style's own size leaves the long text
    // touching the button's edges.
    QPushButton *test = ui->testRemoteLaunchButton;
    const int room = test->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, test)
                     + test->fontMetrics().averageCharWidth();
    test->setMinimumWidth(test->fontMetrics().size(Qt::TextShowMnemonic, test->text()).width() + 2 * room);

    m_hostTemplate = RemoteLaunchSettings::hostTemplate();
    ui->hostname->setText(m_hostTemplate);
    ui->hostname->selectAll();

    connect(ui->testRemoteLaunchButton, &QPushButton::clicked, this, &RemoteLaunchOptions::testRemoteLaunch);
    connect(ui->selectPrivateKeyFileButton, &QToolButton::clicked, this,
            &RemoteLaunchOptions::selectPrivateKeyFileDialog);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->hostname, &QLineEdit::textChanged, this, &RemoteLaunchOptions::updateEnabledStates);
    connect(ui->pathToKyr, &QLineEdit::textChanged, this, &RemoteLaunchOptions::updateEnabledStates);
    connect(ui->keepAlivePacketEnableCheckBox, &QCheckBox::stateChanged, this,
            &RemoteLaunchOptions::updateEnabledStates);

    const bool existing = !settings.hostName.isNull();
    if (existing) {
        ui->connectionName->setText(settings.connectionName);
        ui->hostname->setText(settings.hostName);
        ui->pathToKyr->setText(settings.installDirectory);
        ui->userScript->setText(settings.remoteScript);
        ui->privateKeyPath->setText(settings.privateKeyPath);
        ui->alwaysLookForSourceFilesLocally->setChecked(settings.alwaysLookForSourceFilesLocally);
        ui->proxyThroughLoginNodeCheckBox->setChecked(settings.proxyThroughLoginNode);
        if (settings.keepAliveInterval > 0) {
            ui->keepAlivePacketEnableCheckBox->setChecked(true);
            ui->keepAlivePacketIntervalSpinBox->setValue(settings.keepAliveInterval);
        } else {
            ui->keepAlivePacketEnableCheckBox->setChecked(false);
            ui->keepAlivePacketIntervalSpinBox->setValue(-settings.keepAliveInterval);
        }
    }

    updateEnabledStates();
    if (!existing)
        ui->hostname->setFocus();
}

RemoteLaunchOptions::~RemoteLaunchOptions()
{
    delete ui;
}

RemoteLaunchSettings RemoteLaunchOptions::settings() const
{
    RemoteLaunchSettings result;
    result.id = m_id;
    result.connectionName = ui->connectionName->text();
    result.hostName = ui->hostname->text();
    result.installDirectory = RemoteLaunchSettings::normalizedInstallDirectory(ui->pathToKyr->text());
    result.privateKeyPath = ui->privateKeyPath->text();
    result.remoteScript = ui->userScript->text();
    result.configFilename = QString();
    result.alwaysLookForSourceFilesLocally = ui->alwaysLookForSourceFilesLocally->isChecked();
    result.proxyThroughLoginNode = ui->proxyThroughLoginNodeCheckBox->isChecked();
    const int interval = ui->keepAlivePacketIntervalSpinBox->value();
    result.keepAliveInterval = ui->keepAlivePacketEnableCheckBox->isChecked() ? interval : -interval;
    return result;
}

QString RemoteLaunchOptions::multiHopHelpText()
{
    return QCoreApplication::translate(
        "RemoteLaunchOptions",
        "<p>To login via one or more intermediate hosts (e.g. a gateway) enter the host names in order, "
        "separated by spaces, e.g.<br/><code>user@gateway.example.com user@cluster.example.com</code></p>"
        "<p><i>Note: You must be able to login to the third and subsequent hosts without a password.</i></p>");
}

void RemoteLaunchOptions::testRemoteLaunch()
{
    TestRemoteLaunchDialog test(settings(), this);
    connect(&test, &TestRemoteLaunchDialog::launchAssistant, this, &RemoteLaunchOptions::launchAssistant);
    test.startTest();
    test.exec();
}

void RemoteLaunchOptions::updateEnabledStates()
{
    const bool hostGiven = RemoteLaunchSettings::isHostEntered(ui->hostname->text(), m_hostTemplate);
    const bool canAccept = hostGiven && !ui->pathToKyr->text().trimmed().isEmpty();

    for (QWidget *w : {static_cast<QWidget *>(ui->pathToKyrLabel), static_cast<QWidget *>(ui->pathToKyr),
                       static_cast<QWidget *>(ui->userScriptLabel), static_cast<QWidget *>(ui->userScript),
                       static_cast<QWidget *>(ui->privateKeyLabel), static_cast<QWidget *>(ui->privateKeyPath),
                       static_cast<QWidget *>(ui->selectPrivateKeyFileButton),
                       static_cast<QWidget *>(ui->alwaysLookForSourceFilesLocally)})
        w->setEnabled(hostGiven);

    ui->testRemoteLaunchButton->setEnabled(canAccept);
    if (QPushButton *ok = ui->buttonBox->button(QDialogButtonBox::Ok))
        ok->setEnabled(canAccept);

    ui->keepAlivePacketIntervalSpinBox->setEnabled(ui->keepAlivePacketEnableCheckBox->isChecked());
}

void RemoteLaunchOptions::selectPrivateKeyFileDialog()
{
    const QString current = expandEnvironmentVariables(ui->privateKeyPath->text());
    // OpenSSH reads its own key files (id_*, PEM); there is no other key
    // format on this platform.
    const QString filter = tr("Private Keys (id_* *.pem *.key)") + QStringLiteral(";;") + tr("All Files(*)");
    const QString chosen = FileDialog::getLocalOpenFileName(this, tr("Select Private Key File"),
                                                            PathString(current).path(), filter);
    if (!chosen.isEmpty())
        ui->privateKeyPath->setText(chosen);
}

void RemoteLaunchOptions::updateConnectionNamePlaceholder()
{
    const QString host = ui->hostname->text();
    if (host.isEmpty() || host == m_hostTemplate)
        ui->connectionName->setPlaceholderText(tr("Optional"));
    else
        ui->connectionName->setPlaceholderText(host);
}

void RemoteLaunchOptions::showMultiHopHelp(const QString &link)
{
    Q_UNUSED(link)
    QWhatsThis::showText(QCursor::pos(), multiHopHelpText(), ui->multiHopHelpLabel);
}

void RemoteLaunchOptions::helpRequested()
{
    emit launchAssistant(
        QStringLiteral("tavik_corveth/connecting_to_a_remote_system/index.html#connecting-to-a-remote-system"));
}

#include "moc_remotelaunchoptions.cpp"
