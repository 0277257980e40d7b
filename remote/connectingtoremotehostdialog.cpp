#include "remote/connectingtoremotehostdialog.h"

#include "remote/autoterminalwidget.h"
#include "remote/remoteportal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

ConnectingToRemoteHostDialog::ConnectingToRemoteHostDialog(const QString &host, QWidget *parent)
    : FixedHeightDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("ConnectingToRemoteHostDialog"));
    setWindowTitle(QStringLiteral("Connect to Remote Host"));
    resize(492, 319);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *layout = new QVBoxLayout(this);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    // What the far side or the SSH client said is shown as it is.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                            | Qt::LinksAccessibleByKeyboard);
    m_messageLabel->setText(QStringLiteral("Connecting..."));
    layout->addWidget(m_messageLabel);

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setMaximum(0);
    m_progressBar->setValue(-1);
    m_progressBar->setTextVisible(false);
    layout->addWidget(m_progressBar);

    m_terminalWidget = new AutoTerminalWidget(this);
    m_terminalWidget->setObjectName(QStringLiteral("terminalWidget"));
    layout->addWidget(m_terminalWidget);

    m_cbxDiscardRequest = new QCheckBox(this);
    m_cbxDiscardRequest->setObjectName(QStringLiteral("cbxDiscardRequest"));
    m_cbxDiscardRequest->setText(QStringLiteral("Discard reverse connect request"));
    layout->addWidget(m_cbxDiscardRequest, 0, Qt::AlignRight);

    m_buttonBox = new QDialogButtonBox(this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setOrientation(Qt::Horizontal);
    m_buttonBox->setStandardButtons(QDialogButtonBox::Cancel);
    layout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(m_terminalWidget, &AutoTerminalWidget::visibilityChanged, this,
            &ConnectingToRemoteHostDialog::updateFixedHeightConstraint);

    setMessage(QStringLiteral("Connecting to %1 ...").arg(m_host));
    m_progressBar->show();

    m_buttonBox->setEnabled(true);
    m_buttonBox->clear();
    m_cancelButton = m_buttonBox->addButton(QStringLiteral("Cancel"), QDialogButtonBox::ActionRole);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    m_cbxDiscardRequest->hide();
    resize(sizeHint());
}

ConnectingToRemoteHostDialog::~ConnectingToRemoteHostDialog() = default;

QString ConnectingToRemoteHostDialog::message() const
{
    return m_messageLabel->text();
}

void ConnectingToRemoteHostDialog::setMessage(const QString &text)
{
    m_messageLabel->setText(text);
}

void ConnectingToRemoteHostDialog::replaceButtonsByOk()
{
    m_buttonBox->clear();
    m_cancelButton = nullptr;
    m_buttonBox->setStandardButtons(QDialogButtonBox::Ok);
    // The connection's outcome shows: Return and Enter press OK, in the
    // terminal pane too.
    QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    m_terminalWidget->setReturnPresses(ok);
}

void ConnectingToRemoteHostDialog::finish()
{
    if (m_offerDiscard) {
        m_cbxDiscardRequest->setChecked(true);
        m_cbxDiscardRequest->show();
    }
    m_progressBar->hide();
    replaceButtonsByOk();
}

void ConnectingToRemoteHostDialog::showTerminalOf(RemotePortal *portal)
{
    m_terminalWidget->reset();
    Terminal *terminal = portal ? portal->terminal() : nullptr;
    if (!terminal) {
        m_terminalWidget->hide();
        return;
    }
    m_terminalWidget->setTerminal(terminal);
    m_terminalWidget->show();
}

void ConnectingToRemoteHostDialog::showSuccess()
{
    setMessage(QStringLiteral("Connected to %1.").arg(m_host));
    m_progressBar->hide();
    replaceButtonsByOk();
    m_terminalWidget->showTerminal();
    setModal(false);
    setWindowModality(Qt::NonModal);
}

void ConnectingToRemoteHostDialog::showFailure(const QString &reason)
{
    if (reason.isEmpty())
        setMessage(QStringLiteral("Connection to %1 failed.").arg(m_host));
    else
        setMessage(QStringLiteral("Connection to %1 failed.\n\n%2").arg(m_host, reason));
    finish();
}

void ConnectingToRemoteHostDialog::showCancelled()
{
    setMessage(QStringLiteral("Connection to %1 cancelled.").arg(m_host));
    finish();
}

bool ConnectingToRemoteHostDialog::isDiscardRequested() const
{
    return m_cbxDiscardRequest->isChecked();
}

void ConnectingToRemoteHostDialog::reject()
{
    if (QPushButton *ok = m_buttonBox->button(QDialogButtonBox::Ok))
        ok->click();
    else if (m_cancelButton)
        m_cancelButton->click();
}

void ConnectingToRemoteHostDialog::updateFixedHeightConstraint(bool visible)
{
    setFixedHeightConstraint(!visible);
}

#include "moc_connectingtoremotehostdialog.cpp"
