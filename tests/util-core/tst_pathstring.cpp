/*
 * Checks the lexical path functions of PathString and the string sharing of InternStringCache. The
 * path tests mostly run tables, where a _data() function fills the columns that its namesake
 * fetches; cleanPath() is also held to two properties, that the result names the same place and
 * that cleaning twice changes nothing, over generated paths. The cache tests turn on which cache
 * object is active: intern() is static and works on the most recently constructed cache still
 * alive, so the scopes and the order of destruction in these tests matter. Sharing is shown by
 * equal constData() pointers, since equal text alone would not prove it.
 */
#include "libs/util/pathstring.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <memory>
#include <optional>
#include <vector>

// Friend of InternStringCache: reads its statistics.
class tst_PathString : public QObject
{
    Q_OBJECT

    static int numNoHelper() { return InternStringCache::sNumNoHelper; }
    // Counts the texts newly stored. A copied cache starts with the count of its original, as
    // cacheCopyIsNotActive() expects.
    static int inserted(const InternStringCache &c) { return c.m_inserted; }
    // Counts intern requests answered by a text already stored; isCached() queries leave it alone.
    static int hits(const InternStringCache &c) { return c.m_hits; }

private slots:
    void cleanPath_data();
    void cleanPath();
    void cleanPathUnchangedIsSameObject();
    void cleanPathLongText();
    void cleanPathKeepsLocation();
    void cleanPathIsIdempotent_data();
    void cleanPathIsIdempotent();
    void cleanPathIsIdempotentOnRandomPaths_data();
    void cleanPathIsIdempotentOnRandomPaths();
    void splitPath_data();
    void splitPath();
    void parts_data();
    void parts();
    void hasFileName_data();
    void hasFileName();
    void filePath_data();
    void filePath();
    void joinPath_data();
    void joinPath();
    void rootAndAbsolute_data();
    void rootAndAbsolute();
    void fileNamesEqual_data();
    void fileNamesEqual();

    void internWithoutCache();
    void internSharesData();
    void internInPlaceKeepsItsOwnCopy();
    void nestedCaches();
    void cacheCopyIsNotActive();
    void internFromThreads();
    void threadFrontFollowsTheActiveCache();
};

// The expected texts fix the rules: a run of separators shrinks to one, "." segments vanish, ".."
// takes the segment before it, and the separators that remain keep their own kind.
void tst_PathString::cleanPath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("dotdot in middle") << "/a/b/../c" << "/a/c";
    QTest::newRow("doubled separator") << "a//b" << "a/b";
    QTest::newRow("mixed kept") << "a\\b/c" << "a\\b/c";
    // The run "/\" shrinks to its last character, so the backslash survives and not the slash.
    QTest::newRow("run keeps last separator") << "a/\\b" << "a\\b";
    QTest::newRow("unc dotdot") << "//server/share/../x" << "//server/x";
    QTest::newRow("unc backslash") << "\\\\server\\share\\..\\x" << "\\\\server\\x";
    QTest::newRow("root dot") << "/." << "/";
    QTest::newRow("leading dot slash") << "./a" << "a";
    QTest::newRow("dot slash only") << "./" << "";
    QTest::newRow("trailing separator") << "a/b/" << "a/b";
    // A drive root keeps its trailing separator, while "C:/a/" further down loses it.
    QTest::newRow("drive root slash") << "C:/" << "C:/";
    QTest::newRow("drive root backslash") << "C:\\" << "C:\\";
    QTest::newRow("drive dir trailing") << "C:/a/" << "C:/a";
    QTest::newRow("trailing dotdot") << "a/b/.." << "a";
    // The only segment of a relative path is not removed by a trailing "..", whereas "a/b/.."
    // above still shortens to "a".
    QTest::newRow("leading segment dotdot") << "a/.." << "a/..";
    QTest::newRow("leading dotdot") << "../a" << "../a";
    // The first ".." removes x; the second finds nothing left to remove and stays in front of y.
    QTest::newRow("dotdot past start") << "x/../../y" << "../y";
    QTest::newRow("dot in middle") << "a/./b" << "a/b";
    QTest::newRow("trailing dot") << "/a/." << "/a";
    QTest::newRow("two dotdots") << "/a/b/../../c" << "/c";
    QTest::newRow("trailing two dotdots") << "/a/b/../.." << "/";
    // The first ".." removes a. The second would climb above the root and is kept rather than
    // dropped, giving "/../b".
    QTest::newRow("root parent kept") << "/a/../../b" << "/../b";
    QTest::newRow("hidden file") << "/a/.hidden" << "/a/.hidden";
    // Only segments that are exactly "." or ".." are special; three dots are an ordinary name.
    QTest::newRow("three dots") << "/a/.../b" << "/a/.../b";
    QTest::newRow("single root") << "/" << "/";
    QTest::newRow("windows dotdot") << "C:\\a\\b\\..\\c" << "C:\\a\\c";
    QTest::newRow("plain name") << "abc" << "abc";
    QTest::newRow("relative dotdot keeps prefix") << "../x/../../y" << "../../y";
    // ".." right after a UNC prefix has nothing to remove.
    QTest::newRow("unc prefix dotdot trailing separator") << "//../" << "//..";
    QTest::newRow("unc prefix dotdot") << "//.." << "//..";
    QTest::newRow("backslash unc prefix dotdot") << "\\\\.." << "\\\\..";
    // A mixed pair at the very start is kept whole, unlike the run inside "a/\b", which shrinks to
    // one separator.
    QTest::newRow("mixed double start dotdot") << "\\/../" << "\\/..";
}

