#include "gui/projectfiles/projectfiles.h"

#include "gui/projectfiles/projectfilesindex.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QVBoxLayout>

FindFileOrFunction::FindFileOrFunction(QWidget *parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("FindFileOrFunction"));
    setPlaceholderText(tr("Search files and functions"));
}

void FindFileOrFunction::setSearchText(const QString &text)
{
    setText(text);
}

void FindFileOrFunction::search()
{
    ++mSearches;
    emit searched(text());
}

ProjectFiles::ProjectFiles(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectFiles"));
}

ProjectFiles::~ProjectFiles() = default;

void ProjectFiles::init()
{
    if (mFind)
        return;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    mFind = new FindFileOrFunction(this);
    layout->addWidget(mFind);
    layout->addStretch(1);
}

void ProjectFiles::setProjectFilesIndex(ProjectFilesIndex *index)
{
    mIndex = index;
}

void ProjectFiles::selectFile(const QString &debugPath)
{
    Q_UNUSED(debugPath);
}

void ProjectFiles::focusOnSearchBox()
{
    if (mFind) {
        mFind->setFocus(Qt::ShortcutFocusReason);
        mFind->selectAll();
    }
}

void ProjectFiles::clearSearchText()
{
    if (mFind)
        mFind->clear();
}

#include "moc_projectfiles.cpp"
