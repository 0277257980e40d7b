// The annotation record (dates of note, revisions of interest, messages,
// its stream form and a damaged one), the zone shift, and the three output
// readers over recorded outputs: Git's porcelain blame, Mercurial's
// annotate and Subversion's praise and log XML.

#include "gui/vcs/gitimplworker.h"
#include "gui/vcs/mercurialimplworker.h"
#include "gui/vcs/subversionimplworker.h"
#include "gui/vcs/subversionsaxhandlers.h"
#include "gui/vcs/vcsprogram.h"
#include "gui/vcs/versioncontrolinfo.h"
#include "offlinetesting.h"
#include "testmain.h"

#include <QBuffer>
#include <QDataStream>
#include <QTest>

using version_control::Info;

Q_DECLARE_METATYPE(QVector<qint32>)

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Appends revisions with the dates, as a back end does.
Info infoWithDates(const QList<QDateTime> &dates)
{
    Info info;
    // The index handed to noteRevisionDate() is the position in revisions, so the id and its date
    // are stored before the date is noted.
    for (int i = 0; i < dates.size(); ++i) {
        const QString id = QStringLiteral("r%1").arg(i);
        info.revisionDates.insert(id, dates.at(i));
        info.revisions.append(id);
        info.noteRevisionDate(i, dates.at(i));
    }
    return info;
}

// One revision's porcelain header group: the header, eleven lines of
// commit data (committer time at +7, zone at +8) and its first content line.
QByteArray gitGroup(const QByteArray &sha, int line, int count, qint64 time, const QByteArray &zone)
{
    // The header holds the id, the line in the original file, the line in the final file and the
    // number of lines in the group. Both line numbers are the same here.
    QByteArray out = sha + ' ' + QByteArray::number(line) + ' ' + QByteArray::number(line) + ' '
        + QByteArray::number(count) + '\n';
    out += "author \xc3\xa9\nauthor-mail <e@x>\nauthor-time 1\nauthor-tz +0000\n"
           "committer \xc3\xa9\ncommitter-mail <e@x>\n";
    out += "committer-time " + QByteArray::number(time) + "\ncommitter-tz " + zone + '\n';
    out += "summary s\nprevious 1234 f.c\nfilename f.c\n\tline " + QByteArray::number(line) + '\n';
    // Each further line of the group is a pair: a header of three fields, without the count, and
    // the content after a tab. A group of 3 is thus 17 lines long, 13 up to its first content line
    // and two pairs.
    for (int i = 1; i < count; ++i)
        out += sha + ' ' + QByteArray::number(line + i) + ' ' + QByteArray::number(line + i) + "\n\tmore\n";
    return out;
}

// Forty equal characters have the length of a Git id, and a different letter gives a different
// revision.
QByteArray sha(char c)
{
    return QByteArray(40, c);
}

QByteArray svnPraise(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<blame>\n<target path=\"f.c\">\n" + entries
        + "</target>\n</blame>\n";
}

QByteArray svnEntry(int line, const QByteArray &revision, const QByteArray &date)
{
    return "<entry line-number=\"" + QByteArray::number(line) + "\">\n<commit revision=\"" + revision
        + "\">\n<author>\xc3\xa9</author>\n<date>" + date + "</date>\n</commit>\n</entry>\n";
}

} // namespace

// The blame, annotate and praise tests hand text straight to static parse functions, which return
// an Info and fill an error string. So they need no repository and start no git, hg or svn. Line
// numbers map to revisions through lineRevisions, whose entries are indices into revisions, or -1
// for a line not yet committed.
class TestVcsParsers : public QObject
{
    Q_OBJECT

private slots:
    void noteRevisionDate_data();
    void noteRevisionDate();
    void commitMessages();
    void infoStreamRoundTrip();
    void damagedInfoStreamFails_data();
    void damagedInfoStreamFails();
    void applyZoneOffset_data();
    void applyZoneOffset();
    void gitBlame_data();
    void gitBlame();
    void gitBlameErrors_data();
    void gitBlameErrors();
    void mercurialAnnotate_data();
    void mercurialAnnotate();
    void subversionPraise_data();
    void subversionPraise();
    void subversionLog();
    void subversionCheckoutPaths_data();
    void subversionCheckoutPaths();
    void revisionsStartingWithDashAreRefused();
};

