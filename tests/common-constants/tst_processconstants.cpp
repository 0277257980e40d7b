/*
 * Tests shared constants: option names, view, session and MPI names, escape tables, command words
 * for version control, and the pictures and scripts built in as resources. Many checks compare a
 * constant with its text written out, so a changed constant fails here even if its users change
 * along with it. The escape table and the position strings also make a round trip from plain to
 * escaped text and back, the latter through writePosition() and readPosition(). Resources are
 * opened by path and either decoded as images or searched for expected text.
 */
#include "common/actionids.h"
#include "common/optionnames.h"
#include "common/sessionnames.h"
#include "testmain.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTranslator>
#include <QTest>

namespace {

// A catalogue that translates everything, installed after the constants
// were built.
class EverythingTranslator : public QTranslator
{
public:
    // Gives each text an xx- prefix whatever its context, so a text without it can't have been
    // looked up while this was installed.
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        return QLatin1String("xx-") + QLatin1String(sourceText);
    }
    // QTranslator returns true here until a file is loaded, and installTranslator() returns false
    // for an empty translator, so without this override the check on that call would fail.
    bool isEmpty() const override { return false; }
};

} // namespace

class ProcessConstantsTest : public QObject
{
    Q_OBJECT

private slots:
    void builtBeforeMain();
    void optionNames();
    void optionPrefixesAndAliases_data();
    void optionPrefixesAndAliases();
    void allRanks();
    void configEscapeTableRoundTrip();
    void viewConstants();
    void translatedConstantsKeepSourceTexts();
    void positionStrings();
    void positionStringColonAfterBackslashes();
    void logbookAndSessionNames();
    void versionControlAndMpiNames();
    void builtInResources_data();
    void builtInResources();
    void scriptResources();
};

void ProcessConstantsTest::builtBeforeMain()
{
    QVERIFY(ProcessConstants::constantsBuilt());
}

void ProcessConstantsTest::optionNames()
{
    QCOMPARE(OptionNames::attachMpi, QStringLiteral("attach-mpi"));
    QCOMPARE(OptionNames::leakReportTopCallPaths, QStringLiteral("leak-report-top-call-paths"));
    QCOMPARE(OptionNames::kyrSession, QStringLiteral("kyrsession"));
    QCOMPARE(OptionNames::showTheGui, QStringLiteral("show-the-gui"));
    QCOMPARE(OptionNames::listMetrics, QStringLiteral("list-metrics"));
    // The joined text fixes the launcher names, their order and their number: a fourth name would
    // come between aprun and the dots.
    QCOMPARE(OptionNames::mpiLauncherNames.join(QLatin1Char('|')) + QStringLiteral("|..."),
             QStringLiteral("mpirun|mpiexec|aprun|..."));
}

void ProcessConstantsTest::optionPrefixesAndAliases_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("mainName");
    QTest::newRow("-o") << "-o" << "output";
    QTest::newRow("--o") << "--o" << "output";
    QTest::newRow("-output") << "-output" << "output";
    QTest::newRow("--session") << "--session" << "kyrsession";
    QTest::newRow("--systemconfig") << "--systemconfig" << "system-config";
    QTest::newRow("--userconfig") << "--userconfig" << "user-config";
    QTest::newRow("--cleanconfig") << "--cleanconfig" << "clean-config";
    QTest::newRow("--nompi") << "--nompi" << "no-mpi";
    QTest::newRow("--noqueue") << "--noqueue" << "no-queue";
    QTest::newRow("-s") << "-s" << "silent";
    QTest::newRow("--start") << "--start" << "start";
    // Aliases are case-sensitive, so Session isn't turned into kyrsession and comes back
    // unchanged.
    QTest::newRow("--Session") << "--Session" << "Session";
}

