#pragma once

// What the file-dialog tests share: answering the message boxes a dialog
// asks while it runs, and a settings store of the test's own.

#include "modalanswers.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace DialogTesting {

// Answers the message boxes that open while it is armed, in turn, with the
// given buttons; keeps each box's text. A box beyond the answers is closed
// with Escape's button.
class MessageBoxAnswers : public QObject
{
public:
    explicit MessageBoxAnswers(QList<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswers::poll);
        m_timer.start();
    }

    QStringList texts;

private:
    void poll()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            if (!box || !box->isVisible() || box->property("answeredByTest").toBool())
                continue;
            box->setProperty("answeredByTest", true);
            texts.append(box->text());
            if (m_answers.isEmpty()) {
                box->reject();
                continue;
            }
            const QMessageBox::StandardButton answer = m_answers.takeFirst();
            if (QAbstractButton *button = box->button(answer))
                button->click();
            else
                box->reject();
        }
    }

    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_timer;
};

// Runs `act` on each of the next `times` dialogs of type T once shown; a
// dialog it leaves open is rejected.
template <typename T, typename Act>
void whenShown(Act act, int times = 1)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(10);
    auto remaining = std::make_shared<int>(times);
    QObject::connect(timer, &QTimer::timeout, [timer, act, remaining]() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *dialog = qobject_cast<T *>(widget);
            if (!dialog || !dialog->isVisible() || dialog->property("handledByTest").toBool())
                continue;
            dialog->setProperty("handledByTest", true);
            if (--*remaining == 0) {
                timer->stop();
                timer->deleteLater();
            }
            QPointer<QWidget> shown = dialog;
            act(dialog);
            TestSupport::closeIfStillOpen(shown);
            return;
        }
    });
    timer->start();
}

// Message-box buttons from a test table's integers.
inline QList<QMessageBox::StandardButton> buttons(const QList<int> &values)
{
    QList<QMessageBox::StandardButton> list;
    for (int value : values)
        list.append(QMessageBox::StandardButton(value));
    return list;
}

// The cells of a detail view's rows under its root whose text its column
// cuts (a cell draws its text within the style's margins on each side),
// each as "COLUMN: TEXT", for the columns after the name; an empty list
// while the rows have not all their texts yet is no answer, so `rows`
// says how many rows the view must list first.
inline QStringList cutCells(QTreeView *view, int rows)
{
    QStringList cut;
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    if (!model || model->rowCount(root) < rows)
        return {QStringLiteral("not listed yet")};
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int row = 0; row < model->rowCount(root); ++row) {
        for (int column = 1; column < model->columnCount(root); ++column) {
            if (view->header()->isSectionHidden(column))
                continue;
            const QString text = model->index(row, column, root).data().toString();
            if (view->fontMetrics().horizontalAdvance(text) + margins > view->header()->sectionSize(column))
                cut << QStringLiteral("%1: %2").arg(model->headerData(column, Qt::Horizontal).toString(), text);
        }
    }
    return cut;
}

// User settings in `directory` for the rest of the process.
inline void useSettingsIn(const QString &directory)
{
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, directory);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, directory);
}

} // namespace DialogTesting
