#pragma once

// The find bar over the program output: a search field, previous and next,
// and Done, which hides the bar. Searches run from the text edit's cursor,
// without wrapping round and without regard to letter case.

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QToolButton;

class InputOutputFindWidget : public QWidget
{
    Q_OBJECT

public:
    explicit InputOutputFindWidget(QWidget *parent);

    void setSearchTarget(QPlainTextEdit *target) { mSearchTarget = target; }
    QLineEdit *searchLineEdit() const { return mSearchLineEdit; }
    QToolButton *doneButton() const { return mDoneButton; }

public slots:
    void findNext();
    void findPrevious();

private:
    void find(bool backward);

    QLineEdit *mSearchLineEdit = nullptr;
    QToolButton *mPreviousButton = nullptr;
    QToolButton *mNextButton = nullptr;
    QToolButton *mDoneButton = nullptr;
    QPointer<QPlainTextEdit> mSearchTarget;
};