// The three numbers are indices into the revisions, with -1 for none. The revisions of interest
// are the newest and then the second newest, as far as they exist.
void TestVcsParsers::noteRevisionDate_data()
{
    QTest::addColumn<QList<QDateTime>>("dates");
    QTest::addColumn<int>("oldest");
    QTest::addColumn<int>("newest");
    QTest::addColumn<int>("second");
    QTest::addColumn<QStringList>("ofInterest");
    const QDateTime a = utc(2020, 1, 1, 0, 0, 0);
    const QDateTime b = utc(2021, 1, 1, 0, 0, 0);
    const QDateTime c = utc(2022, 1, 1, 0, 0, 0);
    QTest::newRow("none") << QList<QDateTime>() << -1 << -1 << -1 << QStringList();
    QTest::newRow("one") << QList<QDateTime>{a} << 0 << 0 << -1 << QStringList{"r0"};
    // Only a later date replaces the newest, so on a tie the first revision stays newest and the
    // other becomes second.
    QTest::newRow("equal dates: the first stays") << QList<QDateTime>{a, a} << 0 << 0 << 1 << QStringList{"r0", "r1"};
    // b starts as both oldest and newest, c takes over as newest and pushes b down to second, and
    // a then becomes the oldest at index 2.
    QTest::newRow("out of order") << QList<QDateTime>{b, c, a} << 2 << 1 << 0 << QStringList{"r1", "r0"};
    // The newest date comes in the middle: c pushes a down to second, then b, being later than a,
    // takes the second place and leaves the newest alone.
    QTest::newRow("newest last") << QList<QDateTime>{a, c, b} << 0 << 1 << 2 << QStringList{"r1", "r2"};
}

void TestVcsParsers::noteRevisionDate()
{
    QFETCH(QList<QDateTime>, dates);
    const Info info = infoWithDates(dates);
    // QTEST fetches the expected column itself and needs the compared value to have the column's
    // type, hence the int casts.
    QTEST(int(info.oldestRevision), "oldest");
    QTEST(int(info.newestRevision), "newest");
    QTEST(int(info.secondNewestRevision), "second");
    QTEST(info.revisionsOfInterest(), "ofInterest");
}

void TestVcsParsers::commitMessages()
{
    Info info = infoWithDates({utc(2020, 1, 1, 0, 0, 0), utc(2021, 1, 1, 0, 0, 0)});
    // The messages are looked up by revision id: r1 is the newest and has one, r0 is second and
    // has none, which leaves its message empty.
    info.setCommitMessages(StringMap{{"r1", "newest"}});
    QCOMPARE(info.newestCommitMessage, QStringLiteral("newest"));
    QCOMPARE(info.secondNewestCommitMessage, QString()); // not in the map
}

void TestVcsParsers::infoStreamRoundTrip()
{
    // A QVariant can stream a type of our own only when that type's stream operators are
    // registered, so this comes before the first write.
    version_control::registerVersionControlTypes();
    Info info = infoWithDates({utc(2020, 1, 1, 0, 0, 0)});
    info.lineRevisions = {0, -1, 0};
    info.newestCommitMessage = QStringLiteral("commit \u00e9");
    const Info empty;
    // The empty record goes through as well, since its -1 indices must survive the trip and not be
    // taken for damage.
    for (const Info &original : {info, empty}) {
        QByteArray bytes;
        {
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << QVariant::fromValue(original);
        }
        QDataStream in(bytes);
        QVariant read;
        in >> read;
        QCOMPARE(in.status(), QDataStream::Ok);
        // The type id is compared first, because value() on a variant of another type would
        // quietly give a default Info, which equals the empty original.
        QCOMPARE(read.userType(), qMetaTypeId<Info>());
        QVERIFY(read.value<Info>() == original);
        QCOMPARE(read.value<Info>().secondNewestRevision, -1);
    }
}