void ProcessConstantsTest::optionPrefixesAndAliases()
{
    QFETCH(QString, argument);
    QFETCH(QString, mainName);
    // Two steps: the leading dashes come off, one or two alike, and then an alias is replaced by
    // its main name. --nompi becomes nompi and then no-mpi, while a name that isn't an alias
    // passes through.
    const QString name = OptionNames::optionNameOfArgument(argument);
    QCOMPARE(OptionNames::canonicalOptionName(name), mainName);
    // The way back picks the dashes by the name: one for the single letter o, two for output.
    QCOMPARE(OptionNames::optionArgument(OptionNames::outputAlias), QStringLiteral("-o"));
    QCOMPARE(OptionNames::optionArgument(OptionNames::output), QStringLiteral("--output"));
    QVERIFY(OptionNames::optionNameOfArgument(QStringLiteral("file")).isNull());
    QVERIFY(OptionNames::optionNameOfArgument(QStringLiteral("-")).isNull());
}

void ProcessConstantsTest::allRanks()
{
    // The set runs from 0 to one below the largest 32-bit int, so 2147483647 itself is outside.
    const ProcessSet &all = ProcessConstants::allRanks;
    QVERIFY(all.contains(0));
    QVERIFY(all.contains(2147483646));
    QVERIFY(!all.contains(2147483647));
    QVERIFY(!all.contains(-1));
    QCOMPARE(all.toString(), QStringLiteral("0-2147483646"));
}

void ProcessConstantsTest::configEscapeTableRoundTrip()
{
    const QMap<QChar, QString> &table = ProcessConstants::configEscapeTable;
    QCOMPARE(table.size(), 5);
    const QString value = QStringLiteral("a\\b\"c,d\ne=f");
    QString escaped;
    for (const QChar c : value)
        escaped += table.value(c, QString(c));
    QCOMPARE(escaped, QStringLiteral("a\\\\b\\\"c\\,d\\ne\\=f"));

    QMap<QString, QChar> reverse;
    for (auto it = table.constBegin(); it != table.constEnd(); ++it) {
        // The loop below reads two characters at a time, so each escaped form has to be exactly
        // two long.
        QCOMPARE(it.value().size(), 2);
        reverse.insert(it.value(), it.key());
    }
    QString unescaped;
    // Matches pairs from the left and skips the second character of a match. In \\b the two
    // backslashes are consumed together, so the second can't pair with b. At the last character
    // the pair is one long and isn't in the table.
    for (int i = 0; i < escaped.size(); ++i) {
        const QString pair = escaped.mid(i, 2);
        if (reverse.contains(pair)) {
            unescaped += reverse.value(pair);
            ++i;
        } else {
            unescaped += escaped.at(i);
        }
    }
    QCOMPARE(unescaped, value);
}

void ProcessConstantsTest::viewConstants()
{
    QCOMPARE(ActionIds::separator, QStringLiteral("Separator"));
    QVERIFY(ActionIds::separator != QStringLiteral("separator"));
    QCOMPARE(ActionIds::showControlFlowVariables, QStringLiteral("show variables from control flow statements"));
    QCOMPARE(ActionIds::textVariableMimeType, QStringLiteral("application/vnd.text.variable"));
    QCOMPARE(ActionIds::persistentVariableMimeType, QStringLiteral("application/vnd.persistentdata.variable"));
    QCOMPARE(ActionIds::processListMimeType, QStringLiteral("text/vnd.kyr-process-list"));
    QCOMPARE(ActionIds::cantShowUncommittedChanges, QStringLiteral("cant-show-uncommitted-changes"));
    QCOMPARE(ActionIds::invalidAddress, QStringLiteral("0xffffffffffffffff"));
    QCOMPARE(ActionIds::noGroupSelected, QStringLiteral("**No group selected**"));
    QCOMPARE(ActionIds::buildFinishedColour, QColor(48, 145, 41, 255));
    QCOMPARE(ActionIds::inputLineColour.rgba(), qRgba(90, 120, 145, 255));
    // U+03A3 is the Greek capital letter sigma, not the mathematical summation sign U+2211.
    QCOMPARE(ActionIds::summationSign, QChar(0x03A3));
    QCOMPARE(ActionIds::widestPercentage, QStringLiteral("9999.0%"));
}