void tst_PathString::cleanPath()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const QString result = PathString::cleanPath(input);
    QCOMPARE(result, expected);
    // Cleaning is idempotent.
    QCOMPARE(PathString::cleanPath(result), expected);
}

void tst_PathString::cleanPathUnchangedIsSameObject()
{
    // A path that needs no change must come back sharing the buffer of the input, so the pointers
    // are compared and not the texts.
    const QString clean = QStringLiteral("/usr/lib/x.so");
    QCOMPARE(PathString::cleanPath(clean).constData(), clean.constData());
}

void tst_PathString::cleanPathLongText()
{
    // Above 256 characters the work buffer moves to the heap.
    const QString segment(300, QLatin1Char('s'));
    // The input has 5 + 300 + 11 = 316 characters. Its tail "/./x/../y//" makes the cleaning drop
    // a dot segment, remove x and strip the trailing separators, all with the larger buffer in
    // use.
    const QString input = QLatin1String("/top/") + segment + QLatin1String("/./x/../y//");
    QCOMPARE(PathString::cleanPath(input), QLatin1String("/top/") + segment + QLatin1String("/y"));
}

// Resolves a "/"-only path lexically against a notional working directory
// and answers where it points, so that a cleaned path can be checked to
// name the same place as the original.
// Four threads each intern the names "fn_0" ... "fn_199" twenty times over
// (each with a thread front of its own when asked); what each got, in order.
static QVector<QStringList> internOnFourThreads(int names, bool withFront)
{
    std::vector<std::unique_ptr<QThread>> threads;
    // Sized before any thread starts: a thread appends to its own results[t] only, so the elements
    // stay in place and no two threads write to the same list.
    QVector<QStringList> results(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([t, names, withFront, &results] {
            // Built inside the thread's function, so that the front belongs to the thread that
            // interns and lasts until that function ends.
            std::optional<InternStringCache::ThreadFront> front;
            if (withFront)
                front.emplace();
            // Name k of a round lands at index round * names + k: with 200 names, "fn_5" of round
            // 1 is element 205. The callers rely on this layout.
            for (int round = 0; round < 20; ++round) {
                for (int k = 0; k < names; ++k)
                    results[t] << InternStringCache::intern(QStringLiteral("fn_%1").arg(k));
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads) {
        // A thread that does not finish within 30 seconds makes the result empty, which the
        // callers notice by comparing its size with 4.
        if (!thread->wait(30000))
            return {};
    }
    return results;
}

// Splits at "/" only, so the caller has to convert backslashes first. The answer always starts
// with "/", and an empty stack gives "/" itself.
static QString resolveLexically(const QString &path)
{
    // A relative path starts six directories deep. The caller builds at most five segments, so
    // even "../../../../.." leaves w1 on the stack and a wrongly dropped ".." shows up as a
    // different place.
    QStringList stack;
    if (!path.startsWith(QLatin1Char('/')))
        stack << QStringLiteral("w1") << QStringLiteral("w2") << QStringLiteral("w3")
              << QStringLiteral("w4") << QStringLiteral("w5") << QStringLiteral("w6");
    int aboveRoot = 0;
    // Skipping empty parts makes doubled and trailing separators disappear, as they do not change
    // the place a path names.
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!stack.isEmpty())
                stack.removeLast();
            else
                ++aboveRoot;
            continue;
        }
        stack << part;
    }
    // "/.." is "/" on a real file system.
    Q_UNUSED(aboveRoot);
    return QLatin1Char('/') + stack.join(QLatin1Char('/'));
}

