#pragma once

// Drives the modal dialogs a test opens: the action runs on the first modal
// widget of type T that becomes active, from the event loop the dialog's
// exec() runs. Nothing waits for a user.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

template <typename T>
void whenModal(const std::function<void(T *)> &action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget)
            return;
        timer->stop();
        timer->deleteLater();
        action(widget);
    });
    timer->start();
}

// Clicks the message box button with the given standard role or text.
inline void answerMessageBox(QMessageBox::StandardButton button)
{
    whenModal<QMessageBox>([button](QMessageBox *box) {
        if (QAbstractButton *b = box->button(button))
            b->click();
        else
            box->reject();
    });
}

inline void clickMessageBoxButton(const QString &text)
{
    whenModal<QMessageBox>([text](QMessageBox *box) {
        for (QAbstractButton *b : box->buttons()) {
            if (b->text() == text) {
                b->click();
                return;
            }
        }
        box->reject();
    });
}