// The record written has a single revision, so 0 is the only index that points at one.
void TestVcsParsers::damagedInfoStreamFails_data()
{
    QTest::addColumn<QVector<qint32>>("lines");
    QTest::addColumn<int>("newest");
    QTest::newRow("line index past the revisions") << QVector<qint32>{0, 1} << 0;
    // -1 is valid and marks an uncommitted line, so -2 is the first negative index that has to be
    // refused.
    QTest::newRow("negative line index") << QVector<qint32>{-2} << 0;
    QTest::newRow("newest past the revisions") << QVector<qint32>{0} << 3;
}

// A far side that sends indices its revisions do not hold is refused
// whole, not handed to the views.
void TestVcsParsers::damagedInfoStreamFails()
{
    QFETCH(QVector<qint32>, lines);
    QFETCH(int, newest);
    Info info = infoWithDates({utc(2020, 1, 1, 0, 0, 0)});
    info.lineRevisions = lines;
    // Set after infoWithDates(), which has already noted 0 as the newest; the row's value replaces
    // that.
    info.newestRevision = newest;
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << info;
    }
    QDataStream in(bytes);
    // The target already holds another revision, so a reader that fails but leaves its target as
    // it was does not pass. After a failure the record must equal an empty one.
    Info read = infoWithDates({utc(2019, 1, 1, 0, 0, 0)});
    in >> read;
    QCOMPARE(in.status(), QDataStream::ReadCorruptData);
    QVERIFY(read == Info());
}

// The shift turns a wall clock time into UTC, so it has the opposite sign of the zone: +0130 is
// 5400 seconds ahead and the date moves back by 5400.
void TestVcsParsers::applyZoneOffset_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<bool>("understood");
    QTest::addColumn<int>("shift");
    QTest::newRow("+0130") << "+0130" << true << -5400;
    QTest::newRow("-0800") << "-0800" << true << 28800;
    // Mercurial puts the colon right behind the zone, so text after the sign and four digits is
    // ignored.
    QTest::newRow("hg's colon after the zone") << "+0100:" << true << -3600;
    QTest::newRow("no sign") << "0100" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    // The hours are applied before the minutes are found missing: the date has moved by an hour
    // although the function returns false. A caller must therefore not use the date after a false.
    QTest::newRow("minutes missing") << "+01" << false << -3600;
}

void TestVcsParsers::applyZoneOffset()
{
    QFETCH(QString, zone);
    const QDateTime start = utc(2016, 12, 14, 10, 0, 0);
    QDateTime date = start;
    QTEST(version_control::applyZoneOffset(date, zone), "understood");
    QTEST(int(start.secsTo(date)), "shift");
}

void TestVcsParsers::gitBlame_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QVector<qint32>>("lines");
    QTest::addColumn<QStringList>("revisions");
    QTest::addColumn<QList<QDateTime>>("dates");
    QTest::addColumn<int>("newest");

    // Group of 3 lines: header at 0, its first content line at 13, so the
    // next header is at 18 (13 + 2 * 3 - 1).
    const QByteArray first = gitGroup(sha('a'), 1, 3, 1481706000, "+0200");
    // The second group is committed 3600 seconds after the first, which makes index 1 the newest.
    QByteArray threeLines = first + gitGroup(sha('b'), 4, 1, 1481709600, "-0800");
    QTest::newRow("group at 13, next header at 18")
        << threeLines << QVector<qint32>{0, 0, 0, 1} << QStringList{QString(40, 'a'), QString(40, 'b')}
        // The committer time is the instant; its zone shifts nothing.
        << QList<QDateTime>{QDateTime::fromSecsSinceEpoch(1481706000, Qt::UTC),
                            QDateTime::fromSecsSinceEpoch(1481709600, Qt::UTC)}
        << 1;
    // Git gives uncommitted lines an id of forty zeros. They become -1 and add no revision, so it
    // is no error that this group carries no committer time.
    const QByteArray uncommitted = sha('0') + " 1 1 2\nauthor Not Committed Yet\n\tx\n" + sha('0') + " 2 2\n\ty\n";
    QTest::newRow("uncommitted lines only") << uncommitted << QVector<qint32>{-1, -1} << QStringList()
                                            << QList<QDateTime>() << -1;
    // A later group of a known revision repeats only its header.
    const QByteArray again = threeLines + sha('a') + " 9 5 1\n\tagain\n";
    QTest::newRow("known revision again")
        << again << QVector<qint32>{0, 0, 0, 1, 0} << QStringList{QString(40, 'a'), QString(40, 'b')}
        << QList<QDateTime>{QDateTime::fromSecsSinceEpoch(1481706000, Qt::UTC),
                            QDateTime::fromSecsSinceEpoch(1481709600, Qt::UTC)}
        << 1;
    // No output, as for an empty file, is a valid result with no lines and no error.
    QTest::newRow("no output") << QByteArray() << QVector<qint32>() << QStringList() << QList<QDateTime>() << -1;
}

