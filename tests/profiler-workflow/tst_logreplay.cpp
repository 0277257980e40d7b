// The replay of a recorded communications log into a profile: the fixture
// log of two sessions (tests/fixtures/profiler-session/two-sessions.log,
// recorded from the scripted run), the profile file written from it and
// read back, and edited copies of the log.

#include "testmain.h"
#include "testsupport.h"

#include "modelsession.h"

#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/sample.h"
#include "profiler/replies/orqresponsefactoryplugin.h"
#include "profiler/workflow/profilersystemlogloader.h"
#include "protocol/replies/responsefactory.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Edit = std::function<QString(QString)>;

QString fixtureLog()
{
    return TestSupport::fixtureText(QStringLiteral("profiler-session/two-sessions.log"));
}

// The text before the second session, and the second session on.
QString firstSession(const QString &log)
{
    // The search starts at 1 so that an opening tag at the very start of the log is not taken for
    // the second session's. Both helpers count on a second session being there: with none, indexOf
    // gives -1 and left(-1) returns the whole text.
    return log.left(log.indexOf(QLatin1String("<all_communications>"), 1));
}

QString laterSessions(const QString &log)
{
    return log.mid(log.indexOf(QLatin1String("<all_communications>"), 1));
}

// The first session's command or reply whose opening line names `name`,
// through its closing line (one line when it closes itself).
QString message(const QString &log, const QString &opening)
{
    // Searching backwards from the opening for a line break and adding 1 gives the start of its
    // line; on the first line the search gives -1 and the start is 0.
    const int start = log.lastIndexOf(QLatin1Char('\n'), log.indexOf(opening)) + 1;
    const int lineEnd = log.indexOf(QLatin1Char('\n'), start);
    if (log.midRef(start, lineEnd - start).trimmed().endsWith(QLatin1String("/>")))
        return log.mid(start, lineEnd - start + 1);
    // The character after "<" tells the two kinds of message apart: "c" begins a command, and
    // everything else is taken for a response.
    const QString close = log.at(start + 1) == QLatin1Char('c') ? QStringLiteral("</command>") : QStringLiteral("</response>");
    const int end = log.indexOf(close, start) + close.size();
    // The extra character is the line break after the closing tag, so a message that is cut out
    // leaves no empty line and a message that is inserted ends its own line.
    return log.mid(start, end - start + 1);
}

// Edits the first session and joins the later ones on unchanged. Every occurrence of `before` in
// the first session is replaced; if it does not occur, the log comes back as it was and the
// caller's row would test an unedited log.
QString replaced(QString log, const QString &before, const QString &after)
{
    const QString first = firstSession(log);
    return QString(first).replace(before, after) + laterSessions(log);
}

// Every sample's "cycles" value in window order.
QList<int> cycles(const ProfilerData &profile)
{
    // The fixture's first session gives 1 to 6, one value for each sample, so a sample that is
    // lost, doubled or out of order shows up in this list.
    QList<int> values;
    for (Sample *sample : profile.samples())
        values << sample->scalarMetric(QStringLiteral("cycles")).max().toInt();
    return values;
}

// The session's reports of histogram blocks it had to drop.
QStringList droppedBlocks;

void recordDroppedBlocks(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (text.contains(QLatin1String("addresses samples")))
        droppedBlocks << text;
}

// What one load gives back. The count starts at -1, a value no load should leave, so a test that
// expects 0 sessions also proves that the loader set the count.
struct Loaded
{
    std::unique_ptr<ProfilerData> profile;
    int sessions = -1;
    QString error;
};

// Every message told while a log loads.
QStringList toldMessages;

void recordTold(QtMsgType, const QMessageLogContext &, const QString &text)
{
    toldMessages << text;
}

Loaded load(const QString &path)
{
    Loaded loaded;
    // The loader returns a bare pointer that becomes the caller's to delete; it is null when the
    // log gives no profile, and `error` then holds the reason.
    loaded.profile.reset(ProfilerSystemLogLoader::loadLogFile(path, &loaded.sessions, &loaded.error));
    return loaded;
}

} // namespace

// QTest's data columns and QFETCH need the edit function as a metatype, and the macro has to stand
// outside any namespace and ahead of its first use.
Q_DECLARE_METATYPE(Edit)

class TestLogReplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        installScriptedLaunchSide();
        Portal::localPortal(true);
        registerResponseFactoryPlugin(responseFactoryPlugins(), new OrqResponseFactoryPlugin);
        // A failed write is a failure of the test, not a box to answer.
        ProfileFileWriter::setWarningPresenter([](const QString &text) { qWarning("write: %s", qPrintable(text)); });
        // Settings from the environment of whoever runs the tests would change what the replay
        // collects. They are cleared once here; histogramsKeptWhenCollected sets one of them for
        // the length of its own load.
        for (const char *name : {"ORQ_ENABLE_HISTOGRAMS", "MORVANE_SAMPLER_ENABLE_HISTOGRAMS", "ORQ_NUM_SAMPLES",
                                 "MORVANE_SAMPLER_NUM_SAMPLES"})
            qunsetenv(name);
        // Without histogram blocks in the fixture the tests about keeping and dropping them would
        // pass without testing anything.
        QVERIFY(fixtureLog().contains(QLatin1String("orq_histogram_block_response")));
    }

    void firstSessionBecomesAProfileFile()
    {
        // The log recorded histogram blocks, so the replay collects them
        // (histograms are off in this environment) and the samples keep
        // theirs; no block is dropped.
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("run.log"));
        QVERIFY(TestSupport::writeFile(log, fixtureLog().toUtf8()));
        droppedBlocks.clear();
        // The recording handler is in force for the load alone and is taken out before the first
        // check, since a failed check returns from the method at once and would leave it installed
        // for the tests that follow.
        const QtMessageHandler previous = qInstallMessageHandler(recordDroppedBlocks);
        Loaded loaded = load(log);
        qInstallMessageHandler(previous);
        QCOMPARE(droppedBlocks, QStringList());
        QVERIFY2(loaded.profile, qPrintable(loaded.error));
        QCOMPARE(loaded.error, QString());
        // Both sessions are counted, but the six samples are the first session's; the "three
        // sessions" row of editedLogs shows the same with a count of 3 and still six samples.
        QCOMPARE(loaded.sessions, 2);
        ProfilerData &profile = *loaded.profile;
        QCOMPARE(cycles(profile), (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(profile.numProcesses(), 4);
        QCOMPARE(profile.numNodes(), 2);
        QCOMPARE(profile.target(), QStringLiteral("/work/solver"));
        QCOMPARE(profile.launchHost(), QStringLiteral("log2orq"));
        // The ampersand in the second name has to come through the log's markup here and through
        // the written file and back below.
        QCOMPARE(profile.sourceFiles(), (QSet<QString>{"/src/solve.c", "/src/io&log.c"}));
        QVERIFY(profile.metricErrors().contains(QStringLiteral("cpu.cycles")));
        QCOMPARE(profile.mpiCallMetrics().size(), 1);

        const QString written = log + QStringLiteral(".orq");
        QVERIFY(profile.writeToFile(written));
        const QString gzip = TestSupport::findProgram(QStringLiteral("gzip"));
        if (gzip.isEmpty())
            SKIP_FOR_MISSING_PROGRAM("gzip");
        // gzip -t checks the whole packed stream without unpacking it to disk. QProcess::execute
        // gives a negative value if the program cannot start or crashes, so 0 stands for a run
        // that found the file good.
        QCOMPARE(QProcess::execute(gzip, {QStringLiteral("-t"), written}), 0);
        const std::unique_ptr<ProfilerData> read = ProfilerData::loadFromFile(written);
        QVERIFY(read);
        QCOMPARE(cycles(*read), (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(read->numProcesses(), 4);
        QCOMPARE(read->files(), (QSet<QString>{"/src/solve.c", "/src/io&log.c"}));
    }

    void histogramsKeptWhenCollected()
    {
        // With histograms collected the sample stage waits for the
        // histogram stage, whose end the log does not replay: the samples
        // still reach the profile, with their histograms.
        qputenv("ORQ_ENABLE_HISTOGRAMS", "1");
        QTemporaryDir dir;
        const QString log = dir.filePath(QStringLiteral("run.log"));
        QVERIFY(TestSupport::writeFile(log, fixtureLog().toUtf8()));
        Loaded loaded = load(log);
        // The variable is removed right after the load, before any check can leave the method, so
        // that it does not reach the next test.
        qunsetenv("ORQ_ENABLE_HISTOGRAMS");
        QVERIFY2(loaded.profile, qPrintable(loaded.error));
        QCOMPARE(loaded.error, QString());
        QCOMPARE(cycles(*loaded.profile), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    // Each row edits the fixture text and names what its load must give: the number of samples, of
    // sessions, the error text and the target. A row with -1 samples leaves the target empty, as
    // there is no profile to ask for it.
    void editedLogs_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<int>("samples"); // -1: no profile
        QTest::addColumn<int>("sessions");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("target");
        // These strings have to match the fixture's lines exactly, with the leading blank and the
        // line break, because the edits find them by plain text replacement.
        const auto samplerParameter =
            QStringLiteral(" <parameter type=\"QString\" name=\"samplerType\">SharedSampler</parameter>\n");
        const auto wrapperParameter =
            QStringLiteral(" <parameter type=\"QString\" name=\"wrapperType\">SharedWrapper</parameter>\n");
        // Builds the older form of a setting, two yes/no parameters in place of one type. The
        // first name gets "yes", so legacy("staticSampler", "dynamicSampler") describes a static
        // sampler.
        const auto legacy = [](const char *a, const char *b) {
            return QStringLiteral(" <parameter type=\"QString\" name=\"%1\">yes</parameter>\n"
                                  " <parameter type=\"QString\" name=\"%2\">no</parameter>\n")
                .arg(QLatin1String(a), QLatin1String(b));
        };
        const QString solver = QStringLiteral("/work/solver");

        // The whole orq_play command is taken out of the first session. The session is still
        // counted, so the row expects 2 sessions next to the error.
        QTest::newRow("no orq_play") << Edit([](QString log) {
            return replaced(log, message(firstSession(log), QStringLiteral("name=\"orq_play\"")), QString());
        }) << -1 << 2 << "File corrupt or not a log file - did not read expected <tt>orq_play</tt> element." << QString();
        QTest::newRow("legacy sampler and wrapper parameters") << Edit([=](QString log) {
            log = replaced(log, samplerParameter, legacy("staticSampler", "dynamicSampler"));
            return replaced(log, wrapperParameter, legacy("staticWrapper", "dynamicWrapper"));
        }) << 6 << 2 << QString() << solver;
        QTest::newRow("no sampler type") << Edit([=](QString log) {
            return replaced(log, samplerParameter, QString());
        }) << -1 << 2 << "samplerType missing or invalid, ensure you are using a version of Orq compatible with "
                         "version in the log file" << QString();
        // One of the two older parameters alone does not stand for a type, even with the value
        // "yes": the load is refused with the same text as for a missing type.
        QTest::newRow("half the legacy wrapper parameters") << Edit([=](QString log) {
            return replaced(log, wrapperParameter, QStringLiteral(" <parameter type=\"QString\" name=\"staticWrapper\">yes</parameter>\n"));
        }) << -1 << 2 << "wrapperType missing or invalid, ensure you are using a version of Orq compatible with "
                         "version in the log file" << QString();
        // The inserted reply never closes its sample element, so it cannot be parsed. It is put in
        // whole after the metric errors reply, and the six recorded samples must still arrive.
        QTest::newRow("an unparseable reply skipped") << Edit([](QString log) {
            const QString errors = message(firstSession(log), QStringLiteral("name=\"orq_metric_errors_response\""));
            return replaced(log, errors,
                            errors + QStringLiteral("<response rns=\"orq\" name=\"orq_sample_block_v9\" "
                                                    "old_name=\"orq_sample_block_response\" nodes=\"0-3\">\n"
                                                    "  <sample>\n</response>\n"));
        }) << 6 << 2 << QString() << solver;
        // The first session then holds three init commands with the targets /work/solver, /b/y and
        // /work/solver. The joined target names each one once, in the order first seen.
        QTest::newRow("two init targets joined") << Edit([](QString log) {
            const QString init = message(firstSession(log), QStringLiteral("name=\"init\""));
            QString other = init;
            other.replace(QStringLiteral("/work/solver"), QStringLiteral("/b/y"));
            return replaced(log, init, init + other + init);
        }) << 6 << 2 << QString() << "/work/solver ; /b/y";
        QTest::newRow("a session cut short") << Edit([](QString log) {
            // The first session ends in its fourth sample block.
            const QString first = firstSession(log);
            int cut = 0;
            for (int i = 0; i < 4; ++i)
                cut = first.indexOf(QLatin1String("name=\"orq_sample_block_response\""), cut + 1);
            // The loop has stepped to the fourth block's name, each search starting one past the
            // last match. Cutting at that block's first sample element leaves three whole blocks
            // of one sample each, hence the 3 in the expected count and in the error text.
            cut = first.indexOf(QLatin1String("<sample "), cut);
            return first.left(cut) + laterSessions(log);
        }) << 3 << 2
           << "The log file records the first profiling session only in part: the profile holds the 3 sample(s) "
              "that were recorded." << solver;
        QTest::newRow("cut short before any sample") << Edit([](QString log) {
            const QString first = firstSession(log);
            // The cut is made at the start of the line that opens the first sample block, so
            // everything recorded before the samples remains and the session has none at all.
            const int block = first.indexOf(QLatin1String("name=\"orq_sample_block_response\""));
            return first.left(first.lastIndexOf(QLatin1Char('\n'), block) + 1) + laterSessions(log);
        }) << -1 << 2 << "The log file records no samples of its first profiling session." << QString();
        QTest::newRow("three sessions") << Edit([](QString log) { return log + laterSessions(log); })
                                        << 6 << 3 << QString() << solver;
        QTest::newRow("one session") << Edit([](QString log) { return firstSession(log); })
                                     << 6 << 1 << QString() << solver;
    }

    void editedLogs()
    {
        QFETCH(Edit, edit);
        QFETCH(int, samples);
        QFETCH(int, sessions);
        QFETCH(QString, error);
        QFETCH(QString, target);
        const QByteArray tag = QTest::currentDataTag();
        // The two rows that cause a message announce it beforehand. QTest fails a test whose
        // announced message never comes, so this also checks that the message is told.
        if (tag == "an unparseable reply skipped")
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Warning: failed to parse response:\n"
                                                                               "<response rns=\"orq\" name=\"orq_sample_block_v9\"")));
        if (tag == "a session cut short")
            QTest::ignoreMessage(QtWarningMsg, qPrintable(error));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("edited.log"));
        QVERIFY(TestSupport::writeFile(path, edit(fixtureLog()).toUtf8()));
        Loaded loaded = load(path);
        QCOMPARE(loaded.sessions, sessions);
        QCOMPARE(loaded.error, error);
        // Rows without a profile end here, after the session count and the error have been
        // compared; the lines below would dereference a null pointer.
        if (samples < 0) {
            QVERIFY(!loaded.profile);
            return;
        }
        QVERIFY(loaded.profile);
        // The loader is gone: the profile is the caller's whole.
        QCOMPARE(loaded.profile->numSampleWindows(), samples);
        // As the values run from 1 upwards, the last one equals the number of samples: with 3
        // samples the value at index 2 must be 3. value() gives 0 for an index beyond the list, so
        // a short list fails the comparison and does not crash.
        QCOMPARE(cycles(*loaded.profile).value(samples - 1), samples);
        QCOMPARE(loaded.profile->target(), target);
        // Only the legacy row says static; the other rows that reach this point keep the shared
        // types for both sampler and wrapper.
        if (tag == "legacy sampler and wrapper parameters") {
            QVERIFY(loaded.profile->staticSampler());
            QVERIFY(loaded.profile->staticWrapper());
        } else {
            QVERIFY(!loaded.profile->staticSampler());
            QVERIFY(!loaded.profile->staticWrapper());
        }
    }

    void messagesOfUnreadBlocksInFileOrder()
    {
        // Sample blocks whose start tag is damaged, after every recorded
        // one: reading each warns, and taking it says it was not read; the
        // blocks are read ahead of their turn, their messages told in it.
        QString log = fixtureLog();
        const QString opening = QStringLiteral("name=\"orq_sample_block_response\"");
        QList<int> ends; // of the first session's recorded blocks
        const int second = log.indexOf(QLatin1String("<all_communications>"), 1);
        // Collects the offset just past each recorded sample block of the first session. The 12 is
        // the length of the closing tag with its line break, and the bound `second` keeps the
        // blocks of later sessions out.
        for (int at = log.indexOf(opening); at >= 0 && at < second; at = log.indexOf(opening, at + 1))
            ends << log.indexOf(QLatin1String("</response>\n"), at) + 12;
        const int damaged = ends.size() * 4;
        // Insertion runs from the last block to the first, because each insertion moves all text
        // behind it and would make the later offsets wrong. The uids still rise through the file:
        // block b takes b * 4 + 1 to b * 4 + 4, so the first block is followed by 1 to 4 and the
        // sixth by 21 to 24.
        for (int b = ends.size() - 1; b >= 0; --b) {
            QString inserted;
            for (int i = 1; i <= 4; ++i)
                inserted += QStringLiteral("<response name=\"orq_sample_block_response\" uid=\"%1\" rns=\"orq>\n"
                                           "  <sample new=\"1\"/>\n</response>\n")
                                .arg(b * 4 + i);
            log.insert(ends.at(b), inserted);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("damaged.log"));
        QVERIFY(TestSupport::writeFile(path, log.toUtf8()));
        toldMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordTold);
        Loaded loaded = load(path);
        qInstallMessageHandler(previous);
        QVERIFY2(loaded.profile, qPrintable(loaded.error));
        QCOMPARE(cycles(*loaded.profile), (QList<int>{1, 2, 3, 4, 5, 6}));

        // Each damaged block must give three messages in a row before the next block's begin, 72
        // in all for 24 blocks. Messages of two blocks that mix, or blocks told out of turn, break
        // the sequence.
        QStringList expected;
        for (int k = 1; k <= damaged; ++k)
            expected << QStringLiteral("quote") << QStringLiteral("unrecognised %1").arg(k)
                     << QStringLiteral("unread %1").arg(k);
        // Messages of other kinds are passed over. The quote message is noted without a number;
        // the other two carry the uid found in their text, which is what ties them to a block.
        QStringList seen;
        static const QRegularExpression uid(QStringLiteral("uid=\"(\\d+)\""));
        for (const QString &text : qAsConst(toldMessages)) {
            const QString k = uid.match(text).captured(1);
            if (text.startsWith(QLatin1String("SimpleCommand: \"rns\" attribute has no closing double quote")))
                seen << QStringLiteral("quote");
            else if (text.startsWith(QLatin1String("ResponseFactory: received unrecognised")))
                seen << QStringLiteral("unrecognised %1").arg(k);
            else if (text.contains(QLatin1String("Warning: failed to parse response:")))
                seen << QStringLiteral("unread %1").arg(k);
        }
        // Six recorded blocks with four damaged ones each make 24. Without this check a fixture
        // with no blocks would give two empty lists, which agree.
        QCOMPARE(damaged, 24);
        QCOMPARE(seen, expected);
    }

    // The log read as bytes in one pass gives the profile that its text
    // lines gave (a byte-order mark makes the loader read text lines), with
    // carriage returns, a leading non-breaking space and a name beyond
    // ASCII.
    void bytesAndTextLinesAgree_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::newRow("as recorded") << Edit([](QString log) { return log; });
        QTest::newRow("carriage returns") << Edit([](QString log) { return log.replace("\n", "\r\n"); });
        // The character goes directly before the tag that opens the first sample block, found by
        // searching backwards from the block's name. It counts as white space in a QString but is
        // two bytes in UTF-8, a difference that could part the two ways of reading.
        QTest::newRow("non-breaking space before a reply") << Edit([](QString log) {
            const QString opening = QStringLiteral("<response");
            const int at = log.indexOf(QLatin1String("orq_sample_block_response"));
            return log.insert(log.lastIndexOf(opening, at), QChar(0xa0));
        });
        QTest::newRow("a source file beyond ASCII")
            << Edit([](QString log) { return log.replace(QStringLiteral("/src/solve.c"), QStringLiteral("/src/lös.c")); });
    }

    void bytesAndTextLinesAgree()
    {
        QFETCH(Edit, edit);
        // Both loads run with UTF-8 as the locale's codec, so the comparison does not depend on
        // the machine's locale. The codec is global and is put back before the first check can
        // leave the method.
        QTextCodec *previous = QTextCodec::codecForLocale();
        QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
        const QByteArray text = edit(fixtureLog()).toUtf8();
        QTemporaryDir dir;
        const QString bytes = dir.filePath(QStringLiteral("bytes.log"));
        const QString lines = dir.filePath(QStringLiteral("lines.log"));
        QVERIFY(TestSupport::writeFile(bytes, text));
        // Both files hold the same bytes except for the three bytes of the mark in front, so a
        // difference between the profiles comes from the way of reading.
        QVERIFY(TestSupport::writeFile(lines, "\xef\xbb\xbf" + text));
        Loaded a = load(bytes);
        Loaded b = load(lines);
        QTextCodec::setCodecForLocale(previous);
        QCOMPARE(a.sessions, b.sessions);
        QCOMPARE(a.error, b.error);
        // Both loads failing alike would pass the two comparisons above; the checks below need two
        // profiles.
        QVERIFY(a.profile && b.profile);
        QCOMPARE(cycles(*a.profile), cycles(*b.profile));
        QCOMPARE(a.profile->numSampleWindows(), b.profile->numSampleWindows());
        QCOMPARE(a.profile->numProcesses(), b.profile->numProcesses());
        QCOMPARE(a.profile->numNodes(), b.profile->numNodes());
        QCOMPARE(a.profile->target(), b.profile->target());
        QCOMPARE(a.profile->sourceFiles(), b.profile->sourceFiles());
        QCOMPARE(a.profile->files(), b.profile->files());
        QCOMPARE(a.profile->metricErrors().keys(), b.profile->metricErrors().keys());
        QCOMPARE(a.profile->mpiCallMetrics().size(), b.profile->mpiCallMetrics().size());
        QCOMPARE(a.profile->staticSampler(), b.profile->staticSampler());
    }

    void missingFile()
    {
        QTemporaryDir dir;
        // The pattern leaves the directory open, since the temporary path differs from run to run.
        // The announced warning has to come, or the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to open log file: .*absent.log")));
        Loaded loaded = load(dir.filePath(QStringLiteral("absent.log")));
        QVERIFY(!loaded.profile);
        // A file that cannot be opened counts as a log with no sessions and gives the same error
        // as a log without an orq_play command.
        QCOMPARE(loaded.sessions, 0);
        QVERIFY(loaded.error.contains(QLatin1String("did not read expected <tt>orq_play</tt>")));
    }

    void sourceFilesOfBothForms()
    {
        // In the list form each item is a file name, with its character entities turned back:
        // &lt;b&gt; becomes <b>.
        const QStringList items{QStringLiteral("<response name=\"files\" command=\"get files\">"),
                                QStringLiteral(" <parameter name=\"files\" type=\"QStringList\">"),
                                QStringLiteral("  <item>/a/&lt;b&gt;.c</item>"), QStringLiteral(" </parameter>"),
                                QStringLiteral("</response>")};
        QCOMPARE(ProfilerSystemLogLoader::extractSourceFiles(items), (QSet<QString>{"/a/<b>.c"}));
        // In the map form the names stand in source_file elements, of which one line may hold
        // several. An item element, which is a file name in the other form, is not one here.
        const QStringList map{QStringLiteral("<response name=\"files\" command=\"get files\">"),
                              QStringLiteral(" <parameter name=\"files\" type=\"QVariantMap\">"),
                              QStringLiteral("  <binary>/bin/app<source_file>x.c</source_file><source_file>y.c</source_file>"),
                              QStringLiteral("  <item>not a source</item></binary>"), QStringLiteral("</response>")};
        QCOMPARE(ProfilerSystemLogLoader::extractSourceFiles(map), (QSet<QString>{"x.c", "y.c"}));
    }
};

CORVETH_TEST_SERVICES(TestLogReplay, registerPortalServices();)
CORVETH_TEST_MAIN(TestLogReplay)
#include "tst_logreplay.moc"
