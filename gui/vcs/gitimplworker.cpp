/*
 * Turns the output of "git blame -p" into an Info record, where a source line holds an index into
 * the list of revisions or -1, and adds commit messages to it. gatherInfo runs Git in the file's
 * directory, passes the bytes to parseBlame and then has gatherMessages fetch the texts for the
 * revisions of interest. parseBlame walks the bytes group by group through GitBlameLines, whose
 * spans point into the caller's buffer. The error text links these steps: once it is set, an empty
 * Info is returned, not a partial one.
 */
#include "gui/vcs/gitimplworker.h"

#include "libs/util/pathstring.h"

#include <QCoreApplication>
#include <QHash>
#include <QVector>

#include <cstring>
#include <limits>

using version_control::Info;

namespace {

// Gives the free functions and the worker, whose declaration has no Q_OBJECT, one fixed
// translation context.
QString gitTr(const char *text)
{
    return QCoreApplication::translate("GitImplWorker", text);
}

// The non-empty lines of the output, as (start, length) spans.
struct GitBlameLines
{
    // Consecutive newlines leave no span, so "a\n\nb" gives (0, 1) and (3, 1). A last line without
    // a newline ends at the end of the data.
    explicit GitBlameLines(const QByteArray &bytes) : data(bytes)
    {
        const char *begin = bytes.constData();
        const int size = bytes.size();
        int start = 0;
        while (start < size) {
            const char *newline = static_cast<const char *>(memchr(begin + start, '\n', size_t(size - start)));
            const int end = newline ? int(newline - begin) : size;
            if (end > start) {
                starts.append(start);
                lengths.append(end - start);
            }
            start = end + 1;
        }
    }

    int count() const { return starts.size(); }
    const char *at(int i) const { return data.constData() + starts[i]; }
    int length(int i) const { return lengths[i]; }
    QByteArray line(int i) const { return QByteArray::fromRawData(at(i), lengths[i]); }
    // Reading the first byte needs no length check, because empty lines get no span.
    bool startsWithTab(int i) const { return at(i)[0] == '\t'; }

    // Only a reference: the array must outlive this object and the results of line(), which share
    // its bytes without copying.
    const QByteArray &data;
    QVector<int> starts;
    QVector<int> lengths;
};

// The text of line i after its prefix, or an empty array when the line does
// not begin with it.
QByteArray gitFieldAfter(const GitBlameLines &lines, int i, const char *prefix)
{
    const QByteArray line = lines.line(i);
    if (!line.startsWith(prefix))
        return QByteArray();
    return line.mid(int(qstrlen(prefix)));
}

// The committer time of the revision whose header is line i, as a UTC
// instant; the zone line must be understood but does not shift the time.
bool gitCommitterDate(const GitBlameLines &lines, int i, QDateTime &date)
{
    // Porcelain output puts the committer's time and zone seven and eight lines below the first
    // header of a revision, so both must exist.
    if (i + 8 >= lines.count())
        return false;
    bool read = false;
    const qulonglong seconds = gitFieldAfter(lines, i + 7, "committer-time ").toULongLong(&read, 10);
    // QDateTime counts in milliseconds; the bound keeps seconds times 1000 within qint64.
    if (!read || seconds > qulonglong(std::numeric_limits<qint64>::max() / 1000))
        return false;
    QDateTime scratch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    if (!version_control::applyZoneOffset(scratch, QString::fromLatin1(gitFieldAfter(lines, i + 8, "committer-tz "))))
        return false;
    date = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
    return true;
}

// Git's all-zero identifier of lines not committed yet.
bool isGitUncommitted(const QByteArray &revision)
{
    bool read = false;
    // A failed conversion also returns 0, for example on an identifier with letters, so the read
    // flag must tell it from a real zero.
    return revision.toLongLong(&read, 10) == 0 && read;
}

} // namespace

const version_control::Program &GitImplWorker::program()
{
    static const version_control::Program git{
        QStringLiteral("git"),
        {QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false"), QStringLiteral("-c"),
         QStringLiteral("core.quotePath=false")},
        nullptr};
    return git;
}