void TestVcsParsers::gitBlame()
{
    QFETCH(QByteArray, output);
    QString error;
    const Info info = GitImplWorker::parseBlame(output, error);
    QCOMPARE(error, QString());
    QTEST(info.lineRevisions, "lines");
    QTEST(QStringList(info.revisions.toList()), "revisions");
    QFETCH(QList<QDateTime>, dates);
    for (int i = 0; i < dates.size(); ++i) {
        const QDateTime date = info.revisionDates.value(info.revisions.at(i));
        QCOMPARE(date, dates.at(i));
        // QDateTime compares instants, so the same moment in local time would have passed the line
        // above; the time specification needs its own check.
        QCOMPARE(date.timeSpec(), Qt::UTC);
    }
    QTEST(int(info.newestRevision), "newest");
}

// The rows go from the header to the dates. In the row for the last 8 lines the first group is
// good, but the second has its content line at +7, where the committer time belongs, and ends
// there, so there is no zone at +8.
void TestVcsParsers::gitBlameErrors_data()
{
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("error");
    const QByteArray good = gitGroup(sha('a'), 1, 1, 1481706000, "+0200");
    // A header has three fields, or four with the count at the start of a group; this one has
    // five.
    QTest::newRow("five header fields") << QByteArray(sha('a') + " 1 1 1 x\n") << "Wrong number of header elements.";
    QTest::newRow("count not a number") << QByteArray(sha('a') + " 1 1 x\n") << "Header parse failed.";
    // The count is a proper number but claims a thousand million lines where one is given, so it
    // is checked against the size of the output before it is used to step forward.
    QTest::newRow("count past the output") << QByteArray(sha('a') + " 1 1 1000000000\n\tx\n") << "Header parse failed.";
    // A new revision's header among the last 8 lines has no date lines.
    QTest::newRow("new revision in the last 8 lines")
        << QByteArray(good + sha('b') + " 2 2 1\nauthor x\nauthor-mail y\nauthor-time 1\nauthor-tz +0000\n"
                      "committer x\ncommitter-mail y\n\tz\n")
        << "Time parse failed.";
    QByteArray badTime = good;
    badTime.replace("committer-time 1481706000", "committer-time soon");
    QTest::newRow("time not a number") << badTime << "Time parse failed.";
    QByteArray badZone = good;
    // The zone does not shift a Git time, but it still has to be well formed.
    badZone.replace("committer-tz +0200", "committer-tz 0200");
    QTest::newRow("zone without sign") << badZone << "Time parse failed.";
}

void TestVcsParsers::gitBlameErrors()
{
    QFETCH(QByteArray, output);
    QString error;
    const Info info = GitImplWorker::parseBlame(output, error);
    QTEST(error, "error");
    QVERIFY(info == Info()); // everything read so far is dropped
}

