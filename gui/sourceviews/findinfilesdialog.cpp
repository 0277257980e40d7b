#include "gui/sourceviews/findinfilesdialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>

FindInFilesDialog::FindInFilesDialog(ProjectFilesIndex *index, QWidget *parent) : QDialog(parent), mIndex(index)
{
    setObjectName(QStringLiteral("FindInFilesDialog"));
    setWindowTitle(tr("Find in Files"));
    auto *layout = new QFormLayout(this);
    mSearch = new QComboBox(this);
    mSearch->setObjectName(QStringLiteral("searchComboBox"));
    mSearch->setEditable(true);
    layout->addRow(tr("Search for:"), mSearch);
}

FindInFilesDialog::~FindInFilesDialog() = default;

void FindInFilesDialog::reset()
{
    mSearch->setEditText(QString());
    mLastSearch.clear();
}

void FindInFilesDialog::startSearchForString(const QString &text)
{
    mSearch->setEditText(text);
    mLastSearch = text;
}

#include "moc_findinfilesdialog.cpp"
