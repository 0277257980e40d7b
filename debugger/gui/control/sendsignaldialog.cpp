/*
 * Builds a form for choosing a signal number and a kind of receiver, and keeps both for the caller
 * to read once the dialog is accepted. The constructor fills the signal list from the target
 * system's description and words the labels for a group or a single process. Entries carry their
 * number as item data; the last carries 0, which makes signal() turn to the spin box. Either send
 * button sets the target before accepting.
 */
#include "debugger/gui/control/sendsignaldialog.h"

#include "common/productpaths.h"
#include "debugger/gui/nomenclature/nomenclature.h"
#include "debugger/model/vprocessgroup.h"
#include "gui/morphable.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The combo box lists the system's first signals only; the rest are sent
// by number under "Other".
constexpr int LastListedSendSignal = 31;

// Each link may be missing: no portal, no utilities or no valid description all lead to a
// default-constructed SystemInfo, so the caller needs no check of its own.
SystemInfo sendSignalTargetSystem()
{
    if (Portal *portal = Portal::instance()) {
        if (PortalUtils *utils = portal->portalUtils()) {
            const Maybe<SystemInfo> described = utils->getSystemInfo();
            if (described.isValid())
                return described.value();
        }
    }
    return SystemInfo();
}

} // namespace

// Holds the widgets as plain pointers; the dialog is their parent, so destroying this struct
// deletes no widget.
struct SendSignalDialog::Ui
{
    QComboBox *signalCombo = nullptr;
    QSpinBox *signalSpin = nullptr;
    QLabel *groupLabel = nullptr;
    QPushButton *helpPushButton = nullptr;
    QPushButton *sendToDebuggersButton = nullptr;
    QPushButton *sendToProcessesButton = nullptr;
    QPushButton *cancelButton = nullptr;

    void setupUi(QDialog *dialog)
    {
        dialog->setObjectName(QStringLiteral("SendSignalDialog"));
        dialog->resize(497, 82);
        dialog->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        dialog->setWindowTitle(SendSignalDialog::tr("Send a Signal"));
        auto *rows = new QVBoxLayout(dialog);

        auto *first = new QHBoxLayout;
        first->addWidget(new QLabel(SendSignalDialog::tr("Send"), dialog));
        signalCombo = new QComboBox(dialog);
        signalCombo->setObjectName(QStringLiteral("signalCombo"));
        signalCombo->setEditable(false);
        first->addWidget(signalCombo);
        signalSpin = new QSpinBox(dialog);
        signalSpin->setObjectName(QStringLiteral("signalSpin"));
        // Starts at 1, so the spin box cannot yield the 0 that marks the Other entry.
        signalSpin->setRange(1, 127);
        first->addWidget(signalSpin);
        auto *to = new QLabel(SendSignalDialog::tr("to"), dialog);
        to->setObjectName(QStringLiteral("label_2"));
        first->addWidget(to);
        groupLabel = new QLabel(QStringLiteral("TextLabel"), dialog);
        groupLabel->setObjectName(QStringLiteral("groupLabel"));
        first->addWidget(groupLabel);
        first->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        rows->addLayout(first);

        auto *second = new QHBoxLayout;
        auto button = [&](const char *name, const QString &text) {
            auto *made = new QPushButton(text, dialog);
            made->setObjectName(QString::fromLatin1(name));
            made->setAutoDefault(false);
            return made;
        };
        helpPushButton = button("helpPushButton", SendSignalDialog::tr("&Help"));
        second->addWidget(helpPushButton);
        second->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
        sendToDebuggersButton = button("sendToDebuggersButton", SendSignalDialog::tr("Send to debuggers"));
        second->addWidget(sendToDebuggersButton);
        sendToProcessesButton = button("sendToProcessesButton", SendSignalDialog::tr("Send to processes"));
        // The one button Enter may press by default, so Enter sends to the processes and not to
        // the debuggers.
        sendToProcessesButton->setAutoDefault(true);
        sendToProcessesButton->setDefault(true);
        second->addWidget(sendToProcessesButton);
        cancelButton = button("cancelButton", SendSignalDialog::tr("&Cancel"));
        second->addWidget(cancelButton);
        rows->addLayout(second);
    }
};

