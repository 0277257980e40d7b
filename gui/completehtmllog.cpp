/*
 * Keeps the whole log as one HTML document in memory and puts it at its final name in a single
 * step at the end. setFileName() comes first; open() then creates a temporary file beside the
 * target, writes a provisional page to it and builds the sections that the log methods fill.
 * Tracepoint hits take a detour: logTracepoints() merges them and flushPending() turns them into
 * rows. commitPage() writes the finished document over the provisional page and renames the file;
 * the destructor does this for an open page that was not committed.
 */
#include "gui/completehtmllog.h"

#include "common/texthelpers.h"
#include "gui/logaddtracepoint.h"
#include "gui/logtracepoints.h"
#include "gui/offlinelog.h"
#include "libs/util/savefile.h"
#include "protocol/replies/tracepointsresponse.h"


#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mode a new file gets from the process's umask.
mode_t completeHtmlLogNewFileMode()
{
    // The mask can only be read by setting it, so it is set to 0 and put back at once. A mask of
    // 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

CompleteHtmlLog::CompleteHtmlLog(QObject *parent, const QString &title, const QString &heading, bool withLeaks)
    : HtmlLog(parent, title, heading, withLeaks), m_collectedTracepoints(std::make_unique<TracepointsResponse>())
{
    setStopMode(MergeStopsUntilFlush);
    setDataMode(CollectDataUntilFlush);
}

void CompleteHtmlLog::logCollectedData(const QMap<int, const LogData *> &collected)
{
    if (!collected.isEmpty())
        renderCollectedData(collected);
}

void CompleteHtmlLog::logMessage(const LogMessage &message)
{
    renderMessage(message);
}

void CompleteHtmlLog::logStop(const LogStop &stop)
{
    renderMessage(stop);
}

void CompleteHtmlLog::logAddTracepoint(const LogAddTracepoint &added)
{
    logMessage(added);
}

void CompleteHtmlLog::logEditTracepoint(const LogEditTracepoint &edited)
{
    logMessage(edited);
}

void CompleteHtmlLog::logOutput(const LogOutput &output)
{
    renderOutput(output);
}

void CompleteHtmlLog::logRawOutput(const LogRawOutput &output)
{
    renderRawOutput(output);
}

void CompleteHtmlLog::logLeaks(const LogLeaks &leaks)
{
    renderLeakReport(leaks);
}

void CompleteHtmlLog::logTracepoints(const LogTracepoints &tracepoints)
{
    const TracepointsResponse *reply = tracepoints.response();
    if (!reply)
        return;
    // The merge takes from a list of its own; the event keeps its reply.
    TracepointsResponse incoming;
    for (const TracepointResponse &hit : reply->hits())
        incoming.append(hit);
    // No row is touched yet: the positions of changed hits gather in m_changedTracepoints until
    // flushPending().
    m_collectedTracepoints->mergeHits(nullptr, &incoming, m_changedTracepoints, true);
}

void CompleteHtmlLog::flushPending()
{
    HtmlLog::flushPending();
    // Until the section exists there is nowhere to put rows; the changed positions are kept for a
    // later flush.
    if (m_tracepointsElement.isNull())
        return;
    // Only the changed and the new hits are visited, so that flushing at
    // every message stays linear in the hits.
    const TracepointsResponse::HitList &hits = m_collectedTracepoints->hits();
    for (int position : qAsConst(m_changedTracepoints)) {
        // Row i shows hit i, and a position without a row is a new hit, left to the loop below.
        // With 3 rows, 5 hits and changed positions 1 and 4, row 1 is refilled, 4 is skipped, and
        // hits 3 and 4 are then appended.
        if (position < m_tracepointRows.size())
            refillTracepointRow(m_tracepointRows.at(position), hits.at(position));
    }
    m_changedTracepoints.clear();
    if (m_tracepointRows.size() >= hits.size())
        return;
    auto hit = hits.findByIndex(m_tracepointRows.size());
    for (; hit != hits.end(); ++hit)
        m_tracepointRows.append(renderTracepointHit(*hit));
}

CompleteHtmlLog::~CompleteHtmlLog()
{
    // No caller is there to take an error from a destructor, so a failed commit is reported on
    // standard error.
    if (!m_file || m_committed)
        return;
    QString errorText;
    if (!commitPage(&errorText))
        writeToStandardError(errorText);
}

void CompleteHtmlLog::setFileName(const QString &name)
{
    const QFileInfo info(name);
    m_finalFileName = name;
    // Holds only until open() puts in the real name of the temporary file, so sectionFileName()
    // answers differently before and after.
    m_ownFileName = QStringLiteral("%1/.%2.tmp").arg(info.absolutePath(), info.fileName());
}

QString CompleteHtmlLog::sectionFileName(const QString &sectionId) const
{
    const QFileInfo info(m_ownFileName);
    const QString name = info.fileName();
    // Splits at the last dot: "/a/.run.html.tmp" with the id "leaks" gives
    // "/a/.run.html-leaks.tmp".
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    const QString suffix = dot < 0 ? QString() : name.mid(dot + 1);
    return QStringLiteral("%1/%2-%3.%4").arg(info.absolutePath(), base, sectionId, suffix);
}

bool CompleteHtmlLog::open(QString *errorText)
{
    if (m_file)
        return true;
    if (m_finalFileName.isEmpty()) {
        if (errorText)
            *errorText = tr("The log file has no name.");
        return false;
    }
    // A file the user could not write in place is not replaced either.
    const QString refusal = reasonFileMayNotBeReplaced(m_finalFileName);
    if (!refusal.isEmpty()) {
        if (errorText)
            *errorText = refusal;
        return false;
    }
    // The temporary file goes into the target's directory because rename() cannot cross file
    // systems.
    const QFileInfo target(m_finalFileName);
    // A name of our own, created exclusively, so that no other file (or a
    // link planted under a fixed name) is written through.
    auto file = std::make_unique<QTemporaryFile>(
        QStringLiteral("%1/.%2.XXXXXX.tmp").arg(target.absolutePath(), target.fileName()));
    if (!file->open()) {
        if (errorText)
            *errorText = file->errorString();
        return false;
    }
    // From here the temporary file belongs to this object and is deleted with it, until
    // moveIntoPlace() turns that off.
    m_file = std::move(file);
    m_ownFileName = m_file->fileName();
    // opened() returns nothing and reports through m_openError. Null means success, while an empty
    // text is a failure without a reason, so the test below has to be isNull().
    m_openError.clear();
    opened();
    if (!m_openError.isNull()) {
        m_file.reset();
        if (errorText)
            *errorText = m_openError;
        return false;
    }
    return true;
}

void CompleteHtmlLog::openOrExit()
{
    QString errorText;
    if (open(&errorText))
        return;
    exitForOfflineLogOpenFailure(fileName(), errorText);
}

void CompleteHtmlLog::opened()
{
    if (!m_file) {
        // Only open() makes the page's file.
        m_openError = tr("The log file \"%1\" is opened only through its own temporary file.").arg(m_finalFileName);
        return;
    }
    QString writeError;
    if (!writeProvisionalPage(&writeError)) {
        m_openError = writeError.isNull() ? QStringLiteral("") : writeError;
        return;
    }
    buildSections();
}

bool CompleteHtmlLog::writeProvisionalPage(QString *errorText)
{
    // A note and links to the section files, which leave the document
    // again once written.
    const int keptChildren = m_bodyElement.childNodes().count();
    appendLines(m_bodyElement, tr("This file will be updated when debugging has finished. In the meantime you "
                                  "can browse the individual files:"));
    appendNavigationBar(QString(), true);
    // The text is taken while the note and links are still in the body; they are removed even when
    // writing failed.
    const bool written = writeWhole(contentsText().toUtf8(), errorText);
    while (m_bodyElement.childNodes().count() > keptChildren)
        m_bodyElement.removeChild(m_bodyElement.lastChild());
    return written;
}

// Each section after its navigation bar, whose id the in-page links of all
// bars jump to.
void CompleteHtmlLog::buildSections()
{
    appendNavigationBar(QStringLiteral("messages"), false);
    addMessagesSection();
    appendToBody(createBreak());
    appendNavigationBar(QStringLiteral("tracepoints"), false);
    addTracepointsSection();
    if (m_withLeaks) {
        appendToBody(createBreak());
        appendNavigationBar(QStringLiteral("leaks"), false);
        addLeaksSection();
    }
    appendToBody(createBreak());
    appendNavigationBar(QStringLiteral("output"), false);
    addOutputSection();
}

void CompleteHtmlLog::fillEmptySections()
{
    // The element's parent has to be a direct child of the body for replaceChild() to work, and it
    // goes as a whole. Rows added afterwards would land outside the document, so this waits for
    // the final page.
    if (m_tracepointCount == 0 && !m_tracepointsElement.isNull())
        m_bodyElement.replaceChild(createText(tr("No tracepoints set or hit.")), m_tracepointsElement.parentNode());
    if (m_messageCount == 0 && !m_messagesElement.isNull())
        m_bodyElement.replaceChild(createText(tr("No messages.")), m_messagesElement.parentNode());
}

bool CompleteHtmlLog::writeWhole(const QByteArray &bytes, QString *errorText)
{
    // Straight to the descriptor, so that a failure gives its real reason.
    const int fd = m_file->handle();
    const char *data = bytes.constData();
    qint64 left = bytes.size();
    bool written = ::lseek(fd, 0, SEEK_SET) == 0;
    while (written && left > 0) {
        const ssize_t count = ::write(fd, data, size_t(left));
        if (count < 0 && errno == EINTR)
            continue;
        // A write of nothing sets no errno, so one is supplied for the message below.
        if (count == 0)
            errno = EIO;
        written = count > 0;
        // write() may take only a part: if 4096 of 5000 bytes go, the next round starts there with
        // 904 left.
        data += qMax<ssize_t>(count, 0);
        left -= qMax<ssize_t>(count, 0);
    }
    // Cuts off what a longer earlier page left behind the new end.
    written = written && ::ftruncate(fd, off_t(bytes.size())) == 0;
    if (!written && errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
    return written;
}

bool CompleteHtmlLog::commitPage(QString *errorText)
{
    if (!m_committed) {
        // Set before the work, so that there is only one attempt: later calls return its
        // remembered result, and the destructor does nothing more.
        m_committed = true;
        m_commitResult = writeFinalPage(&m_commitError) && moveIntoPlace(&m_commitError);
    }
    if (!m_commitResult && errorText)
        *errorText = m_commitError;
    return m_commitResult;
}

bool CompleteHtmlLog::writeFinalPage(QString *errorText)
{
    if (!m_file) {
        *errorText = tr("Could not write the log file \"%1\": it was not opened.").arg(m_finalFileName);
        return false;
    }
    fillEmptySections();
    QString reason;
    bool written = writeWhole(contentsText().toUtf8(), &reason);
    // On the disk before the rename, so that the target is never a page cut short.
    if (written && ::fdatasync(m_file->handle()) != 0) {
        written = false;
        reason = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (!written) {
        // The partial page goes with the temporary file; the target is untouched.
        m_file.reset();
        *errorText = tr("Could not write the log file \"%1\": %2.").arg(m_finalFileName, reason);
        return false;
    }
    // The page gets the target's permissions, or those of a new file.
    struct stat status;
    const QByteArray target = QFile::encodeName(m_finalFileName);
    // QTemporaryFile gives its file to the owner only, so the mode has to be set. Masking drops
    // the file type: 0100640 becomes 0640.
    const mode_t mode = ::stat(target.constData(), &status) == 0 ? (status.st_mode & 07777)
                                                                  : completeHtmlLogNewFileMode();
    ::fchmod(m_file->handle(), mode);
    return true;
}

bool CompleteHtmlLog::moveIntoPlace(QString *errorText)
{
    // Has to come first: otherwise reset() after a failed rename would delete the very file the
    // message points to.
    m_file->setAutoRemove(false);
    m_file->close();
    const QByteArray from = QFile::encodeName(m_ownFileName);
    const QByteArray to = QFile::encodeName(m_finalFileName);
    if (::rename(from.constData(), to.constData()) == 0) {
        m_file.reset();
        return true;
    }
    // Read before reset(), whose system calls may change errno.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    m_file.reset();
    *errorText = tr("Could not move the log file to its intended location \"%1\".\nThe error was: %2.\n\n"
                    "The log file is still available as \"%3\".")
                     .arg(m_finalFileName, reason, m_ownFileName);
    return false;
}

CompleteHtmlLog *createCompleteHtmlLog(const QFileInfo &logFile, QObject *parent, const QString &title,
                                       const QString &heading, bool withLeaks)
{
    auto *log = new CompleteHtmlLog(parent, title, heading, withLeaks);
    // Made absolute now, so that a later change of the working directory does not move the log.
    // Nothing is opened here; the caller still has to call open() or openOrExit().
    log->setFileName(logFile.absoluteFilePath());
    return log;
}
