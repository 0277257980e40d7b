/*
 * Builds a one-line search bar and passes its requests to a text edit set from outside. The
 * buttons and the Return key lead through findNext() or findPrevious() to find(), which leaves the
 * search to the target.
 */
#include "debugger/gui/inputoutputfindwidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpacerItem>
#include <QToolButton>

InputOutputFindWidget::InputOutputFindWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("InputOutputFindWidget"));
    setWindowTitle(tr("Find"));
    resize(610, 31);
    auto *layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setSpacing(3);
    layout->setContentsMargins(5, 2, 0, 2);
    auto *label = new QLabel(tr("Find:"), this);
    label->setObjectName(QStringLiteral("label"));
    layout->addWidget(label);
    mSearchLineEdit = new QLineEdit(this);
    mSearchLineEdit->setObjectName(QStringLiteral("mSearchLineEdit"));
    mSearchLineEdit->setMinimumWidth(100);
    layout->addWidget(mSearchLineEdit);
    // Adds the button to the layout as it makes it, so the order of the calls is the order from
    // left to right.
    const auto toolButton = [this, layout](const char *name) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIconSize(QSize(18, 18));
        layout->addWidget(button);
        return button;
    };
    mPreviousButton = toolButton("mPreviousButton");
    mPreviousButton->setArrowType(Qt::UpArrow);
    mNextButton = toolButton("mNextButton");
    mNextButton->setArrowType(Qt::DownArrow);
    // Takes up the spare width and so pushes the Done button to the right end.
    layout->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mDoneButton = toolButton("mDoneButton");
    mDoneButton->setText(tr("X"));
    mDoneButton->setIcon(QIcon(QStringLiteral(":/scrivel/images/button_close.png")));
    // Giving focus to the bar puts the caret in the search field.
    setFocusProxy(mSearchLineEdit);

    connect(mPreviousButton, &QToolButton::clicked, this, &InputOutputFindWidget::findPrevious);
    connect(mNextButton, &QToolButton::clicked, this, &InputOutputFindWidget::findNext);
    connect(mSearchLineEdit, &QLineEdit::returnPressed, this, &InputOutputFindWidget::findNext);
    connect(mDoneButton, &QToolButton::clicked, this, &QWidget::hide);
}

void InputOutputFindWidget::findNext()
{
    find(false);
}

void InputOutputFindWidget::findPrevious()
{
    find(true);
}

void InputOutputFindWidget::find(bool backward)
{
    // Null until a target is set, and again once the text edit is destroyed, since QPointer clears
    // itself. Repeated searches step onwards because the match found becomes the selection: in "ab
    // ab" the first forward search selects 0 to 2, the next 3 to 5.
    if (!mSearchTarget)
        return;
    // QPlainTextEdit::find selects a match and leaves the cursor alone
    // when there is none.
    mSearchTarget->find(mSearchLineEdit->text(), backward ? QTextDocument::FindBackward : QTextDocument::FindFlags());
}

#include "moc_inputoutputfindwidget.cpp"
