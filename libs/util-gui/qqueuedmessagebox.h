#pragma once

// A standard message box shown later: the static functions build it at once
// but it is shown, run modally and answered from the event loop, after the
// caller's current event. The answer reaches a receiver's slot, named by its
// signature string ("1autoRestart()"), through finished, yes and no.

#include "libs/util-gui/kyrutilgui_global.h"

#include "libs/util/qqueuedrunnable.h"

#include <QMessageBox>
#include <QPointer>

class KYR_UTIL_GUI_EXPORT QQueuedMessageBox : public QQueuedRunnable
{
    Q_OBJECT

public:
    static void critical(QWidget *parent, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                         QObject *receiver, const char *member);
    static void warning(QWidget *parent, const QString &title, const QString &text,
                        QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                        QObject *receiver, const char *member);
    static void information(QWidget *parent, const QString &title, const QString &text,
                            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                            QObject *receiver, const char *member);
    static void question(QWidget *parent, const QString &title, const QString &text,
                         QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                         QObject *yesReceiver, const char *yesMember, QObject *noReceiver, const char *noMember);

signals:
    void finished(QMessageBox::StandardButton button);
    void yes();
    void no();

private:
    QQueuedMessageBox(QMessageBox *box, QObject *parent);
    ~QQueuedMessageBox() override;
    void run() override;

    static void showNewMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
                                  QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                  QObject *receiver, const char *member, QObject *receiver2, const char *member2);

    // The parent widget may destroy the box first.
    QPointer<QMessageBox> m_box;
};
