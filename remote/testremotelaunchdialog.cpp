#include "remote/testremotelaunchdialog.h"

#include "remote/autoterminalwidget.h"
#include "remote/remoteportal.h"

#include <QDialogButtonBox>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QVBoxLayout>

TestRemoteLaunchDialog::TestRemoteLaunchDialog(const RemoteLaunchSettings &settings, QWidget *parent)
    : FixedHeightDialog(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("TestRemoteLaunchDialog"));
    setWindowTitle(tr("Test Vedavo Devoze"));
    resize(569, 180);
    // Free sideways as well: the size grip, shown with the terminal, takes
    // no wider than a window's size hint whose policy is fixed that way, so
    // its corner would follow the pointer down only.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("label"));
    m_label->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignTop);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The daemon's answer and the failure reasons are shown as they are.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setText(tr("Testing..."));
    layout->addWidget(m_label);

    m_terminalWidget = new AutoTerminalWidget(this);
    m_terminalWidget->setObjectName(QStringLiteral("terminalWidget"));
    layout->addWidget(m_terminalWidget);

    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setStandardButtons(QDialogButtonBox::Cancel);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TestRemoteLaunchDialog::timeout);
    // While the user answers a login prompt the time does not run.
    connect(m_terminalWidget, &AutoTerminalWidget::newPrompt, &m_timer, &QTimer::stop);
    connect(m_terminalWidget, &AutoTerminalWidget::returnPressed, this, &TestRemoteLaunchDialog::resumeTimer);
    connect(m_terminalWidget, &AutoTerminalWidget::visibilityChanged, this,
            &TestRemoteLaunchDialog::updateFixedHeightConstraint);
    // No Help button: F1 alone opens the page, as the Help button of the
    // connection's settings does.
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this, [this] { emit launchAssistant(helpPage()); });
}

QString TestRemoteLaunchDialog::helpPage()
{
    return QStringLiteral("tavik_corveth/connecting_to_a_remote_system/index.html#testing-a-connection");
}

TestRemoteLaunchDialog::~TestRemoteLaunchDialog()
{
    m_timer.stop();
    RemotePortal *portal = m_portal;
    m_portal = nullptr;
    if (portal) {
        disconnect(portal, nullptr, this, nullptr);
        m_terminalWidget->setTerminal(nullptr);
        delete portal;
    }
}

void TestRemoteLaunchDialog::startTest()
{
    if (m_portal)
        return;
    m_portal = new RemotePortal(m_settings.hostName, m_settings.installDirectory, m_settings.privateKeyPath,
                                m_settings.remoteScript, QStringList());
    m_portal->setProxyThroughLogin(m_settings.proxyThroughLoginNode);

    m_terminalWidget->setTerminal(m_portal->terminal());
    connect(m_portal, &QObject::destroyed, this, &TestRemoteLaunchDialog::resetTerminal);

    connect(m_portal, &RemotePortal::connectionSucceeded, this, &TestRemoteLaunchDialog::onConnectionSucceeded);
    connect(m_portal, &RemotePortal::connectionFailed, this, &TestRemoteLaunchDialog::onConnectionFailed);

    m_timer.start(TimeoutMs);
    m_portal->startConnection();
}

void TestRemoteLaunchDialog::showResult(const QString &text)
{
    m_resultShown = true;
    m_timer.stop();
    m_label->setText(text);
    m_buttonBox->clear();
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    // The test is over: Return and Enter press OK, in the terminal pane
    // too, whether or not its client still runs.
    QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    m_terminalWidget->setReturnPresses(ok);
}

void TestRemoteLaunchDialog::resumeTimer()
{
    if (!m_resultShown)
        m_timer.start();
}

void TestRemoteLaunchDialog::timeout()
{
    if (m_portal)
        disconnect(m_portal, nullptr, this, nullptr);
    showResult(tr("Vedavo Devoze test timed out.\n\nEnsure the host name and the path to %1 are correct.")
                   .arg(QStringLiteral("corveth-backend")));
}

void TestRemoteLaunchDialog::onConnectionFailed(const QString &reason)
{
    showResult(tr("Vedavo Devoze test failed.\n\n%1").arg(reason));
}

QString TestRemoteLaunchDialog::successMessage(const QString &answer)
{
    QString message = tr("Vedavo Devoze test completed successfully.");
    static const QRegularExpression details(
        QStringLiteral("hostname: \\|([^\\|]+)\\|\\nos: \\|([^\\|]+)\\|\\nversion: \\|([^\\|]+)\\|"));
    const QRegularExpressionMatch match = details.match(answer);
    if (match.hasMatch()) {
        // One pass, so a value holding "%1" is not substituted again.
        const QString lines = tr("\n\nHostname: %0\nOS: %1\nVersion: %2");
        const QStringList values{match.captured(1), match.captured(2), match.captured(3)};
        QString filled;
        for (int i = 0; i < lines.size(); ++i) {
            const QChar c = lines.at(i);
            if (c == QLatin1Char('%') && i + 1 < lines.size() && lines.at(i + 1) >= QLatin1Char('0')
                && lines.at(i + 1) <= QLatin1Char('2')) {
                filled += values.at(lines.at(i + 1).unicode() - '0');
                ++i;
            } else {
                filled += c;
            }
        }
        message += filled;
    }
    return message;
}

void TestRemoteLaunchDialog::onConnectionSucceeded()
{
    m_timer.stop();
    const QString answer = m_portal ? m_portal->testRemoteLaunch() : QString();
    showResult(successMessage(answer));
}

void TestRemoteLaunchDialog::resetTerminal()
{
    m_terminalWidget->setTerminal(nullptr);
}

void TestRemoteLaunchDialog::updateFixedHeightConstraint(bool visible)
{
    setFixedHeightConstraint(!visible);
}

#include "moc_testremotelaunchdialog.cpp"