Info GitImplWorker::parseBlame(const QByteArray &output, QString &error)
{
    error.clear();
    const GitBlameLines lines(output);
    const int n = lines.count();
    Info info;
    QHash<QByteArray, int> known;
    int i = 0;
    while (i < n) {
        // Four fields at single spaces: revision, two line numbers, count.
        const char *header = lines.at(i);
        const int length = lines.length(i);
        int spaces[3] = {0, 0, 0};
        int spaceCount = 0;
        for (int c = 0; c < length; ++c) {
            if (header[c] != ' ')
                continue;
            if (spaceCount < 3)
                spaces[spaceCount] = c;
            ++spaceCount;
        }
        if (spaceCount != 3) {
            error = gitTr("Wrong number of header elements.");
            return Info();
        }
        const QByteArray revision = QByteArray::fromRawData(header, spaces[0]);
        bool read = false;
        const int count =
            QByteArray::fromRawData(header + spaces[2] + 1, length - spaces[2] - 1).toInt(&read, 10);
        // Every line of a group takes a header and a content line.
        if (!read || count < 1 || count > n - i) {
            error = gitTr("Header parse failed.");
            return Info();
        }
        // Uncommitted lines get -1 and add no entry to the revisions or their dates.
        if (isGitUncommitted(revision)) {
            info.lineRevisions.insert(info.lineRevisions.size(), count, -1);
        } else if (known.contains(revision)) {
            // Git prints the details of a revision only once, so a later group has no committer
            // lines to read and takes the index stored earlier.
            info.lineRevisions.insert(info.lineRevisions.size(), count, known.value(revision));
        } else {
            QDateTime date;
            if (!gitCommitterDate(lines, i, date)) {
                error = gitTr("Time parse failed.");
                return Info();
            }
            const QString id = QString::fromLatin1(revision);
            const int index = info.revisions.size();
            info.revisionDates.insert(id, date);
            info.revisions.append(id);
            // The lookup key shares the bytes of the output; the stored key is a copy that owns
            // its bytes.
            known.insert(QByteArray(revision.constData(), revision.size()), index);
            info.lineRevisions.insert(info.lineRevisions.size(), count, index);
            info.noteRevisionDate(index, date);
        }
        int content = i + 1;
        while (content < n && !lines.startsWithTab(content))
            ++content;
        i = content < n ? content + 2 * count - 1 : i + 1;
    }
    return info;
}

Info GitImplWorker::gatherInfo(const QString &filePath, QString &error)
{
    const PathString file(version_control::canonicalPath(filePath));
    // Git runs in the file's own directory, so the bare name is enough; "--" keeps a name that
    // starts with a dash from being read as an option.
    const QStringList arguments{QStringLiteral("--no-pager"), QStringLiteral("blame"), QStringLiteral("-p"),
                                QStringLiteral("--"), file.isEmpty() ? filePath : file.fileName()};
    if (file.isEmpty()) {
        error = version_control::refusedRunText(program(), arguments,
                                                gitTr("The file %1 does not exist.").arg(filePath));
        return Info();
    }
    QByteArray output;
    if (!version_control::runForOutputBytes(program(), arguments, file.path(), output, error))
        return Info();
    Info info = parseBlame(output, error);
    if (!error.isEmpty())
        return Info();
    // Needs the parsed record, which names the revisions to ask for. A failure here discards the
    // annotation as well.
    const StringMap messages = gatherMessages(info.revisionsOfInterest(), file.path(), error);
    if (!error.isEmpty())
        return Info();
    info.setCommitMessages(messages);
    return info;
}

StringMap GitImplWorker::gatherMessages(const QStringList &revisions, const QString &directory, QString &error)
{
    // "--end-of-options" makes Git read what follows it as a revision even if it starts with a
    // dash.
    return version_control::gatherMessagesForRevisions(
        revisions, program(),
        {QStringLiteral("--no-pager"), QStringLiteral("log"), QStringLiteral("-1"), QStringLiteral("-r"),
         QStringLiteral("--end-of-options")},
        version_control::canonicalPath(directory), error, {QStringLiteral("--")});
}
