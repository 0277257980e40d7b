/*
 * Turns the output of hg annotate into an Info: the distinct revisions with their dates, and for
 * each line an index into them. gatherInfo runs the command in the file's directory, hands the
 * text to parseAnnotate and then fetches commit messages for the revisions of interest. Errors
 * travel through the error text, and a non-empty one makes gatherInfo return an empty Info even
 * when the annotation itself was read.
 */
#include "gui/vcs/mercurialimplworker.h"

#include "libs/util/pathstring.h"

#include <QCoreApplication>
#include <QHash>
#include <QTextCodec>

using version_control::Info;

namespace {

QString hgTr(const char *text)
{
    return QCoreApplication::translate("MercurialImplWorker", text);
}

void adjustHgEnvironment(QProcessEnvironment &environment)
{
    environment.insert(QStringLiteral("HGPLAIN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HGENCODING"), QString::fromLatin1(QTextCodec::codecForLocale()->name()));
}

const char *const HgMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The match is case-sensitive against the English names, and 0 marks an unknown name: Mar is at
// index 2 and gives 3.
int hgMonthNumber(const QString &name)
{
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(HgMonthNames[i]))
            return i + 1;
    }
    return 0;
}

// Fields 3 to 7 of an annotate line (month, day, time, year, zone) as a UTC
// instant; the error text when they do not read.
bool hgAnnotateDate(const QStringList &fields, QDateTime &date, QString &error)
{
    // A line that begins "abc Tue Mar 05 14:07:09 2024 +0100" has its month in field 2 and its
    // zone in field 6, and gives 13:07:09 UTC. With fewer than six fields the read flags stay
    // false, so a short line ends in the first error and the clock field is not touched.
    bool yearRead = false;
    bool dayRead = false;
    const int year = fields.size() > 5 ? fields.at(5).toInt(&yearRead, 10) : 0;
    const int month = fields.size() > 5 ? hgMonthNumber(fields.at(2)) : 0;
    const int day = fields.size() > 5 ? fields.at(3).toInt(&dayRead, 10) : 0;
    const QDate calendarDate(year, month, day);
    if (!yearRead || !dayRead || month == 0 || !calendarDate.isValid()) {
        error = hgTr("Year-month-day parse failed.");
        return false;
    }
    const QStringList clock = fields.at(4).split(QLatin1Char(':'));
    bool hRead = false, mRead = false, sRead = false;
    const int hours = clock.size() >= 3 ? clock.at(0).toInt(&hRead, 10) : 0;
    const int minutes = clock.size() >= 3 ? clock.at(1).toInt(&mRead, 10) : 0;
    const int seconds = clock.size() >= 3 ? clock.at(2).toInt(&sRead, 10) : 0;
    const QTime time(hours, minutes, seconds);
    if (!hRead || !mRead || !sRead || !time.isValid()) {
        error = hgTr("Hour-minute-second parse failed.");
        return false;
    }
    date = QDateTime(calendarDate, time, Qt::UTC);
    // The date already holds the unshifted wall clock when this fails, so it counts only after a
    // true result.
    if (fields.size() < 7 || !version_control::applyZoneOffset(date, fields.at(6))) {
        error = hgTr("UTC conversion failed.");
        return false;
    }
    return true;
}

} // namespace

const version_control::Program &MercurialImplWorker::program()
{
    // Built once on first use, which the language guarantees even when several threads arrive
    // together.
    static const version_control::Program hg{QStringLiteral("hg"), {}, adjustHgEnvironment};
    return hg;
}

bool MercurialImplWorker::isUncommittedMarker(const QString &revision)
{
    if (revision == QLatin1String("-"))
        return true;
    bool read = false;
    // toLongLong also gives 0 for text it cannot read, so the flag is needed: 000000000000 is a
    // marker, 00000000000a is an ordinary id.
    return revision.toLongLong(&read, 10) == 0 && read;
}

Info MercurialImplWorker::parseAnnotate(const QString &output, QString &error)
{
    error.clear();
    Info info;
    QHash<QString, int> known;
    // hg prefixes even blank source lines, so skipping empty parts drops just the end of the
    // output and the entries stay in step with the file's lines.
    const QVector<QStringRef> lines = output.splitRef(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QStringRef &line : lines) {
        const QStringList fields = line.toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.isEmpty()) {
            error = hgTr("Empty line in mercurial annotation output.");
            return Info();
        }
        QString revision = fields.at(0).trimmed();
        // Removed before the lookup, so that an id with the caret and the same id without it share
        // one index.
        if (revision.startsWith(QLatin1Char('^')))
            revision.remove(0, 1);
        // The date is parsed just at a revision's first line. Lines of revisions a, b, a and one
        // uncommitted line give the indexes 0, 1, 0, -1 and two revisions.
        const auto found = known.constFind(revision);
        if (found != known.constEnd()) {
            info.lineRevisions.append(found.value());
        } else if (isUncommittedMarker(revision)) {
            info.lineRevisions.append(-1);
        } else {
            QDateTime date;
            if (!hgAnnotateDate(fields, date, error))
                return Info();
            const int index = info.revisions.size();
            info.revisionDates.insert(revision, date);
            info.revisions.append(revision);
            known.insert(revision, index);
            info.lineRevisions.append(index);
            info.noteRevisionDate(index, date);
        }
    }
    return info;
}

Info MercurialImplWorker::gatherInfo(const QString &filePath, QString &error)
{
    const PathString file(version_control::canonicalPath(filePath));
    // Built before the path check because the refusal text is given the command too. After the two
    // dashes a file name that starts with a dash is not taken for an option.
    const QStringList arguments{QStringLiteral("annotate"), QStringLiteral("-d"), QStringLiteral("-c"),
                                QStringLiteral("--"), file.isEmpty() ? filePath : file.fileName()};
    if (file.isEmpty()) {
        error = version_control::refusedRunText(program(), arguments,
                                                hgTr("The file %1 does not exist.").arg(filePath));
        return Info();
    }
    QString output;
    if (!version_control::runForOutput(program(), arguments, file.path(), output)) {
        error = output;
        return Info();
    }
    Info info = parseAnnotate(output, error);
    if (!error.isEmpty())
        return Info();
    const StringMap messages = gatherMessages(info.revisionsOfInterest(), file.path(), error);
    if (!error.isEmpty())
        return Info();
    info.setCommitMessages(messages);
    return info;
}

StringMap MercurialImplWorker::gatherMessages(const QStringList &revisions, const QString &directory,
                                              QString &error)
{
    return version_control::gatherMessagesForRevisions(revisions, program(),
                                                       {QStringLiteral("log"), QStringLiteral("-r")},
                                                       version_control::canonicalPath(directory), error);
}