void TestVcsParsers::mercurialAnnotate_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVector<qint32>>("lines");
    QTest::addColumn<QDateTime>("firstDate");
    // Fields are parted by blanks: the id, then the date with its zone, then the line's text after
    // the colon. 10:00 at +0100 is 09:00 UTC, the value expected below.
    const QString line = QStringLiteral("abc123 Wed Dec 14 10:00:00 2016 +0100: int x;\n");
    QTest::newRow("wall clock with its zone")
        << line + "abc123 Wed Dec 14 10:00:00 2016 +0100: y\n^def456 Thu Dec 15 10:00:00 2016 -0800: z\n"
        << QString() << QVector<qint32>{0, 0, 1} << utc(2016, 12, 14, 9, 0, 0);
    // A dash or a plain 0 in place of the id marks an uncommitted line, which needs no date. The
    // real revision after them still gets index 0.
    QTest::newRow("uncommitted markers") << "- x\n0 y\n" + line << QString() << QVector<qint32>{-1, -1, 0}
                                         << utc(2016, 12, 14, 9, 0, 0);
    // The month name is matched with its case, so "dec" is not December.
    QTest::newRow("dec") << "abc123 Wed dec 14 10:00:00 2016 +0100: x\n" << "Year-month-day parse failed."
                         << QVector<qint32>() << QDateTime();
    // The seconds are required; 10:00 alone is refused.
    QTest::newRow("10:00") << "abc123 Wed Dec 14 10:00 2016 +0100: x\n" << "Hour-minute-second parse failed."
                           << QVector<qint32>() << QDateTime();
    QTest::newRow("no zone") << "abc123 Wed Dec 14 10:00:00 2016\n" << "UTC conversion failed." << QVector<qint32>()
                             << QDateTime();
    QTest::newRow("zone without sign") << "abc123 Wed Dec 14 10:00:00 2016 0100: x\n" << "UTC conversion failed."
                                       << QVector<qint32>() << QDateTime();
    // The good first line does not save the result: an error on a later line leaves no line
    // revisions at all.
    QTest::newRow("only spaces") << line + "   \n" << "Empty line in mercurial annotation output."
                                 << QVector<qint32>() << QDateTime();
}

void TestVcsParsers::mercurialAnnotate()
{
    QFETCH(QString, output);
    QString error;
    const Info info = MercurialImplWorker::parseAnnotate(output, error);
    QTEST(error, "error");
    QTEST(info.lineRevisions, "lines");
    QFETCH(QDateTime, firstDate);
    // The error rows carry an invalid date. They must skip these checks, since first() may not be
    // called on an empty list.
    if (firstDate.isValid()) {
        QCOMPARE(info.revisions.first(), QStringLiteral("abc123"));
        QCOMPARE(info.revisionDates.value(QStringLiteral("abc123")), firstDate);
    }
}

void TestVcsParsers::subversionPraise_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QVector<qint32>>("lines");
    // Subversion writes fractions of a second. They are dropped, as the date expected for revision
    // 7 is exactly 10:00:00.
    const QByteArray frac = "2016-12-14T10:00:00.123456Z";
    // The entry without a commit element becomes -1. Revision 7 appears twice but is stored once,
    // so 9 gets index 1.
    QTest::newRow("non-ASCII author, uncommitted line")
        << svnPraise(svnEntry(1, "7", frac) + "<entry line-number=\"2\">\n</entry>\n" + svnEntry(3, "7", frac)
                     + svnEntry(4, "9", "2016-12-15T10:00:00.5Z"))
        << QString() << QVector<qint32>{0, -1, 0, 1};
    // Line numbers must rise by one: a gap, here from 1 to 3, is an error too, because the
    // revisions are stored by position.
    QTest::newRow("out of order") << svnPraise(svnEntry(1, "7", frac) + svnEntry(3, "7", frac))
                                  << "Out-of-order line information." << QVector<qint32>();
    // The fraction is not optional, so a time that ends in whole seconds is refused.
    QTest::newRow("no fraction") << svnPraise(svnEntry(1, "7", "2016-12-14T10:00:00Z"))
                                 << "Hour-minute-second parse failed." << QVector<qint32>();
    QTest::newRow("no time") << svnPraise(svnEntry(1, "7", "2016-12-14")) << "Hour-minute-second parse failed."
                             << QVector<qint32>();
    QTest::newRow("two-part day") << svnPraise(svnEntry(1, "7", "2016-12T10:00:00.1Z"))
                                  << "Year-month-day parse failed." << QVector<qint32>();
    QTest::newRow("bad line number") << svnPraise("<entry line-number=\"x\"></entry>") << "Bad line number."
                                     << QVector<qint32>();
    // An element the handler does not know stops the parse and is named in the error.
    QTest::newRow("unknown element") << svnPraise("<merged/>") << "Starting element not recognised: merged"
                                     << QVector<qint32>();
}

