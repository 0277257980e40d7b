#pragma once

// The logbook as plain text: one line per line of each message, stop,
// output block or tracepoint hit, each prefixed with a category word and
// the processes concerned ("message (0-2): text"), plus the tables of a
// stop's data (stacks, current stack, variables) and the memory-leak
// report. Stops are merged and data collected until the next message or
// flush, as in the HTML log.
//
// The file is written whole or not at all: the lines are gathered while
// the log is fed and replace the file in one step when the log is
// finished (or deleted). Opening checks at once that the file can be
// written, so that an unattended run that cannot be logged ends before it
// starts.

#include "gui/offlinelog.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QString>

#include <memory>

class TextLog : public FileOfflineLog
{
    Q_OBJECT
    Q_DISABLE_COPY(TextLog)

public:
    explicit TextLog(QObject *parent = nullptr);
    // Writes the file when that was not done, reporting a failure on
    // standard error.
    ~TextLog() override;

    // A text log for the file (by its absolute path); the caller opens it.
    static TextLog *create(const QFileInfo &file, QObject *parent);

    void setFileName(const QString &name) override;
    QString fileName() const override { return m_fileName; }

    // Prepares the file for saving; false with the reason when it cannot
    // be written. The text log is opened through these two, never through
    // the file log's own open.
    bool open(QString *errorText = nullptr);
    // open, or the error on standard error and exit status 1 at once.
    void openOrExit();
    bool isOpen() const { return m_file != nullptr; }
    // Flushes what is pending and replaces the file with everything
    // written. False with the reason when that failed: the old file is
    // then as it was. Once called, later calls return the first answer.
    bool commit(QString *errorText = nullptr);
    // Flushes and writes the file (failures on standard error).
    void finish() override;

    // "%1: %2" (prefix, text) and a line end.
    void writeLine(const QString &prefix, const QString &text);
    // One writeLine per non-empty line of the text.
    void writeLines(const QString &prefix, const QString &text);
    // writeLines with the prefix "category (ranks)".
    void writeBlock(const QString &category, const ProcessSet &ranks, const QString &text,
                    const QString &fallback);

    void logMessage(const LogMessage &message) override;
    void logOutput(const LogOutput &output) override;
    void logStop(const LogStop &stop) override;
    void logStacks(const LogData &data) override;
    void logLeaks(const LogLeaks &leaks) override;
    void logVariables(const LogData &data) override;
    void logCurrentStack(const LogData &data) override;
    void logTracepointHit(const TracepointResponse &hit) override;
    void logAddTracepoint(const LogAddTracepoint &added) override;
    void logEditTracepoint(const LogEditTracepoint &edited) override;
    void logRawOutput(const LogRawOutput &output) override;
    // What was written, kept in the offline test mode only.
    QString contentsText() const override { return m_testText; }
    // "[Rank=0 Thread=1], x=5, y=7": the rank and thread text and the
    // variables' values; empty when there are no variables.
    QVariant stackRowDetails(const QString &rankAndThread, const QVariantMap &variables, int row) const override;

    // The rows as a table of blank-padded, left-aligned columns, one blank
    // between columns and a line feed after every row.
    static QString textTable(const QList<QVariant> &rows);

private:
    void append(const QString &text);

    QString m_fileName;
    std::unique_ptr<QFileDevice> m_file;
    // Everything written, as it goes to the file.
    QString m_text;
    QString m_testText;
    bool m_committed = false;
    bool m_commitResult = false;
    QString m_commitError;
};