void ProcessConstantsTest::translatedConstantsKeepSourceTexts()
{
    EverythingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // Proves that the translator works; without this, the checks below would pass even if it did
    // nothing.
    QCOMPARE(QObject::tr("Step Into"), QStringLiteral("xx-Step Into"));
    QCOMPARE(ActionIds::stepInto, QStringLiteral("Step Into"));
    QCOMPARE(ActionIds::stepInstruction, QStringLiteral("Step Instruction"));
    QCOMPARE(ActionIds::allOfTheAbove, QStringLiteral("All of the above"));
    QCOMPARE(ActionIds::optionsDialogName, QStringLiteral("Options"));
    QCOMPARE(MpiNames::genericDisplayName, QStringLiteral("Generic"));
    QCOMPARE(MpiNames::noneDisplayName, QStringLiteral("None"));
    QCOMPARE(LogbookNames::sourceViewDisplayNames,
             (QStringList{ QStringLiteral("Unknown"), QStringLiteral("Stacks"), QStringLiteral("Current Stack"),
                           QStringLiteral("Locals"), QStringLiteral("Evaluate"), QStringLiteral("Variables for Stacks") }));
    // Never translated at all.
    QCOMPARE(ActionIds::yesText, QStringLiteral("Yes"));
    QCOMPARE(ActionIds::noText, QStringLiteral("No"));
    // Removed so that later tests get plain texts. If a check fails and returns early, the
    // destructor of QTranslator removes it.
    QCoreApplication::removeTranslator(&translator);
}

// Position strings as the position-string code writes and reads them.
static QString writePosition(const QStringList &fields)
{
    using namespace PositionNames;
    // Joined with a character no field may contain, then escaped. Backslashes go first, or those
    // added before colons would be doubled; the separators become colons last, or those colons
    // would be escaped too. The fields a:b and c\d give a\:b:c\\d.
    QString text = fields.join(fieldSeparator);
    text.replace(QStringLiteral("\\"), escapedBackslash);
    text.replace(QStringLiteral(":"), escapedColon);
    text.replace(fieldSeparator, QStringLiteral(":"));
    return text;
}

static QStringList readPosition(QString text)
{
    using namespace PositionNames;
    // QRegExp keeps its match state in the object, so the work is done on copies and the shared
    // constants stay untouched.
    QRegExp colon = unescapedColon;
    QRegExp escape = escapedCharacter;
    // Separators have to be found while the escapes are still there. Done the other way round,
    // a\:b would first turn into a:b and then be split in two.
    text.replace(colon, unescapedColonReplacement);
    text.replace(escape, escapedCharacterReplacement);
    // Empty parts are fields too: the colon at the end of the text in positionStrings() stands for
    // an empty third field.
    return text.split(fieldSeparator, Qt::KeepEmptyParts);
}

void ProcessConstantsTest::positionStrings()
{
    // The separator is the NUL character. A string made from a plain C literal would stop there
    // and be empty, so the length is checked before the first character is read.
    QCOMPARE(PositionNames::fieldSeparator.size(), 1);
    QCOMPARE(PositionNames::fieldSeparator.at(0).unicode(), ushort(0));
    QCOMPARE(PositionNames::unescapedColonReplacement.size(), 3);
    const QStringList fields{ QStringLiteral("a:b"), QStringLiteral("c\\d"), QString() };
    const QString text = writePosition(fields);
    QCOMPARE(text, QStringLiteral("a\\:b:c\\\\d:"));
    QCOMPARE(readPosition(text), fields);
}

