#include "profiler/gui/screenshots/cannedpathsdelegate.h"

#include <QStyleOptionViewItem>

CannedPathsDelegate::CannedPathsDelegate(const QString &localFolder, const QString &cannedFolder)
    : m_localFolder(localFolder), m_cannedFolder(cannedFolder)
{
}

CannedPathsDelegate::~CannedPathsDelegate() = default;

QString CannedPathsDelegate::shownText(const QString &text) const
{
    if (m_localFolder.isEmpty() || !text.startsWith(m_localFolder))
        return text;
    const QString rest = text.mid(m_localFolder.size());
    if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('/')))
        return text;
    return m_cannedFolder + rest;
}

void CannedPathsDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    ProjectFilesItemDelegate::initStyleOption(option, index);
    option->text = shownText(option->text);
}

#include "moc_cannedpathsdelegate.cpp"