void tst_PathString::cleanPathKeepsLocation()
{
    // Every combination of up to five segments from a small alphabet, with
    // and without a leading separator, with either separator: the cleaned path must name the same
    // place as the original (or be the original's own spelling of it).
    const QStringList alphabet = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("."),
                                  QStringLiteral(".."), QString()};
    int checked = 0;
    // Works like an odometer: one alphabet index per segment, the last one turning fastest.
    std::vector<int> idx;
    for (int len = 1; len <= 5; ++len) {
        idx.assign(len, 0);
        for (;;) {
            // Bit 0 of the variant adds a leading separator and bit 1 selects the backslash, so
            // variant 3 is an absolute path with backslashes.
            for (int variant = 0; variant < 4; ++variant) {
                const bool absolute = variant & 1;
                const QChar sep = (variant & 2) ? QLatin1Char('\\') : QLatin1Char('/');
                QStringList parts;
                for (int k : idx)
                    parts << alphabet.at(k);
                // The empty string in the alphabet produces the odd separators: "a", "" and "b"
                // join to "a//b", and an empty last segment leaves a trailing separator.
                QString input = parts.join(sep);
                if (absolute)
                    input.prepend(sep);
                if (input.size() > 1 && input.at(0) == sep && input.at(1) == sep)
                    continue; // UNC prefixes have their own rules
                const QString cleaned = PathString::cleanPath(input);
                // Both paths are converted to slashes before they are resolved, which would hide a
                // separator of the wrong kind, so that is checked here first.
                if (sep != QLatin1Char('/') && cleaned.contains(QLatin1Char('/')))
                    QFAIL(qPrintable(QStringLiteral("cleanPath(\"%1\") converted separators").arg(input)));
                auto slashes = [](QString text) { return text.replace(QLatin1Char('\\'), QLatin1Char('/')); };
                const QString where = resolveLexically(slashes(input));
                // An empty result, as for "./", stands for the current directory and is therefore
                // resolved as ".".
                const QString whereCleaned = resolveLexically(cleaned.isEmpty() ? QStringLiteral(".") : slashes(cleaned));
                if (where != whereCleaned) {
                    QFAIL(qPrintable(QStringLiteral("cleanPath(\"%1\") = \"%2\" names %3 instead of %4")
                                         .arg(input, cleaned, whereCleaned, where)));
                }
                ++checked;
            }
            // Advances to the next combination: an index that reaches the end of the alphabet
            // returns to 0 and carries to its left. With two segments {0, 4} becomes {1, 0}; after
            // {4, 4} the carry runs off the front, k is -1 and this length is done.
            int k = len - 1;
            while (k >= 0 && ++idx[k] == alphabet.size())
                idx[k--] = 0;
            if (k < 0)
                break;
        }
    }
    // The lengths 1 to 5 give 5 + 25 + 125 + 625 + 3125 = 3905 combinations, or 15620 inputs in
    // four variants before the skipped ones. The bound guards against loops that end early and
    // check next to nothing.
    QVERIFY(checked > 1000);
}