// The character before the colon is a backslash in both texts, so looking at that one alone isn't
// enough: the number of backslashes decides.
void ProcessConstantsTest::positionStringColonAfterBackslashes()
{
    // Two backslashes before a colon: an escaped backslash, then a separator.
    QCOMPARE(readPosition(QStringLiteral("x\\\\:y")), (QStringList{ QStringLiteral("x\\"), QStringLiteral("y") }));
    // One backslash: an escaped colon.
    QCOMPARE(readPosition(QStringLiteral("x\\:y")), QStringList{ QStringLiteral("x:y") });
}

void ProcessConstantsTest::logbookAndSessionNames()
{
    QCOMPARE(LogbookNames::outputEvent2, QStringLiteral("output-event-2"));
    QCOMPARE(LogbookNames::rankAndThreadKey, QStringLiteral("_internal_rank_and_thread_"));
    QCOMPARE(LogbookNames::lineFeed, QStringLiteral("\n"));
    QCOMPARE(LogbookNames::toolChannel, QStringLiteral("morvane"));
    // The sizes are fixed here, so an entry added or lost, which would shift the ones after it, is
    // noticed.
    QCOMPARE(LogbookNames::messageKindNames.size(), 30);
    QCOMPARE(LogbookNames::stopReasonNames.size(), 16);
    QCOMPARE(LogbookNames::sourceViewNames.size(), 6);
    QVERIFY(LogbookNames::messageKindNames.first().isEmpty());
    QCOMPARE(PluginNames::extraControlProcess, QStringLiteral("extra_control_process"));
    QCOMPARE(PluginNames::messageBoxAction, QStringLiteral("message_box"));
    QCOMPARE(SessionNames::localSessionPrefix, QStringLiteral(".kyr_session"));
    QCOMPARE(SessionNames::pythonDebugPlaceholder, QStringLiteral("%morvane_python_debug%"));

    const QDateTime oldest = SessionNames::oldestTagIndexTime;
    QVERIFY(oldest.isValid());
    QCOMPARE(oldest, QDateTime(QDate(2016, 4, 18), QTime(0, 0), Qt::LocalTime));
    QVERIFY(QDateTime(QDate(2016, 4, 17), QTime(23, 59)) < oldest);
}

void ProcessConstantsTest::versionControlAndMpiNames()
{
    using namespace VersionControlNames;
    // Joins the words in the order of a command line; --no-pager is an option of git itself and
    // has to stand before log.
    QCOMPARE(QStringList({ git, gitNoPager, gitLog, gitOneRevision }).join(QLatin1Char(' ')),
             QStringLiteral("git --no-pager log -1"));
    QCOMPARE(QStringList({ hg, hgStatus, hgStatusFlags }).join(QLatin1Char(' ')), QStringLiteral("hg st -mard"));
    QCOMPARE(QStringList({ svn, svnLog, svnVerbose, svnXml, svnRevision }).join(QLatin1Char(' ')),
             QStringLiteral("svn log -v --xml -r"));
    // The month number is the index plus one. A name that isn't found has index -1 and gives 0, as
    // dec does for its lower case.
    QCOMPARE(monthAbbreviations.indexOf(QStringLiteral("Dec")) + 1, 12);
    QCOMPARE(monthAbbreviations.indexOf(QStringLiteral("dec")) + 1, 0);
    QCOMPARE(monthAbbreviations.size(), 12);

    QCOMPARE(MpiNames::crayMpt, QStringLiteral("Cray XT/XE/XK (MPI/shmem)"));
    QCOMPARE(MpiNames::ibmPe, QStringLiteral("ibm mpi(pe)"));
    QCOMPARE(MpiNames::openMpiCompat, QStringLiteral("OpenMPI (Compatibility)"));
}

