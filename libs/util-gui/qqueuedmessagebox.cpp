#include "libs/util-gui/qqueuedmessagebox.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QPushButton>


QQueuedMessageBox::QQueuedMessageBox(QMessageBox *box, QObject *parent) : QQueuedRunnable(parent), m_box(box)
{
    qRegisterMetaType<QMessageBox::StandardButton>("QMessageBox::StandardButton");
}

QQueuedMessageBox::~QQueuedMessageBox()
{
    if (m_box)
        m_box->deleteLater();
}

void QQueuedMessageBox::critical(QWidget *parent, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                 QObject *receiver, const char *member)
{
    showNewMessageBox(parent, QMessageBox::Critical, title, text, buttons, defaultButton, receiver, member, nullptr,
                      nullptr);
}

void QQueuedMessageBox::warning(QWidget *parent, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                QObject *receiver, const char *member)
{
    showNewMessageBox(parent, QMessageBox::Warning, title, text, buttons, defaultButton, receiver, member, nullptr,
                      nullptr);
}

void QQueuedMessageBox::information(QWidget *parent, const QString &title, const QString &text,
                                    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                    QObject *receiver, const char *member)
{
    showNewMessageBox(parent, QMessageBox::Information, title, text, buttons, defaultButton, receiver, member,
                      nullptr, nullptr);
}

void QQueuedMessageBox::question(QWidget *parent, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                 QObject *yesReceiver, const char *yesMember, QObject *noReceiver, const char *noMember)
{
    showNewMessageBox(parent, QMessageBox::Question, title, text, buttons, defaultButton, yesReceiver, yesMember,
                      noReceiver, noMember);
}

void QQueuedMessageBox::showNewMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                          const QString &text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton, QObject *receiver,
                                          const char *member, QObject *receiver2, const char *member2)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::NoButton, parent,
                                Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    QDialogButtonBox *buttonBox = box->findChild<QDialogButtonBox *>();
    for (uint mask = QMessageBox::Ok; mask <= QMessageBox::RestoreDefaults; mask <<= 1) {
        if (!(buttons & mask))
            continue;
        const auto standard = QMessageBox::StandardButton(mask);
        QPushButton *button = box->addButton(standard);
        if (box->defaultButton())
            continue;
        const bool accepts = buttonBox && buttonBox->buttonRole(button) == QDialogButtonBox::AcceptRole;
        if ((defaultButton == QMessageBox::NoButton && accepts) || defaultButton == standard)
            box->setDefaultButton(button);
    }
    auto *queued = new QQueuedMessageBox(box, parent);
    if (icon == QMessageBox::Question) {
        if (receiver && member)
            connect(queued, SIGNAL(yes()), receiver, member);
        if (receiver2 && member2)
            connect(queued, SIGNAL(no()), receiver2, member2);
    } else if (receiver && member) {
        connect(queued, SIGNAL(finished(QMessageBox::StandardButton)), receiver, member);
    }
    queued->enqueue(0);
}

void QQueuedMessageBox::run()
{
    if (!m_box)
        return;
    const int code = m_box->exec();
    QAbstractButton *clicked = m_box ? m_box->clickedButton() : nullptr;
    QMessageBox::StandardButton result = QMessageBox::NoButton;
    if (code != -1 && m_box && clicked)
        result = m_box->standardButton(clicked);
    emit finished(result);
    if (!m_box || !clicked)
        return;
    const QMessageBox::ButtonRole role = m_box->buttonRole(clicked);
    if (role == QMessageBox::YesRole)
        emit yes();
    else if (role == QMessageBox::NoRole)
        emit no();
}

#include "moc_qqueuedmessagebox.cpp"
