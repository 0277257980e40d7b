#pragma once

// Drives the modal dialogs a test opens: the action runs on the first modal
// widget of type T that becomes active, from the event loop the dialog's
// exec() runs, and a dialog it leaves open is rejected. Nothing waits for a
// user.

#include "modalanswers.h"

#include <QAbstractButton>
#include <QMessageBox>

using TestSupport::whenModal;

// Clicks the message box button with the given standard role or text.
inline void answerMessageBox(QMessageBox::StandardButton button)
{
    whenModal<QMessageBox>([button](QMessageBox *box) { TestSupport::pressButton(box, button); });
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