void ProcessConstantsTest::builtInResources_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << ":/kyr/splash.png" << QSize(381, 230);
    QTest::newRow("cross") << ":/kyr/cross.xpm" << QSize(16, 16);
    QTest::newRow("folder") << ":/kyr/folder_icon.xpm" << QSize(16, 16);
    QTest::newRow("3d") << ":/mda/3d.xpm" << QSize(22, 22);
    QTest::newRow("play") << ":/welcome/play-large.png" << QSize(32, 32);
    for (const char *step : { "empty", "current", "tick" })
        QTest::newRow(step) << QStringLiteral(":/shutdownProgressDialog/%1.xpm").arg(QLatin1String(step)) << QSize(16, 16);
    for (const char *mark : { "breakpoint", "breakpoint-conditional", "noncurrent-breakpoint", "breakpoint-preview",
                              "tracepoint", "tracepoint-conditional", "warning" })
        QTest::newRow(mark) << QStringLiteral(":/codedoc/%1.xpm").arg(QLatin1String(mark)) << QSize(16, 16);
    for (const char *action : { "runto", "add-breakpoint", "add-tracepoint" })
        QTest::newRow(action) << QStringLiteral(":/codedoc/%1.xpm").arg(QLatin1String(action)) << QSize(22, 22);
    QTest::newRow("curr-asm") << ":/codedoc/curr-asm.xpm" << QSize(64, 64);
    // The drawn pictures: option pages and the relabelling dialog's at 48,
    // tool-bar and logbook-row pictures at 22, the editor's menu entries at 16.
    for (const char *picture : { ":/options/system.png", ":/options/queue.png", ":/options/codeviewer.png",
                                 ":/options/appearance.png", ":/ranks/ranks.png" })
        QTest::newRow(picture) << QString::fromLatin1(picture) << QSize(48, 48);
    for (const char *picture : { ":/mda/goto.png", ":/kyr/export.png", ":/kyr/fullwindow.png", ":/cpc/setranks.png",
                                 ":/cpc/creategroups.png", ":/terminal-22.png", ":/22x22/snapshot.png" })
        QTest::newRow(picture) << QString::fromLatin1(picture) << QSize(22, 22);
    for (const char *picture : { ":/open.png", ":/save.png", ":/save-as.png", ":/save-all.png", ":/revert.png",
                                 ":/back.png", ":/forward.png" })
        QTest::newRow(picture) << QString::fromLatin1(picture) << QSize(16, 16);
}

void ProcessConstantsTest::builtInResources()
{
    QFETCH(QString, resource);
    QFETCH(QSize, size);
    // QImage can be used without a GUI application, which QPixmap needs.
    QImage image(resource);
    // A missing resource and one that can't be decoded both give a null image, so the path is
    // printed.
    QVERIFY2(!image.isNull(), qPrintable(resource));
    QCOMPARE(image.size(), size);
}

void ProcessConstantsTest::scriptResources()
{
    auto read = [](const char *name) {
        QFile file(QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The file name says 1.6.2, but the content expected is a version 3 of jQuery, so the name
    // doesn't tell the release.
    QVERIFY(read(":/kyr/jquery/jquery-1.6.2.min.js").contains("jQuery v3"));
    QVERIFY(read(":/kyr/prettify/google-code-prettify/prettify.js").contains("PR"));
    QVERIFY(!read(":/kyr/prettify/google-code-prettify/prettify.css").isEmpty());
    QVERIFY(read(":/kyr/prettify/google-code-prettify/lang-fortran.js").contains("registerLangHandler"));
    const QByteArray script = read(":/kyr/offlinelog.js");
    // Searches for the word function, the name and the opening bracket, so a mere call or a longer
    // name with the same beginning doesn't count.
    for (const char *function : { "toggleTable", "createTooltip", "moveTooltip", "destroyTooltip", "greyOutSegments",
                                  "restoreSegments", "selectSegment" })
        QVERIFY2(script.contains(QByteArray("function ") + function + '('), function);
    // Qt's own path configuration stays the system's.
    QVERIFY(!QFile::exists(QStringLiteral(":/qt/etc/qt.conf")));
}

CORVETH_TEST_GUILESS_MAIN(ProcessConstantsTest)
#include "tst_processconstants.moc"
