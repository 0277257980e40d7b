#include "debugger/gui/logbook/logbookview.h"

#include "gui/logbookevent.h"

#include <QTextBrowser>

LogbookView::LogbookView(int side, QWidget *parent, ProjectFilesIndex *index)
    : OfflineLog(parent), m_browser(new QTextBrowser(parent)), m_index(index), m_side(side)
{
    m_browser->setObjectName(QStringLiteral("LogbookView"));
}

LogbookView::~LogbookView() = default;

QWidget *LogbookView::widget() const
{
    return m_browser.data();
}

void LogbookView::logMessage(const LogMessage &message)
{
    if (m_browser)
        m_browser->append(message.text().toHtmlEscaped());
}

QString LogbookView::contentsText() const
{
    return m_browser ? m_browser->toPlainText() : QString();
}