SendSignalDialog::SendSignalDialog(QWidget *parent, VProcessGroup *group)
    : FixedHeightDialog(parent), ui(std::make_unique<Ui>())
{
    ui->setupUi(this);
    setMaximumWidth(0);

    const int count = group ? group->size() : 0;
    // With the focus on a group the label gives its name and size, so four processes in a group
    // All read like All (4 processes); the plural is used from two up. In the other modes it names
    // a single process by rank, with -1 when there is no group.
    if (Morphable::focusMode() == 0) {
        const QString word = Nomenclature::processesTerm(false, count > 1, false, true);
        ui->groupLabel->setText((group ? group->name() : QString()) + tr(" (%1 %2)").arg(count).arg(word));
        ui->sendToProcessesButton->setText(tr("Send to %1").arg(word));
    } else {
        ui->groupLabel->setText(tr("%1 %2")
                                    .arg(Nomenclature::processesTerm(true, false, false, true))
                                    .arg(group ? group->currentProcessRank() : -1));
        ui->sendToProcessesButton->setText(
            tr("Send to %1").arg(Nomenclature::processesTerm(false, false, false, true)));
    }

    // Filled before the combo box is connected, so that filling shows no spin box.
    int number = 0;
    for (const Signal &known : sendSignalTargetSystem().signalList()) {
        // Numbers count from 1 by position, so the list must be in signal order without gaps. The
        // 31st signal is still added; at the 32nd the count passes the limit and the loop ends.
        if (++number > LastListedSendSignal)
            break;
        ui->signalCombo->addItem(QStringLiteral("%1 - %2").arg(number).arg(known.shortName), number);
    }
    // Must stay the last entry, because signalChosen() knows it by position while signal() knows
    // it by its data of 0.
    ui->signalCombo->addItem(tr("Other"), 0);
    ui->signalSpin->hide();
    ui->sendToDebuggersButton->setVisible(ProductPaths::instance()->isDebugMode());
    connect(ui->signalCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &SendSignalDialog::signalChosen);
    connect(ui->sendToProcessesButton, &QAbstractButton::clicked, this, &SendSignalDialog::sendToProcesses);
    connect(ui->sendToDebuggersButton, &QAbstractButton::clicked, this, &SendSignalDialog::sendToDebuggers);
    connect(ui->cancelButton, &QAbstractButton::clicked, this, &SendSignalDialog::cancelClicked);
    connect(ui->helpPushButton, &QAbstractButton::clicked, this, &SendSignalDialog::showHelp);
}

// Defaulted here, where Ui is complete, because the unique_ptr must be able to delete it.
SendSignalDialog::~SendSignalDialog() = default;

int SendSignalDialog::signal() const
{
    const int number = ui->signalCombo->currentData().toInt();
    return number != 0 ? number : ui->signalSpin->value();
}

void SendSignalDialog::signalChosen(int index)
{
    ui->signalSpin->setVisible(index == ui->signalCombo->count() - 1);
}

void SendSignalDialog::sendToProcesses()
{
    m_target = QStringLiteral("process");
    accept();
}

void SendSignalDialog::sendToDebuggers()
{
    m_target = QStringLiteral("debugger");
    accept();
}

void SendSignalDialog::cancelClicked()
{
    reject();
}

void SendSignalDialog::showHelp()
{
    emit launchAssistant(QStringLiteral("kyr/controlling_program_execution/signal_handling.html#send-signals"));
}

void SendSignalDialog::keyPressEvent(QKeyEvent *event)
{
    // Pressing D reveals the button for the rest of this dialog's life, even where debug mode is
    // off. The key still goes on to the base class, which keeps its own key handling.
    if (event->key() == Qt::Key_D)
        ui->sendToDebuggersButton->show();
    FixedHeightDialog::keyPressEvent(event);
}