void TestVcsParsers::subversionPraise()
{
    QFETCH(QByteArray, document);
    QString error;
    const Info info = SubversionImplWorker::parsePraise(document, error);
    QTEST(error, "error");
    QTEST(info.lineRevisions, "lines");
    // The ids and dates are written out here because one row alone succeeds. Another good row with
    // other revisions would need columns for them.
    if (error.isEmpty()) {
        QCOMPARE(info.revisions.toList(), QList<QString>({"7", "9"}));
        QCOMPARE(info.revisionDates.value("7"), utc(2016, 12, 14, 10, 0, 0));
        QCOMPARE(info.newestRevision, 1);
    }
}

void TestVcsParsers::subversionLog()
{
    const QByteArray log = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<log><logentry revision=\"3\">"
                           "<author>\xc3\xa9</author><paths>"
                           "<path action=\"M\" kind=\"file\">/trunk/dir/\xc3\xa9.c</path>"
                           "<path action=\"A\" kind=\"file\">/trunk/dir/a b.c</path>"
                           "</paths><msg>m</msg></logentry></log>";
    SubversionLogSaxHandler handler;
    QVERIFY(parseSubversionXml(log, handler, true));
    // The paths come in document order without their leading slash, with blanks and non-ASCII
    // letters kept.
    QCOMPARE(handler.paths, QStringList({QString::fromUtf8("trunk/dir/\xc3\xa9.c"), "trunk/dir/a b.c"}));
    SubversionLogSaxHandler broken;
    // Both log and paths are left open, so the document ends too early and the parse must report
    // failure.
    QVERIFY(!parseSubversionXml("<log><paths><path>x</paths>", broken, true));
}

void TestVcsParsers::subversionCheckoutPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("checkout");
    QTest::addColumn<QString>("relative");
    QTest::newRow("inside trunk") << "trunk/src/a.c" << "trunk" << "src/a.c";
    // The checkout path matches only as a whole folder name. trunk2 merely begins with trunk, so
    // the path stays as it is instead of becoming "2/a.c".
    QTest::newRow("a folder beginning alike") << "trunk2/a.c" << "trunk" << "trunk2/a.c";
    // With an empty checkout path nothing but the leading slash is removed.
    QTest::newRow("checkout of the root") << "/trunk/a.c" << "" << "trunk/a.c";
    QTest::newRow("nested checkout") << "branches/b1/x/y.c" << "branches/b1" << "x/y.c";
}

void TestVcsParsers::subversionCheckoutPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, checkout);
    QTEST(SubversionImplWorker::checkoutRelativePath(path, checkout), "relative");
    // A name with "@" would otherwise lose its last part as a peg revision.
    QCOMPARE(SubversionImplWorker::pathArgument(QStringLiteral("v@2.c")), QStringLiteral("v@2.c@"));
}

void TestVcsParsers::revisionsStartingWithDashAreRefused()
{
    // A revision that begins with a dash would be read as an option on the program's command line,
    // here one that names an output file.
    QVERIFY(!version_control::isAcceptableRevision(QStringLiteral("--output=/tmp/x")));
    QVERIFY(version_control::isAcceptableRevision(QStringLiteral("HEAD~1")));
    QString error;
    // Refused before any program runs (no directory is needed).
    const StringMap messages = version_control::gatherMessagesForRevisions(
        {QStringLiteral("-p")}, GitImplWorker::program(), {QStringLiteral("log")}, QString(), error);
    QVERIFY(messages.isEmpty());
    // The refused revision is named in the error, and the whole error text is printed if the check
    // fails.
    QVERIFY2(error.contains(QLatin1String("Invalid revision: -p")), qPrintable(error));
}

CORVETH_TEST_GUILESS_MAIN(TestVcsParsers)
#include "tst_vcsparsers.moc"