void tst_PathString::cleanPathIsIdempotent_data()
{
    QTest::addColumn<QString>("input");

    // No expected text is listed, as only the property is checked. The input also serves as the
    // row name, so a failure shows the path at once.
    for (const char *input :
         {"//../", "\\\\../", "\\/../", "/\\../", "//..", "//../..", "//../../", "//./..", "//.//..", "///../",
          "//a/../..", "//a/../../", "/../", "/..", "/../..", "/./../", "./../", "../", "..//", "./", ".//", "/.//",
          "a/../", "a//..", "a/..//", "../a/..", "..\\..\\", "C:/../", "C://../", "C:\\..", "C:/a/../..",
          ".../..", "a/./../..", "//a//b//../..", "/a/b/../../../", "\\\\srv\\..\\..\\x", ".", "..", "/", "//",
          "\\/", "/\\", "///", "a/", "a//", "//a", "///a", "/:/a/..", "/:/", "././a:/", "x/.././a"})
        QTest::newRow(input) << QString::fromLatin1(input);
}

// Cleaning a clean path gives it back unchanged, so that two spellings of
// one path clean to one text.
void tst_PathString::cleanPathIsIdempotent()
{
    QFETCH(QString, input);
    const QString once = PathString::cleanPath(input);
    QCOMPARE(PathString::cleanPath(once), once);
}

void tst_PathString::cleanPathIsIdempotentOnRandomPaths_data()
{
    QTest::addColumn<QString>("alphabet");
    // With so few characters the interesting sequences come up often: two neighbouring characters
    // are ".." in one of 16 cases.
    QTest::newRow("separators, dots, a name") << QStringLiteral("/\\.a");
    QTest::newRow("with drive letters") << QStringLiteral("/\\.aC:");
}

void tst_PathString::cleanPathIsIdempotentOnRandomPaths()
{
    // Short texts over the characters that the cleaning rules look at; the
    // seed is fixed so that a failure repeats.
    QFETCH(QString, alphabet);
    QRandomGenerator random(20240613);
    QStringList failures;
    // Failures are gathered rather than reported one by one, and the loop stops at ten to keep the
    // message readable.
    for (int round = 0; round < 50000 && failures.size() < 10; ++round) {
        QString input;
        // bounded(9) yields 0 to 8, so the texts have 1 to 9 characters and are never empty.
        const int length = 1 + random.bounded(9);
        for (int k = 0; k < length; ++k)
            input += alphabet.at(random.bounded(alphabet.size()));
        const QString once = PathString::cleanPath(input);
        const QString twice = PathString::cleanPath(once);
        if (twice != once)
            failures << QStringLiteral("\"%1\" -> \"%2\" -> \"%3\"").arg(input, once, twice);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral("; "))));
}

// A leading root or UNC prefix becomes an element of its own, with its separators kept; elsewhere
// separators only divide and leave no empty elements.
void tst_PathString::splitPath_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("doubled and trailing") << "/usr//lib/" << QStringList{"/", "usr", "lib"};
    QTest::newRow("unc") << "//srv/share" << QStringList{"//", "srv", "share"};
    QTest::newRow("unc backslash") << "\\\\srv\\share" << QStringList{"\\\\", "srv", "share"};
    // The drive stands without its separator, unlike the root "/", which is an element itself.
    QTest::newRow("drive") << "C:\\a\\b" << QStringList{"C:", "a", "b"};
    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("root") << "/" << QStringList{"/"};
    QTest::newRow("relative mixed") << "a\\b/c" << QStringList{"a", "b", "c"};
    // Only two equal separators at the start make a UNC prefix. Here the first one is the root and
    // the second is swallowed as part of the run.
    QTest::newRow("mixed double start is not unc") << "/\\x" << QStringList{"/", "x"};
}

void tst_PathString::splitPath()
{
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    QCOMPARE(PathString(input).splitPath(), expected);
}

void tst_PathString::parts_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("baseName");

    // The path ends before the last separator and the suffix starts after the last dot of the file
    // name, so "libc.so.6" splits into "libc.so" and "6".
    QTest::newRow("unix lib") << "/usr/lib/libc.so.6" << "/usr/lib" << "libc.so.6" << "6" << "libc.so";
    // A file directly in the root keeps the "/" as its path, since cutting the separator off would
    // leave nothing.
    QTest::newRow("in root") << "/x" << "/" << "x" << QString() << "x";
    QTest::newRow("unc server") << "//srv" << "//" << "srv" << QString() << "srv";
    QTest::newRow("windows") << "C:\\a\\b.tar.gz" << "C:\\a" << "b.tar.gz" << "gz" << "b.tar";
    QTest::newRow("drive file") << "C:/x" << "C:" << "x" << QString() << "x";
    QTest::newRow("no separator") << "abc" << QString() << "abc" << QString() << "abc";
    // The leading dot counts like any other: everything after it is the suffix and the base name
    // is empty.
    QTest::newRow("dot file") << "/home/u/.bashrc" << "/home/u" << ".bashrc" << "bashrc" << "";
    QTest::newRow("mixed last separator") << "a/b\\c.d" << "a/b" << "c.d" << "d" << "c";
}

