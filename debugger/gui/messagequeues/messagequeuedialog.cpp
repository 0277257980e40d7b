#include "debugger/gui/messagequeues/messagequeuedialog.h"

#include "debugger/model/vprocessgroup.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

MessageQueueDialog::MessageQueueDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MessageQueueDialog"));
    setWindowTitle(tr("Message Queues"));
    auto *layout = new QVBoxLayout(this);
    m_notice = new QLabel(this);
    m_notice->setWordWrap(true);
    layout->addWidget(m_notice);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Help | QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [this] { emit launchAssistant(QStringLiteral("kyr/message_queues.html")); });
    layout->addWidget(buttons);
    currentGroupChanged();
}

QString MessageQueueDialog::noticeText() const { return m_notice->text(); }

void MessageQueueDialog::currentGroupChanged()
{
    VProcessGroup *group = VProcessGroup::current();
    setWindowTitle(group ? tr("Message Queues - %1").arg(group->name()) : tr("Message Queues"));
}

void MessageQueueDialog::setLibraryLoadFailed(bool failed)
{
    m_libraryLoadFailed = failed;
    m_notice->setText(failed ? tr("The message queues could not be read: no message-queue library could be loaded.")
                             : QString());
}

void MessageQueueDialog::clear() { setLibraryLoadFailed(false); }
