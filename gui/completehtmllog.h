#pragma once

// The whole logbook as one HTML page. The page is written to a hidden
// temporary file created beside the target; `commitPage` writes the final
// page there and moves it over the target in one rename, so the target is
// always either the old file or the new page, whole. The old file is never
// removed first.

#include "gui/htmllog.h"

#include <QFileInfo>
#include <QTemporaryFile>

#include <QSet>
#include <QVector>

#include <memory>

class TracepointsResponse;

class CompleteHtmlLog : public HtmlLog
{
    Q_OBJECT
    Q_DISABLE_COPY(CompleteHtmlLog)

public:
    CompleteHtmlLog(QObject *parent, const QString &title, const QString &heading, bool withLeaks);
    // Stops and data are collected and rendered when pending events are
    // flushed: the data as the Additional Information row.
    void logCollectedData(const QMap<int, const LogData *> &collected) override;
    void logMessage(const LogMessage &message) override;
    void logStop(const LogStop &stop) override;
    void logAddTracepoint(const LogAddTracepoint &added) override;
    void logEditTracepoint(const LogEditTracepoint &edited) override;
    void logOutput(const LogOutput &output) override;
    void logRawOutput(const LogRawOutput &output) override;
    void logLeaks(const LogLeaks &leaks) override;
    // Hits are merged into the collection and rendered at the next flush.
    void logTracepoints(const LogTracepoints &tracepoints) override;
    // Stops and data, then the collected hits: a row for each new hit, and
    // the row of a hit that took in more processes filled again, so each
    // hit has one row however often the log is flushed.
    void flushPending() override;
    const TracepointsResponse &collectedTracepoints() const { return *m_collectedTracepoints; }
    // Commits the page when that was not done, reporting a failure on
    // standard error.
    ~CompleteHtmlLog() override;

    // The target; the log's own file is the hidden temporary file beside it.
    void setFileName(const QString &name) override;
    QString fileName() const override { return m_finalFileName; }
    QString temporaryFileName() const { return m_ownFileName; }
    QString sectionFileName(const QString &sectionId) const override;

    // Creates the temporary file (never an existing one), writes the
    // provisional page and builds the sections. False with the reason when
    // the file cannot be made or written.
    bool open(QString *errorText = nullptr);
    // open, or the error on standard error and exit status 1 at once (the
    // unattended run cannot be logged). This class is opened through these
    // two, never through the file log's own open.
    void openOrExit();
    bool isOpen() const { return m_file != nullptr; }
    // Writes the final page and moves it over the target. False with the
    // reason when either fails: the target then stays as it was; a page
    // written whole but not moved stays in the temporary file, named in the
    // reason. Once called, later calls return the first answer.
    bool commitPage(QString *errorText = nullptr);

private:
    // Writes the provisional page and builds the sections.
    void opened() override;
    bool writeProvisionalPage(QString *errorText);
    void buildSections();
    void fillEmptySections();
    bool writeWhole(const QByteArray &bytes, QString *errorText);
    bool writeFinalPage(QString *errorText);
    bool moveIntoPlace(QString *errorText);

    std::unique_ptr<TracepointsResponse> m_collectedTracepoints;
    // The rows already rendered, by position in the collection, and the
    // positions whose hits changed since.
    QVector<QDomElement> m_tracepointRows;
    QSet<int> m_changedTracepoints;
    QString m_finalFileName;
    QString m_ownFileName;
    std::unique_ptr<QTemporaryFile> m_file;
    bool m_committed = false;
    bool m_commitResult = false;
    QString m_commitError;
    QString m_openError;
};

// A complete page for the log file; the caller opens it, feeds it events,
// flushes it and commits it (or deletes it, which commits).
CompleteHtmlLog *createCompleteHtmlLog(const QFileInfo &logFile, QObject *parent, const QString &title,
                                       const QString &heading, bool withLeaks);