void tst_PathString::parts()
{
    QFETCH(QString, input);
    const PathString p(input);
    QTEST(p.path(), "path");
    QTEST(p.fileName(), "fileName");
    QTEST(p.suffix(), "suffix");
    QTEST(p.completeBaseName(), "baseName");
    // Null and empty are told apart where a part is absent.
    QFETCH(QString, path);
    // QCOMPARE takes a null and an empty QString as equal, so the comparisons above cannot tell an
    // absent part from an empty one.
    QCOMPARE(p.path().isNull(), path.isNull());
    QFETCH(QString, suffix);
    QCOMPARE(p.suffix().isNull(), suffix.isNull());
}

void tst_PathString::hasFileName_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("expected");

    QTest::newRow("file") << "/usr/lib/libc.so.6" << true;
    QTest::newRow("no separator") << "abc" << true;
    QTest::newRow("windows file") << "C:\\a\\b" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("root") << "/" << false;
    QTest::newRow("directory") << "/usr/lib/" << false;
    QTest::newRow("windows directory") << "C:\\a\\" << false;
}

void tst_PathString::hasFileName()
{
    // Says whether fileName() has a text without making it.
    QFETCH(QString, input);
    const PathString p(input);
    QTEST(p.hasFileName(), "expected");
    // Ties the shortcut to the full answer: both must agree for every row, whatever the table
    // says.
    QCOMPARE(p.hasFileName(), !p.fileName().isEmpty());
}

void tst_PathString::filePath_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "/usr" << "lib" << "/usr/lib";
    QTest::newRow("trailing separator") << "/usr/" << "lib" << "/usr/lib";
    QTest::newRow("windows") << "C:\\a" << "b" << "C:\\a\\b";
    // The separator put in follows the last one found in the directory: "a\b/c" ends its
    // separators with "/", so d is joined with "/".
    QTest::newRow("last kind wins") << "a\\b/c" << "d" << "a\\b/c/d";
    // An absolute name replaces the directory altogether. "C:y" in the next row does so too,
    // because a colon in second place makes a name absolute.
    QTest::newRow("absolute name") << "/usr" << "/abs" << "/abs";
    QTest::newRow("drive name") << "/x" << "C:y" << "C:y";
    // The separator is added even to an empty directory, so the relative name x turns into the
    // rooted "/x".
    QTest::newRow("empty directory") << "" << "x" << "/x";
    QTest::newRow("empty name") << "/x" << "" << "/x/";
}

void tst_PathString::filePath()
{
    QFETCH(QString, directory);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Joining through the method and through the two-part constructor must give the same text.
    QCOMPARE(PathString(directory).filePath(name), expected);
    QCOMPARE(PathString(directory, name).filePath(), expected);
}

// A count of -1 takes all components from the start index on, and a count past the end is cut to
// what is there.
void tst_PathString::joinPath_data()
{
    QTest::addColumn<QStringList>("components");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    // "/" already ends in a separator, so no second one is added before "usr".
    QTest::newRow("root first") << QStringList{"/", "usr", "lib"} << 0 << -1 << "/usr/lib";
    QTest::newRow("relative") << QStringList{"a", "b"} << 0 << -1 << "a/b";
    QTest::newRow("windows") << QStringList{"C:\\x", "y"} << 0 << -1 << "C:\\x\\y";
    // An absolute component discards what was joined before it: "a" is gone once "/b" arrives.
    QTest::newRow("absolute restarts") << QStringList{"a", "/b", "c"} << 0 << -1 << "/b/c";
    QTest::newRow("skip first") << QStringList{"/", "usr", "lib"} << 1 << -1 << "usr/lib";
    QTest::newRow("count limits") << QStringList{"a", "b", "c", "d"} << 1 << 2 << "b/c";
    QTest::newRow("count past end") << QStringList{"a", "b", "c"} << 0 << 10 << "a/b/c";
    // Undoes splitPath(): these are the elements its UNC row expects for "//srv/share".
    QTest::newRow("round trip unc") << QStringList{"//", "srv", "share"} << 0 << -1 << "//srv/share";
}

