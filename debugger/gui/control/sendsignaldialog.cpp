#include "debugger/gui/control/sendsignaldialog.h"

#include "debugger/model/vprocessgroup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

struct KnownSignal
{
    int number;
    const char *name;
};

// The signals of the target systems, by their usual numbers.
const KnownSignal knownSignals[] = {
    {1, "SIGHUP"},   {2, "SIGINT"},   {3, "SIGQUIT"}, {4, "SIGILL"},   {5, "SIGTRAP"},   {6, "SIGABRT"},
    {7, "SIGBUS"},   {8, "SIGFPE"},   {9, "SIGKILL"}, {10, "SIGUSR1"}, {11, "SIGSEGV"},  {12, "SIGUSR2"},
    {13, "SIGPIPE"}, {14, "SIGALRM"}, {15, "SIGTERM"}, {17, "SIGCHLD"}, {18, "SIGCONT"}, {19, "SIGSTOP"},
    {20, "SIGTSTP"}, {24, "SIGXCPU"}, {25, "SIGXFSZ"}, {26, "SIGVTALRM"}, {27, "SIGPROF"},
};

} // namespace

SendSignalDialog::SendSignalDialog(QWidget *parent, VProcessGroup *group) : QDialog(parent)
{
    setWindowTitle(tr("Send a Signal"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    if (group)
        layout->addWidget(new QLabel(tr("Group: %1").arg(group->name().toHtmlEscaped()), this));
    auto *form = new QFormLayout();
    m_signals = new QComboBox(this);
    for (const KnownSignal &known : knownSignals)
        m_signals->addItem(QStringLiteral("%1 (%2)").arg(QLatin1String(known.name)).arg(known.number), known.number);
    m_signals->addItem(tr("Other"), 0);
    m_signals->setCurrentIndex(m_signals->findData(15));
    form->addRow(tr("Signal:"), m_signals);
    m_other = new QSpinBox(this);
    m_other->setRange(1, 127);
    form->addRow(tr("Other:"), m_other);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *toProcesses = buttons->addButton(tr("Send to processes"), QDialogButtonBox::AcceptRole);
    toProcesses->setObjectName(QStringLiteral("send_to_processes"));
    QPushButton *toDebuggers = buttons->addButton(tr("Send to debuggers"), QDialogButtonBox::AcceptRole);
    toDebuggers->setObjectName(QStringLiteral("send_to_debuggers"));
    QPushButton *cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    layout->addWidget(buttons);

    connect(toProcesses, &QPushButton::clicked, this, [this] { send(QStringLiteral("process")); });
    connect(toDebuggers, &QPushButton::clicked, this, [this] { send(QStringLiteral("debugger")); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_signals, qOverload<int>(&QComboBox::currentIndexChanged), this, &SendSignalDialog::updateOther);
    updateOther();
}

int SendSignalDialog::signalNumber() const
{
    const int number = m_signals->currentData().toInt();
    return number > 0 ? number : m_other->value();
}

void SendSignalDialog::send(const QString &target)
{
    m_target = target;
    accept();
}

void SendSignalDialog::updateOther()
{
    m_other->setEnabled(m_signals->currentData().toInt() == 0);
}
