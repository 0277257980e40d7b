#pragma once

// The Logbook: the session's events as the user sees them, and in an
// unattended run one of the logs every event reaches.

#include "gui/offlinelog.h"

#include <QPointer>

class ProjectFilesIndex;
class QTextBrowser;
class QWidget;

class LogbookView : public OfflineLog
{
    Q_OBJECT

public:
    // side: 0 the main window, 1 and 2 the sides of a logbook comparison.
    LogbookView(int side, QWidget *parent, ProjectFilesIndex *index);
    ~LogbookView() override;

    int side() const { return m_side; }
    QWidget *widget() const;

    void logMessage(const LogMessage &message) override;
    QString contentsText() const override;

signals:
    void jumpToFileLine(QString file, int line);
    void jumpToFunction(const QString &function);

private:
    QPointer<QTextBrowser> m_browser;
    ProjectFilesIndex *m_index = nullptr;
    int m_side = 0;
};
