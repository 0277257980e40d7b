#include "modalanswers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace TestSupport {

QByteArray currentTestRun()
{
    const char *function = QTest::currentTestFunction();
    if (!function)
        return QByteArray();
    return QByteArray(function) + '\0' + QByteArray(QTest::currentDataTag());
}

void closeIfStillOpen(QWidget *modal)
{
    if (!modal || !modal->isVisible())
        return;
    // A box the answer opened above the dialog, without waiting for it,
    // is answered by whoever asked for it; the dialog waits for it.
    if (QWidget *top = QApplication::activeModalWidget(); top && top != modal)
        return;
    if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
    else
        modal->close();
}

bool answerFileDialog(QFileDialog *dialog, const QString &path)
{
    const QFileInfo info(path);
    dialog->setDirectory(info.absolutePath());
    // A selected entry of the list would stand for the typed name.
    if (auto *view = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView")))
        view->clearSelection();
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(info.fileName());
    static_cast<QDialog *>(dialog)->accept();
    const bool closed = !dialog->isVisible();
    closeIfStillOpen(dialog);
    return closed;
}

void pressButton(QMessageBox *box, QMessageBox::StandardButton button)
{
    if (QAbstractButton *pressed = box->button(button))
        pressed->click();
    else
        box->reject();
}

} // namespace TestSupport