void tst_PathString::joinPath()
{
    QFETCH(QStringList, components);
    QFETCH(int, start);
    QFETCH(int, count);
    QTEST(PathString::joinPath(components, start, count), "expected");
}

void tst_PathString::rootAndAbsolute_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("root");
    QTest::addColumn<bool>("absolute");

    QTest::newRow("slash") << "/" << true << true;
    QTest::newRow("backslash") << "\\" << true << true;
    QTest::newRow("unc slash") << "//" << true << true;
    QTest::newRow("unc backslash") << "\\\\" << true << true;
    QTest::newRow("drive") << "C:" << true << true;
    QTest::newRow("drive slash") << "C:/" << true << true;
    QTest::newRow("drive backslash") << "C:\\" << true << true;
    QTest::newRow("drive file") << "C:/x" << false << true;
    QTest::newRow("unc server") << "//srv" << false << true;
    // The character before the colon is not checked to be a letter a drive could have; the colon
    // in second place is enough.
    QTest::newRow("any character before colon") << "x:" << true << true;
    QTest::newRow("drive relative") << "C:rel" << false << true;
    QTest::newRow("relative") << "a/b" << false << false;
    QTest::newRow("empty") << "" << false << false;
    // The first separator alone makes the path absolute, but a root of two characters needs two
    // equal separators.
    QTest::newRow("mixed pair") << "/\\" << false << true;
}

void tst_PathString::rootAndAbsolute()
{
    QFETCH(QString, input);
    const PathString p(input);
    QTEST(p.isRoot(), "root");
    QTEST(p.isAbsolute(), "absolute");
    QCOMPARE(p.isRelative(), !p.isAbsolute());
}

void tst_PathString::fileNamesEqual_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("both empty") << "" << "" << true;
    QTest::newRow("null and empty") << QString() << "" << true;
    QTest::newRow("empty and name") << "" << "a.c" << false;
    QTest::newRow("name and empty") << "a.c" << "" << false;
    QTest::newRow("cleaned equal") << "/a/b/c.c" << "/a/x/../b/c.c" << true;
    QTest::newRow("absolute differ") << "/a/c.c" << "/b/c.c" << false;
    // When one side is relative, the names are compared from the end: "src/main.c" equals the last
    // two segments of the absolute path.
    QTest::newRow("relative tail") << "src/main.c" << "/home/u/proj/src/main.c" << true;
    // A leading ".." stands for an unknown directory, so it matches b here.
    QTest::newRow("dotdot matches any") << "../main.c" << "/a/b/main.c" << true;
    QTest::newRow("relative differs") << "x/main.c" << "/p/src/main.c" << false;
    QTest::newRow("separators alike") << "src\\main.c" << "/p/src/main.c" << true;
    QTest::newRow("other file") << "main.c" << "/p/src/other.c" << false;
    QTest::newRow("case matters") << "Main.c" << "/p/main.c" << false;
}

void tst_PathString::fileNamesEqual()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(PathString::fileNamesEqual(a, b), equal);
    // The rows often put the shorter name first, so the swapped call checks that the order of the
    // arguments does not matter.
    QCOMPARE(PathString::fileNamesEqual(b, a), equal);
}

void tst_PathString::internWithoutCache()
{
    // Holds only if no earlier test has left a cache alive, which is why the tests here keep their
    // caches in local scope.
    QVERIFY(!InternStringCache::hasCache());
    // The counter is static and may have been raised by earlier work, so only the difference is
    // checked: one for the string and one for the reference.
    const int before = numNoHelper();
    const QString text = QStringLiteral("main.c");
    QCOMPARE(InternStringCache::intern(text), text);
    QCOMPARE(InternStringCache::intern(QStringRef(&text, 0, 4)), QStringLiteral("main"));
    QCOMPARE(numNoHelper(), before + 2);
}

