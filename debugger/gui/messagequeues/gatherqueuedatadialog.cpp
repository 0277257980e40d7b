#include "debugger/gui/messagequeues/gatherqueuedatadialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

GatherQueueDataDialog::GatherQueueDataDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GatherQueueDataDialog"));
    setWindowTitle(tr("Message Queues"));
    resize(270, 141);
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("vboxLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("textLabel3"));
    label->setMinimumHeight(80);
    label->setWordWrap(false);
    label->setText(tr("<p align=\"center\"><b>Please Wait...<br>Gathering data</b></p>"));
    layout->addWidget(label);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("hboxLayout"));
    buttons->setSpacing(6);
    buttons->addItem(new QSpacerItem(80, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_cancelButton = new QPushButton(tr("&Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("mCancelButton"));
    m_cancelButton->setShortcut(QKeySequence(tr("Alt+C, Esc")));
    buttons->addWidget(m_cancelButton);
    buttons->addItem(new QSpacerItem(80, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(buttons);
    connect(m_cancelButton, &QPushButton::released, this, &GatherQueueDataDialog::cancelClicked);
}

void GatherQueueDataDialog::cancelClicked()
{
    emit cancelMessageQueueRequest();
}

void GatherQueueDataDialog::closeEvent(QCloseEvent *) {}
