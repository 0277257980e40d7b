#include "config/optionsdialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>

OptionsDialog::OptionsDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptionsDialog"));
    setWindowTitle(tr("Options"));
    auto *outer = new QVBoxLayout(this);
    auto *inner = new QHBoxLayout;
    mPages = new QListWidget(this);
    mStack = new QStackedWidget(this);
    inner->addWidget(mPages);
    inner->addWidget(mStack, 1);
    outer->addLayout(inner);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    outer->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mPages, &QListWidget::currentRowChanged, mStack, &QStackedWidget::setCurrentIndex);
    mEditorPage = new QWidget(this);
    addPage(tr("Code Editor"), mEditorPage);
}

OptionsDialog::~OptionsDialog() = default;

void OptionsDialog::addPage(const QString &title, QWidget *page)
{
    mPages->addItem(title);
    mStack->addWidget(page);
}

void OptionsDialog::setCurrentValues()
{
    ++mValuesLoaded;
}

void OptionsDialog::selectPageIndex(int index)
{
    for (int row = qMax(0, index); row < mPages->count(); ++row) {
        if (!mPages->item(row)->isHidden()) {
            mPages->setCurrentRow(row);
            return;
        }
    }
}

int OptionsDialog::currentPageIndex() const
{
    return mPages->currentRow();
}

int OptionsDialog::pageCount() const
{
    return mPages->count();
}

void OptionsDialog::showEditorPage()
{
    const int index = mStack->indexOf(mEditorPage);
    if (index >= 0)
        mPages->setCurrentRow(index);
}

#include "moc_optionsdialog.cpp"