void tst_PathString::internSharesData()
{
    InternStringCache cache;
    QVERIFY(InternStringCache::hasCache());

    // Two separately built equal strings come back as one shared copy.
    const QString first = QString::fromLatin1("/src/solver.c");
    const QString second = QString::fromLatin1("/src/solver.c");
    QVERIFY(first.constData() != second.constData());
    const QString a = InternStringCache::intern(first);
    const QString b = InternStringCache::intern(second);
    QCOMPARE(b, second);
    QCOMPARE(a.constData(), b.constData());
    QCOMPARE(inserted(cache), 1);
    QCOMPARE(hits(cache), 1);
    QVERIFY(cache.isCached(second));
    QVERIFY(!cache.isCached(QStringLiteral("other")));

    // A path built from text shares the same copy; a string reference too.
    const QString longer = QString::fromLatin1("x/src/solver.c");
    QCOMPARE(PathString(QString::fromLatin1("/src/solver.c")).filePath().constData(), a.constData());
    // Characters 1 to 13 of "x/src/solver.c" are "/src/solver.c", so the lookup must find the
    // stored text from the middle of another buffer.
    QCOMPARE(InternStringCache::intern(QStringRef(&longer, 1, 13)).constData(), a.constData());
}

void tst_PathString::internInPlaceKeepsItsOwnCopy()
{
    // Text interned from a reference into a buffer that then changes: the
    // cache holds a copy of its own, found again by equal text only.
    InternStringCache cache;
    QString buffer = QStringLiteral("<node function=\"solve\"/>");
    // The 16 characters before solve are `<node function="`, so the reference covers exactly the
    // five letters of the name.
    const QStringRef function(&buffer, 16, 5);
    const QString first = InternStringCache::intern(function);
    QCOMPARE(first, QStringLiteral("solve"));
    QVERIFY(first.constData() != function.unicode());
    // The replacement has the same length, so a cache still pointing into the buffer would now
    // read "xxxxx" and fail the checks that follow.
    buffer.replace(16, 5, QStringLiteral("xxxxx"));
    QCOMPARE(first, QStringLiteral("solve"));
    QVERIFY(cache.isCached(QStringLiteral("solve")));
    QVERIFY(!cache.isCached(QStringLiteral("xxxxx")));
    const QString again = QStringLiteral("solve!");
    // The reference ends before the "!", so the match has to go by the given length and not by the
    // end of the buffer.
    QCOMPARE(InternStringCache::intern(QStringRef(&again, 0, 5)).constData(), first.constData());
    QCOMPARE(PathString(QStringRef(&again, 0, 5)).filePath().constData(), first.constData());
    QCOMPARE(inserted(cache), 1);
    // The two hits are the intern() call and the PathString built from the reference; the
    // successful isCached() above added none.
    QCOMPARE(hits(cache), 2);
    // Texts that differ in their last character or their length stay apart.
    QVERIFY(InternStringCache::intern(QStringRef(&again, 0, 4)).constData() != first.constData());
    QCOMPARE(InternStringCache::intern(QStringRef(&again)), QStringLiteral("solve!"));
    // The three stored texts are "solve", "solv" and "solve!".
    QCOMPARE(inserted(cache), 3);
}

void tst_PathString::nestedCaches()
{
    // Held by pointer, so that the older cache can be destroyed before the newer one, an order
    // that plain local variables would not allow.
    auto older = std::make_unique<InternStringCache>();
    auto newer = std::make_unique<InternStringCache>();
    InternStringCache::intern(QStringLiteral("f"));
    QVERIFY(newer->isCached(QStringLiteral("f")));
    QVERIFY(!older->isCached(QStringLiteral("f")));

    // Destroying the older one first leaves the newer one active.
    older.reset();
    QVERIFY(InternStringCache::hasCache());
    InternStringCache::intern(QStringLiteral("g"));
    QVERIFY(newer->isCached(QStringLiteral("g")));

    newer.reset();
    QVERIFY(!InternStringCache::hasCache());

    // In order of construction: the outer cache becomes active again.
    InternStringCache outer;
    {
        InternStringCache inner;
        InternStringCache::intern(QStringLiteral("h"));
        QVERIFY(inner.isCached(QStringLiteral("h")));
    }
    InternStringCache::intern(QStringLiteral("i"));
    QVERIFY(outer.isCached(QStringLiteral("i")));
    // "h" was stored in the inner cache while that was active and went away with it; nothing is
    // handed on to the outer one.
    QVERIFY(!outer.isCached(QStringLiteral("h")));
}

