#pragma once

// Answering the modal dialogs a test opens. An answer runs from the event
// loop the dialog's exec() runs. A dialog that an answer leaves open is
// rejected at once, so an answer that did not take makes the test fail on
// its next check instead of waiting for a user who never comes.

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QFileDialog;

namespace TestSupport {

// Rejects `modal` (closes it when it is no dialog) if it is still shown and
// no other modal widget has opened above it since.
void closeIfStillOpen(QWidget *modal);

// Answers a file dialog with `path` as a user types it: moves to the
// file's folder, types the name into the name field and accepts. (Choosing
// the file with selectFile() is not enough: it leaves a name field that has
// the keyboard focus as it is, and accepting then opens the folder.) A
// dialog still open afterwards is rejected. Returns whether the answer
// closed it.
bool answerFileDialog(QFileDialog *dialog, const QString &path);

// Clicks the box's standard button; a box without it is rejected.
void pressButton(QMessageBox *box, QMessageBox::StandardButton button);

// The test function and data row running now; empty outside them.
QByteArray currentTestRun();

// Runs `answer` once on the next modal widget of type T that opens, from
// its own event loop (looked for every few milliseconds until one opens),
// then closes that widget if the answer left it open. An answer whose
// widget has not opened by the end of the test function (or data row)
// that asked for it is dropped: it may refer to that function's locals,
// and a later test's widget is not its own. With `which`, a modal widget it
// turns down is left alone and the look goes on.
template <typename T>
void whenModal(const std::function<void(T *)> &answer, const std::function<bool(T *)> &which = {})
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer, which, run = currentTestRun()] {
        if (currentTestRun() != run) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        auto *widget = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!widget || (which && !which(widget)))
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> shown = widget;
        answer(widget);
        closeIfStillOpen(shown);
    });
    timer->start();
}

// Runs `answer` once on the next shown dialog of type T among `owner`'s
// children (the dialog the code under test made with `owner` as its
// parent), from the dialog's own event loop; then closes it if the answer
// left it open. Dropped as whenModal's answers are.
template <typename T>
void whenChildShown(QObject *owner, const std::function<void(T *)> &answer)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QPointer<QObject> watched = owner;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, watched, answer, run = currentTestRun()] {
        if (!watched || currentTestRun() != run) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        T *dialog = nullptr;
        for (T *child : watched->findChildren<T *>()) {
            if (child->isVisible())
                dialog = child;
        }
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QWidget> shown = dialog;
        answer(dialog);
        closeIfStillOpen(shown);
    });
    timer->start();
}

} // namespace TestSupport
