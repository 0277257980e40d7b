#include "debugger/gui/kyroutputview.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

TargetInputView::TargetInputView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TargetInputView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mLine = new QLineEdit(this);
    mLine->setPlaceholderText(tr("Type input for the program and press Enter"));
    layout->addWidget(mLine);
    connect(mLine, &QLineEdit::returnPressed, this, &TargetInputView::send);
}

void TargetInputView::send()
{
    const QString text = mLine->text() + QLatin1Char('\n');
    mLine->clear();
    emit inputReceived(text);
}

KyrOutputView::KyrOutputView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KyrOutputView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mOutput = new QPlainTextEdit(this);
    mOutput->setReadOnly(true);
    layout->addWidget(mOutput, 1);
    mStdin = new TargetInputView(this);
    layout->addWidget(mStdin);
}

KyrOutputView::~KyrOutputView() = default;

QString KyrOutputView::text() const
{
    return mOutput->toPlainText();
}

void KyrOutputView::clear()
{
    mOutput->clear();
    setModified(false);
}

void KyrOutputView::append(const QString &text, int channel)
{
    Q_UNUSED(channel);
    QTextCursor cursor(mOutput->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    setModified(true);
}

void KyrOutputView::setModified(bool modified)
{
    if (modified == mModified)
        return;
    mModified = modified;
    emit modifiedChanged(modified);
}

#include "moc_kyroutputview.cpp"