void tst_PathString::cacheCopyIsNotActive()
{
    InternStringCache original;
    InternStringCache::intern(QStringLiteral("kept"));
    {
        // The copy takes over the stored texts and the counters, but not the place as active
        // cache.
        InternStringCache copy(original);
        QVERIFY(copy.isCached(QStringLiteral("kept")));
        QCOMPARE(inserted(copy), 1);
        // The copy is not on the stack: interning still goes to the original.
        InternStringCache::intern(QStringLiteral("later"));
        QVERIFY(original.isCached(QStringLiteral("later")));
        QVERIFY(!copy.isCached(QStringLiteral("later")));
    }
    // Destroying the copy did not take the original off the stack.
    QVERIFY(InternStringCache::hasCache());
    InternStringCache::intern(QStringLiteral("after"));
    QVERIFY(original.isCached(QStringLiteral("after")));
}

void tst_PathString::internFromThreads()
{
    InternStringCache cache;
    const int names = 200;
    const QVector<QStringList> results = internOnFourThreads(names, false);
    QCOMPARE(results.size(), 4);

    QCOMPARE(inserted(cache), names);
    // Four threads asking 20 times for 200 names make 16000 requests. The first for each name
    // stores it, which leaves 15800 hits; a name stored twice or a lost count would break one of
    // the two sums.
    QCOMPARE(hits(cache), 4 * 20 * names - names);
    // Every thread got the one shared copy of each name.
    for (int k = 0; k < names; ++k) {
        // Takes the copy that the first thread got in round 0 and compares it with what all four
        // threads got in round 1, at index 200 + k.
        const QChar *shared = results[0].at(k).constData();
        for (int t = 0; t < 4; ++t)
            QCOMPARE(results[t].at(names + k).constData(), shared);
    }
}

void tst_PathString::threadFrontFollowsTheActiveCache()
{
    // Texts made anew each time, so that only interning can share them.
    const auto text = [](const char *name) { return QString::fromLatin1(name); };
    InternStringCache cache;
    const QString first = InternStringCache::intern(text("frame"));
    {
        // From here on this thread has a front that may remember strings, so the checks below make
        // sure that it never answers with one from a cache that is not active.
        const InternStringCache::ThreadFront front;
        QCOMPARE(InternStringCache::intern(text("frame")).constData(), first.constData());
        {
            // A newer cache is active: the copy's string is not its own.
            InternStringCache newer;
            const QString inNewer = InternStringCache::intern(text("frame"));
            QVERIFY(newer.isCached(text("frame")));
            QVERIFY(inNewer.constData() != first.constData());
            // Asking again while the newer cache is active must give that cache's string, whether
            // or not the front remembers it by now.
            QCOMPARE(InternStringCache::intern(text("frame")).constData(), inNewer.constData());
        }
        // With the newer cache destroyed, the older one is active again and its first string must
        // come back, not the one from the cache that is gone.
        QCOMPARE(InternStringCache::intern(text("frame")).constData(), first.constData());
    }

    // Threads with copies of their own still share the cache's one copy.
    const int names = 200;
    const QVector<QStringList> results = internOnFourThreads(names, true);
    QCOMPARE(results.size(), 4);
    // The 200 names plus "frame" make 201. The "frame" stored in the newer cache was counted there
    // and not here.
    QCOMPARE(inserted(cache), names + 1);
    for (int k = 0; k < names; ++k) {
        const QString shared = InternStringCache::intern(QStringLiteral("fn_%1").arg(k));
        for (int t = 0; t < 4; ++t) {
            QCOMPARE(results[t].at(k).constData(), shared.constData());
            // Index 19 * 200 + k is name k of the last round, so the first and the last answer of
            // each thread are both compared with the cache's copy.
            QCOMPARE(results[t].at(19 * names + k).constData(), shared.constData());
        }
    }
}

CORVETH_TEST_GUILESS_MAIN(tst_PathString)
#include "tst_pathstring.moc"
