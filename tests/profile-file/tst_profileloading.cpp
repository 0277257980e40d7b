// Loading profile files end to end: through the local portal and, over the
// scripted daemon (daemon-peer), through the remote portal, with the reports
// a progress object gets, in order; cancelling on entry and during the read;
// the portal's failures; plain XML, packed by the system's gzip; a small
// file that would unpack without end against a lowered bound; a stream
// damaged or cut short, also after the text the parse needs; the sizes the
// progress texts count against; a progress object deleted while the load
// runs; and a stack 10^5 frames deep.

#include "common/productversion.h"
#include "common/tasks/progressobject.h"
#include "profiler/data/profile/profilefilewriter.h"
#include "portal/portal.h"
#include "portal/portalservices.h"
#include "profiler/data/sample.h"
#include "profilefiletesting.h"
#include "profileloadruns.h"
#include "portal/messagepipe.h"
#include "protocol/stream/processxmlstream.h"
#include "remote/remoteconnector.h"
#include "remote/remoteportal.h"
#include "daemonpeerconnector.h"
#include "sampletool.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <zlib.h>

using namespace ProfileFileTesting;

namespace {

// The reports a progress object got, one line each.
struct ReportLog
{
    QStringList lines;

    explicit ReportLog(ProgressObject *progress)
    {
        QObject::connect(progress, &ProgressObject::running, [this] { lines << QStringLiteral("running"); });
        QObject::connect(progress, &ProgressObject::statusTextChanged,
                         [this](const QString &text) { lines << QStringLiteral("status ") + text; });
        QObject::connect(progress, &ProgressObject::progressChanged,
                         [this](int percent) { lines << QStringLiteral("percent %1").arg(percent); });
        QObject::connect(progress, &ProgressObject::newConsoleText, [this](const QString &text) {
            lines << QStringLiteral("console ") + text.section(QLatin1Char('\n'), 0, 0);
        });
        QObject::connect(progress, &ProgressObject::finished, [this] { lines << QStringLiteral("finished"); });
        QObject::connect(progress, &ProgressObject::cancelled, [this] { lines << QStringLiteral("cancelled"); });
        QObject::connect(progress, &ProgressObject::aborted, [this, progress] {
            lines << QStringLiteral("aborted ") + progress->abortReason;
        });
    }
    int indexOf(const QString &prefix) const
    {
        for (int i = 0; i < lines.size(); ++i) {
            if (lines.at(i).startsWith(prefix))
                return i;
        }
        return -1;
    }
};


// A remote portal that has no far side: every call goes unanswered.
class UnconnectedPortal : public RemotePortal
{
public:
    UnconnectedPortal() = default;
};

// The gzip stream of `size` zero bytes, made piece by piece so that the
// test never holds the unpacked data.
QByteArray zeroBomb(qint64 size)
{
    z_stream stream = {};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char chunk[1 << 16];
    for (qint64 done = 0; done < size; done += zeros.size()) {
        const bool last = done + zeros.size() >= size;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk);
            stream.avail_out = sizeof chunk;
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(chunk, int(sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

// A profile whose one window's CPU tree is a chain `depth` frames deep.
QByteArray deepStackDocument(const QByteArray &fixture, int depth)
{
    QByteArray chain;
    chain.reserve(depth * 80);
    for (int i = 0; i < depth; ++i)
        chain += "<node function=\"f" + QByteArray::number(i) + "\" file=\"/src/deep.c\" line=\"" + QByteArray::number(i + 1)
                 + "\" active_cores=\"1\">";
    for (int i = 0; i < depth; ++i)
        chain += "</node>";
    const int start = fixture.indexOf("<allsamples>");
    const int end = fixture.indexOf("</allsamples>");
    QByteArray document = fixture.left(start) + "<allsamples><sample new=\"1\" num_hosts=\"1\" active_cores=\"1\">" + chain
                          + "</sample>" + fixture.mid(end);
    return document.replace(QByteArray("numSamples=\"3\""), QByteArray("numSamples=\"1\""));
}


// The fixture with its windows repeated `times` times over.
QByteArray withWindows(const QByteArray &fixture, int times)
{
    const int start = fixture.indexOf("<allsamples>") + int(strlen("<allsamples>"));
    const int end = fixture.indexOf("</allsamples>");
    const QByteArray windows = fixture.mid(start, end - start);
    QByteArray document = fixture.left(start) + windows.repeated(times) + fixture.mid(end);
    return document.replace(QByteArray("numSamples=\"3\""), "numSamples=\"" + QByteArray::number(3 * times) + '"');
}

// The text with its `n`th (from 0) occurrence of `what` replaced.
QByteArray replacedAt(QByteArray text, const QByteArray &what, int n, const QByteArray &with)
{
    int at = -1;
    for (int i = 0; i <= n; ++i)
        at = text.indexOf(what, at + 1);
    return at < 0 ? text : text.replace(at, what.size(), with);
}

// The document in UTF-16LE (two bytes a letter) or UTF-32LE (four), with
// no byte-order mark, its declaration naming UTF-16 or UTF-32.
QByteArray wideDocument(const QByteArray &document, int bytesPerLetter)
{
    const QString text = QString::fromUtf8(document).replace(QStringLiteral("encoding=\"UTF-8\""),
                                                             bytesPerLetter == 2 ? QStringLiteral("encoding=\"UTF-16\"")
                                                                                 : QStringLiteral("encoding=\"UTF-32\""));
    if (bytesPerLetter == 2)
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray wide;
    for (const uint letter : text.toUcs4()) {
        for (int shift = 0; shift < 32; shift += 8)
            wide += char((letter >> shift) & 0xFF);
    }
    return wide;
}

// A UTF-16LE document whose profile has between its letters a list of one
// window in 8-bit bytes, which read two at a time are letters of a text;
// the document's own list holds a window of another attribute.
QByteArray wideWithNarrowWindow()
{
    const auto wide = [](const char *text) {
        const QString letters = QString::fromLatin1(text);
        return QByteArray(reinterpret_cast<const char *>(letters.utf16()), letters.size() * 2);
    };
    // An odd number of bytes, so that its stand-in keeps the letters after
    // it whole.
    QByteArray window = "<sample new=\"7\" num_hosts=\"1\" active_cores=\"1\"></sample>";
    if (window.size() % 2 == 0)
        window.insert(window.size() - 10, ' ');
    return wide("<profile numSamples=\"1\">") + "<allsamples>" + window + "</allsamples>"
           + wide("<metricdefinitions/><allsamples><sample new=\"1\" num_hosts=\"1\" active_cores=\"1\"/>"
                  "</allsamples></profile>");
}

} // namespace

class TestProfileLoading : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void loadsFixtureWithReportsInOrder();
    void loadsOverTheRemotePortal();
    void cancelOnEntryReportsOnlyTheCancel();
    void cancelDuringTheReadDropsTheProfile();
    void portalFailures_data();
    void portalFailures();
    void aPlainProfileWithAByteOrderMarkLoads();
    void plainXmlAndSystemGzipLoad();
    void gzipBombStopsAtTheBound();
    void damagedStreamFailsWithItsReason_data();
    void damagedStreamFailsWithItsReason();
    void progressDeletedDuringTheLoad();
    void progressCountsTheDocument_data();
    void progressCountsTheDocument();
    void deepStackLoadsAndIsFreed();
    void windowsReadApartLoadAsInOnePass_data();
    void windowsReadApartLoadAsInOnePass();

private:
    QString write(const QString &name, const QByteArray &bytes);

    TestSupport::TemporaryHome m_home;
    QTemporaryDir m_dir;
    SampleTool m_tool = SampleTool(QStringLiteral("orq")).withProduct(QStringLiteral("Test Profiler"), QStringLiteral("Profiler"));
};

void TestProfileLoading::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_dir.isValid());
    MorvaneTool::setCurrent(&m_tool);
    Portal::localPortal(true);
    QVERIFY(QFile::exists(fixturePath()));
}

void TestProfileLoading::cleanup()
{
    Portal::resetToLocalPortal(true);
}

QString TestProfileLoading::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    TestSupport::writeFile(path, bytes);
    return path;
}

void TestProfileLoading::loadsFixtureWithReportsInOrder()
{
    ProgressObject progress(QStringLiteral("example.orq"), QStringLiteral("Loading"));
    ReportLog log(&progress);
    const auto profile = ProfilerData::loadFromFile(fixturePath(), &progress);
    QVERIFY2(profile, qPrintable(progress.abortReason));
    QCOMPARE(profile->numSampleWindows(), 3);
    QCOMPARE(profile->numProcesses(), 16);
    QVERIFY(progress.isFinished);
    QCOMPARE(progress.progress, 100);

    const QStringList &lines = log.lines;
    QCOMPARE(lines.first(), QStringLiteral("running"));
    const int reading = lines.indexOf(QStringLiteral("status Reading Data"));
    const int loading = lines.indexOf(QStringLiteral("console Loading file ") + fixturePath());
    const int decompressing = lines.indexOf(QStringLiteral("status Decompressing"));
    const int firstPercent = log.indexOf(QStringLiteral("percent "));
    const int summary = log.indexOf(QStringLiteral("console ") + profile->metadataSummary().section(QLatin1Char('\n'), 0, 0));
    QVERIFY2(reading > 0 && reading < loading && loading < decompressing && decompressing < firstPercent,
             qPrintable(lines.join(QLatin1String(" | "))));
    QVERIFY2(summary > decompressing, qPrintable(lines.join(QLatin1String(" | "))));
    QCOMPARE(lines.last(), QStringLiteral("finished"));
    // The percentages rise, each with its kB text.
    int last = -1;
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("percent ")))
            continue;
        const int percent = line.mid(8).toInt();
        QVERIFY2(percent > last, qPrintable(lines.join(QLatin1String(" | "))));
        last = percent;
    }
    QVERIFY(log.indexOf(QStringLiteral("status ")) >= 0);
    QVERIFY2(progress.statusText.endsWith(QLatin1String(" kB")), qPrintable(progress.statusText));
}

void TestProfileLoading::loadsOverTheRemotePortal()
{
    const QString hello = QStringLiteral("hello \"kyr-remoted version=%1\" \"kyr-remoted full version=9.9.9-far\" "
                                         "\"kyr path=/far/inst\"")
                              .arg(versionWithProtocol(RemoteDaemonProtocol));
    auto *portal = new RemotePortal(new DaemonPeerConnector({hello, QStringLiteral("serve")}));
    QSignalSpy succeeded(portal, &RemotePortal::connectionSucceeded);
    QSignalSpy failed(portal, &RemotePortal::connectionFailed);
    portal->startConnection();
    QVERIFY(TestSupport::waitUntil([&] { return succeeded.count() + failed.count() > 0; }));
    QCOMPARE(succeeded.count(), 1);
    Portal::setRemotePortal(portal, true);
    Portal::setUseLocalPortal(false);
    QCOMPARE(Portal::activePortal(), portal);

    ProgressObject progress(QStringLiteral("example.orq"), QStringLiteral("Loading"));
    ReportLog log(&progress);
    const auto profile = ProfilerData::loadFromFile(fixturePath(), &progress);
    QVERIFY2(profile, qPrintable(progress.abortReason));
    QCOMPARE(profile->numSampleWindows(), 3);
    QCOMPARE(log.lines.first(), QStringLiteral("running"));
    QCOMPARE(log.lines.last(), QStringLiteral("finished"));

    // A missing file on the far side is the far side's answer 1.
    ProgressObject missing(QStringLiteral("missing"), QString());
    QVERIFY(!ProfilerData::loadFromFile(m_dir.filePath(QStringLiteral("nowhere.orq")), &missing));
    QVERIFY(missing.abortReason.startsWith(QLatin1String("File does not exist: ")));
    // The far side's folder says why it does not open, as this machine's.
    const QString folder = m_dir.filePath(QStringLiteral("far-folder.orq"));
    QVERIFY(QDir().mkpath(folder));
    ProgressObject unopened(QStringLiteral("folder"), QString());
    QVERIFY(!ProfilerData::loadFromFile(folder, &unopened));
    QCOMPARE(unopened.abortReason, QStringLiteral("File could not be opened for reading: %1 (is a folder)").arg(folder));
    // A packed file cut short, which the far side hands over whole, says
    // so as this machine's does.
    const QByteArray packed = gzip::gzip(fixtureXml());
    const QString cut = write(QStringLiteral("far-cut.orq"), packed.left(packed.size() / 2));
    ProgressObject cutShort(QStringLiteral("cut"), QString());
    QVERIFY(!ProfilerData::loadFromFile(cut, &cutShort));
    QCOMPARE(cutShort.abortReason, QStringLiteral("File is cut short: %1").arg(cut));

    // The profile saved on the far side reads back.
    ProfileFileWriter::setWarningPresenter([](const QString &text) { QFAIL(qPrintable(text)); });
    const QString saved = m_dir.filePath(QStringLiteral("remote-saved.orq"));
    QVERIFY(profile->writeToFile(saved));
    ProfileFileWriter::setWarningPresenter({});
    QVERIFY(ProfilerData::loadFromFile(saved));
}

void TestProfileLoading::cancelOnEntryReportsOnlyTheCancel()
{
    ProgressObject progress(QStringLiteral("example.orq"), QString());
    ReportLog log(&progress);
    QVERIFY(!ProfilerData::loadFromFile(fixturePath(), &progress, [] { return true; }));
    QCOMPARE(log.lines, QStringList{QStringLiteral("cancelled")});
}

void TestProfileLoading::cancelDuringTheReadDropsTheProfile()
{
    // The user's Cancel arrives while the buffer lets events run.
    ProgressObject progress(QStringLiteral("example.orq"), QString());
    ReportLog log(&progress);
    bool cancel = false;
    QObject::connect(&progress, &ProgressObject::progressChanged, [&cancel](int percent) {
        if (percent > 0)
            cancel = true;
    });
    QVERIFY(!ProfilerData::loadFromFile(fixturePath(), &progress, [&cancel] { return cancel; }));
    QVERIFY(cancel);
    QVERIFY(progress.isCancelled);
    QVERIFY(!progress.isAborted);
    QVERIFY(!progress.isFinished);
    QCOMPARE(log.lines.last(), QStringLiteral("cancelled"));
}

void TestProfileLoading::portalFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reasonStart");
    QTest::newRow("1: no such file") << "absent" << QStringLiteral("File does not exist: %1.");
    // Named on a profiling command line, the file may have been meant as
    // the profile to write.
    QTest::newRow("1: no such file, profiling")
        << "absent, profiling" << QStringLiteral("File does not exist: %1.\nDid you mean to use the -o option?");
    QTest::newRow("2: a folder") << "folder" << QStringLiteral("File could not be opened for reading: %1 (is a folder)");
    QTest::newRow("2: not readable")
        << "unreadable" << QStringLiteral("File could not be opened for reading: %1 (permission denied)");
    QTest::newRow("another: no answer") << "unanswered" << QStringLiteral("Error reading file (The other side gave no answer to the call.): %1");
    QTest::newRow("empty file") << "empty" << QStringLiteral("File is empty: %1");
    QTest::newRow("random bytes") << "random" << QStringLiteral("File is not a profile: %1");
    QTest::newRow("text that is no XML") << "text" << QStringLiteral("File is not a profile: %1");
    // Its text once inflated tells a packed file that is no profile.
    QTest::newRow("a page of markup") << "html" << QStringLiteral("File is not a profile: %1");
    QTest::newRow("a packed page of markup") << "packed html" << QStringLiteral("File is not a profile: %1");
    QTest::newRow("packed bytes that are no text") << "packed random" << QStringLiteral("File is not a profile: %1");
}

void TestProfileLoading::portalFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, reasonStart);
    QString path = m_dir.filePath(QStringLiteral("absent.orq"));
    std::unique_ptr<UnconnectedPortal> unconnected;
    if (kind == QLatin1String("folder")) {
        path = m_dir.filePath(QStringLiteral("a-folder.orq"));
        QDir().mkpath(path);
    } else if (kind == QLatin1String("unreadable")) {
        // A file of mode 000 is unreadable unless the user reads every
        // file (root does); the kernel's setting of mode 0200, which every
        // Linux system has, refuses a read to every user.
        path = write(QStringLiteral("unreadable.orq"), fixtureXml());
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        if (QFile(path).open(QIODevice::ReadOnly))
            path = QStringLiteral("/proc/sys/vm/drop_caches");
        QVERIFY2(!QFile(path).open(QIODevice::ReadOnly), qPrintable(path + QStringLiteral(" reads for this user")));
    } else if (kind == QLatin1String("unanswered")) {
        unconnected = std::make_unique<UnconnectedPortal>();
        Portal::setRemotePortal(unconnected.get(), false);
        Portal::setUseLocalPortal(false);
    } else if (kind == QLatin1String("empty")) {
        path = write(QStringLiteral("empty.orq"), QByteArray());
    } else if (kind.endsWith(QLatin1String("random"))) {
        QByteArray bytes;
        for (int i = 0; i < 4096; ++i)
            bytes.append(char((i * 7919 + 13) % 251));
        path = kind.startsWith(QLatin1String("packed")) ? write(QStringLiteral("random.orq"), gzip::gzip(bytes))
                                                        : write(QStringLiteral("random.orq"), bytes);
    } else if (kind.endsWith(QLatin1String("html"))) {
        const QByteArray page = "<!DOCTYPE html>\n<html><head><title>A page</title></head><body><p>No profile</p></body></html>\n";
        path = kind.startsWith(QLatin1String("packed")) ? write(QStringLiteral("html.orq"), gzip::gzip(page))
                                                        : write(QStringLiteral("html.orq"), page);
    } else if (kind == QLatin1String("text")) {
        path = write(QStringLiteral("text.orq"), "This is no profile.\n");
    }
    ProgressObject progress(QStringLiteral("failing"), QString());
    ReportLog log(&progress);
    const bool profiling = kind == QLatin1String("absent, profiling");
    QVERIFY(!ProfilerData::loadFromFile(path, &progress, ProfilerData::CancelTest(), -1, profiling));
    Portal::setRemotePortal(nullptr, false);
    QCOMPARE(progress.abortReason, reasonStart.arg(path));
    QVERIFY(progress.abortDetails.isEmpty());
    QCOMPARE(log.lines.first(), QStringLiteral("running"));
    QVERIFY(log.lines.last().startsWith(QLatin1String("aborted ")));
    // Without a progress object the failure is the null result alone.
    QVERIFY(!ProfilerData::loadFromFile(path));
    // Read apart on the pool or in one pass, the file fails alike.
    // The pool's runs read without a command line's hint.
    if (!unconnected && !profiling) {
        const ProfileLoadRuns::Loaded onePass = ProfileLoadRuns::loadWithThreads(path, 1);
        const QStringList differences = ProfileLoadRuns::differences(onePass, ProfileLoadRuns::loadWithThreads(path, 4));
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
        QCOMPARE(onePass.reason, reasonStart.arg(path));
    }
}

void TestProfileLoading::aPlainProfileWithAByteOrderMarkLoads()
{
    // A byte-order mark may begin XML text; the profile reads as without it,
    // in one pass and with its windows read apart.
    const QString plain = write(QStringLiteral("plain.orq"), fixtureXml());
    const QString marked = write(QStringLiteral("marked.orq"), "\xEF\xBB\xBF" + fixtureXml());
    const ProfileLoadRuns::Loaded expected = ProfileLoadRuns::loadWithThreads(plain, 1);
    QVERIFY2(expected.ok, qPrintable(expected.reason));
    for (int threads : {1, 4}) {
        const ProfileLoadRuns::Loaded loaded = ProfileLoadRuns::loadWithThreads(marked, threads);
        QVERIFY2(loaded.ok, qPrintable(loaded.reason));
        QCOMPARE(loaded.document, expected.document);
        QCOMPARE(loaded.messages, expected.messages);
    }
}

void TestProfileLoading::plainXmlAndSystemGzipLoad()
{
    const QString gzipProgram = TestSupport::findProgram(QStringLiteral("gzip"));
    if (gzipProgram.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("gzip is not installed");
    const QString plain = write(QStringLiteral("plain.orq"), fixtureXml());
    QVERIFY(ProfilerData::loadFromFile(plain));

    QProcess gzipRun;
    gzipRun.start(gzipProgram, {QStringLiteral("-9"), QStringLiteral("-k"), plain});
    QVERIFY(gzipRun.waitForFinished(60000));
    QCOMPARE(gzipRun.exitCode(), 0);
    ProgressObject progress(QStringLiteral("plain.orq.gz"), QString());
    const auto profile = ProfilerData::loadFromFile(plain + QStringLiteral(".gz"), &progress);
    QVERIFY2(profile, qPrintable(progress.abortReason));
    QCOMPARE(profile->numSampleWindows(), 3);
}

void TestProfileLoading::gzipBombStopsAtTheBound()
{
    // 64 MiB of zeros pack into less than 100 kB; against a bound of 8 MiB
    // the load stops long before.
    const QString bomb = write(QStringLiteral("bomb.orq"), zeroBomb(qint64(64) << 20));
    QVERIFY(QFileInfo(bomb).size() < (1 << 20));
    ProgressObject progress(QStringLiteral("bomb.orq"), QString());
    QVERIFY(!ProfilerData::loadFromFile(bomb, &progress, {}, qint64(8) << 20));
    QCOMPARE(progress.abortReason, QStringLiteral("An error occurred uncompressing the data in: %1").arg(bomb));
    // The fixture fits a bound of its own size, not one byte less.
    const qint64 size = fixtureXml().size();
    QVERIFY(ProfilerData::loadFromFile(fixturePath(), nullptr, {}, size));
    QVERIFY(!ProfilerData::loadFromFile(fixturePath(), nullptr, {}, size - 1));
}

void TestProfileLoading::damagedStreamFailsWithItsReason_data()
{
    // The file is inflated as the parse reads it, and the parse may be
    // done before the stream's end: a stream that is damaged there still
    // fails the load, whatever the text read before. A stream that ends
    // before its member does is cut short; one whose bytes do not inflate
    // fails as uncompressing.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QString cutShort = QStringLiteral("File is cut short: %1");
    const QString uncompressing = QStringLiteral("An error occurred uncompressing the data in: %1");
    const QByteArray packed = gzip::gzip(fixtureXml());
    QByteArray badChecksum = packed;
    badChecksum[badChecksum.size() - 6] = char(badChecksum.at(badChecksum.size() - 6) ^ 0x55);
    QTest::newRow("bad checksum") << badChecksum << uncompressing;
    QByteArray corrupt = packed;
    for (int i = packed.size() / 2; i < packed.size() / 2 + 32; ++i)
        corrupt[i] = char(corrupt.at(i) ^ 0xA5);
    QTest::newRow("corrupt in the middle") << corrupt << uncompressing;
    QTest::newRow("the trailer cut off") << packed.left(packed.size() - 8) << cutShort;
    QTest::newRow("cut in the middle") << packed.left(packed.size() / 2) << cutShort;
    QTest::newRow("cut in the header") << packed.left(5) << cutShort;
    // The first 3 kB of a file of many windows: its text ends long before
    // the document's, while the windows are read apart.
    const QByteArray large = gzip::gzip(withWindows(fixtureXml(), 200));
    QVERIFY2(large.size() > 4 * 3000, qPrintable(QString::number(large.size())));
    QTest::newRow("the first 3 kB of a large file") << large.left(3000) << cutShort;
}

void TestProfileLoading::damagedStreamFailsWithItsReason()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = write(QStringLiteral("damaged.orq"), bytes);
    ProgressObject progress(QStringLiteral("damaged.orq"), QString());
    ReportLog log(&progress);
    QVERIFY(!ProfilerData::loadFromFile(path, &progress));
    QCOMPARE(progress.abortReason, reason.arg(path));
    QVERIFY(log.lines.last().startsWith(QLatin1String("aborted ")));
    // In one pass or with the windows read apart, the load fails alike.
    const ProfileLoadRuns::Loaded onePass = ProfileLoadRuns::loadWithThreads(path, 1);
    const QStringList differences = ProfileLoadRuns::differences(onePass, ProfileLoadRuns::loadWithThreads(path, 4));
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    QCOMPARE(onePass.reason, reason.arg(path));
    // A packed file followed by other bytes reads as before: only the
    // first member counts.
    const QString followed = write(QStringLiteral("followed.orq"), gzip::gzip(fixtureXml()) + "trailing bytes");
    QVERIFY(ProfilerData::loadFromFile(followed));
}

void TestProfileLoading::progressDeletedDuringTheLoad()
{
    // The view that showed the progress closes while events run.
    QPointer<ProgressObject> progress = new ProgressObject(QStringLiteral("example.orq"), QString());
    QObject::connect(progress.data(), &ProgressObject::progressChanged, progress.data(), [&progress](int percent) {
        if (percent > 0)
            QTimer::singleShot(0, [&progress] { delete progress.data(); });
    });
    const auto profile = ProfilerData::loadFromFile(fixturePath(), progress.data());
    QVERIFY(progress.isNull());
    QVERIFY(profile);
    QCOMPARE(profile->numSampleWindows(), 3);
}

void TestProfileLoading::progressCountsTheDocument_data()
{
    // The "read / total kB" texts count the document where its size is
    // known: a plain file's, the one a packed file's trailer states when
    // the file's size allows it; otherwise the file's bytes.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    // The totals the texts name, in order, in bytes.
    QTest::addColumn<QList<qint64>>("totals");
    // Large enough for the plain file to be read in several pieces.
    const QByteArray document = withWindows(fixtureXml(), 40);
    const QByteArray packed = gzip::gzip(document);
    const qint64 size = document.size();
    QVERIFY(packed.size() * 5 < size);
    const auto statingSize = [&packed](quint32 stated) {
        QByteArray bytes = packed;
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() - 4 + i] = char(stated >> (8 * i));
        return bytes;
    };
    // The optional fields of the header (as the system's gzip writes a
    // file's name), the header's own checksum last.
    QByteArray named = packed;
    named[3] = char(0x02 | 0x04 | 0x08 | 0x10);
    QByteArray header = named.left(10) + QByteArray("\x04\x00xy\x00\x00", 6) + "windows.orq" + '\0' + "a comment" + '\0';
    const quint32 headerCrc = quint32(crc32(0, reinterpret_cast<const Bytef *>(header.constData()), uInt(header.size())));
    header += char(headerCrc & 0xFF);
    header += char((headerCrc >> 8) & 0xFF);
    named = header + packed.mid(10);
    const QByteArray followed = packed + "trailing bytes";
    QTest::newRow("packed") << packed << true << QList<qint64>{size};
    QTest::newRow("packed, with every field of the header") << named << true << QList<qint64>{size};
    QTest::newRow("plain") << document << true << QList<qint64>{size};
    QTest::newRow("packed, followed by other bytes") << followed << true << QList<qint64>{followed.size()};
    QTest::newRow("trailer cut off") << packed.left(packed.size() - 8) << false << QList<qint64>{packed.size() - 8};
    QTest::newRow("stated size below what the file holds") << statingSize(quint32(packed.size() / 2)) << false
                                                          << QList<qint64>{packed.size()};
    QTest::newRow("stated size too large for the file") << statingSize(0xFFFFFFF0u) << false
                                                        << QList<qint64>{packed.size()};
    // A size that could be true but falls short (a document of 4 GiB and
    // more states its size modulo 2^32): counted until the document passes
    // it, then the file's bytes.
    QTest::newRow("stated size short of the document") << statingSize(quint32(size / 2)) << false
                                                       << QList<qint64>{size / 2, packed.size()};
}

void TestProfileLoading::progressCountsTheDocument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    QFETCH(QList<qint64>, totals);
    const QString path = write(QStringLiteral("counted.orq"), bytes);
    ProgressObject progress(QStringLiteral("counted.orq"), QString());
    QStringList texts;
    QObject::connect(&progress, &ProgressObject::statusTextChanged, [&texts](const QString &text) {
        if (text.endsWith(QLatin1String(" kB")))
            texts << text;
    });
    QCOMPARE(bool(ProfilerData::loadFromFile(path, &progress)), loads);
    const QString shown = texts.join(QLatin1String(" | "));
    QVERIFY(!texts.isEmpty());
    QList<qint64> named;
    for (const QString &text : qAsConst(texts)) {
        const QStringList parts = text.chopped(3).split(QStringLiteral(" / "));
        QCOMPARE(parts.size(), 2);
        const qint64 read = parts.at(0).toLongLong();
        const qint64 total = parts.at(1).toLongLong();
        QVERIFY2(read <= total, qPrintable(shown));
        if (named.isEmpty() || named.last() != total)
            named << total;
    }
    QList<qint64> expected;
    for (const qint64 total : qAsConst(totals))
        expected << total / 1000;
    QVERIFY2(named == expected, qPrintable(shown));
    // A packed file is read to its end, which its last text shows.
    if (bytes.startsWith("\x1f\x8b"))
        QCOMPARE(texts.last(), QStringLiteral("%1 / %1 kB").arg(totals.last() / 1000));
}

void TestProfileLoading::deepStackLoadsAndIsFreed()
{
    const QString deep = write(QStringLiteral("deep.orq"), gzip::gzip(deepStackDocument(fixtureXml(), 100000)));
    ProgressObject progress(QStringLiteral("deep.orq"), QString());
    auto profile = ProfilerData::loadFromFile(deep, &progress);
    QVERIFY2(profile, qPrintable(progress.abortReason));
    QCOMPARE(profile->numSampleWindows(), 1);
    profile.reset();
}

void TestProfileLoading::windowsReadApartLoadAsInOnePass_data()
{
    // The windows are read apart on several threads: whatever the file
    // holds, the load gives the profile, the failure and the messages that
    // reading it in one pass gives.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("loads");
    const QByteArray many = withWindows(fixtureXml(), 14);
    QTest::newRow("42 windows") << many << true;
    QByteArray marked = replacedAt(many, "<sample ", 5, "<!-- <sample> --><?note </sample>?><sample ");
    marked = replacedAt(marked, "</sample>", 9, "</sample\n  >");
    marked = replacedAt(marked, "<node ", 30, "<node oddity=\"a&gt;b\" ");
    QTest::newRow("markup between windows, an end tag with white space") << marked << true;
    QByteArray skipped = replacedAt(many, "<sample ", 7, "<stray/><sample ");
    skipped = replacedAt(skipped, "<footprint ", 3, "<oddity/><footprint ");
    skipped = replacedAt(skipped, "<footprint ", 17, "<unknown/><footprint ");
    QTest::newRow("elements skipped between and in windows") << skipped << true;
    // Each window's warning names it: they come in the windows' order.
    QByteArray warnings = many;
    for (int i = 41; i >= 0; --i)
        warnings = replacedAt(warnings, "</sample>", i, "<skipped" + QByteArray::number(i) + "/></sample>");
    QTest::newRow("a warning in every window") << warnings << true;
    QTest::newRow("an end tag named in a window's comment")
        << replacedAt(many, "<footprint ", 20, "<!-- </sample> --><footprint ") << true;
    QTest::newRow("an entity of the external type")
        << replacedAt(many, "function=\"compute\"", 12, "function=\"comp&ext;ute\"") << true;
    QTest::newRow("types declared in the document")
        << QByteArray(many).replace("<!DOCTYPE profile SYSTEM \"profile.dtd\">",
                                    "<!DOCTYPE profile [<!ENTITY fn \"compute\">]>")
               .replace("function=\"compute\"", "function=\"&fn;\"")
        << true;
    QTest::newRow("cut in a window") << many.left(many.indexOf("<sample ", many.size() / 2) + 200) << false;
    QTest::newRow("tags crossed in a window") << replacedAt(many, "</node>", 25, "</nodes>") << false;
    QTest::newRow("elements skipped before a damaged window")
        << replacedAt(skipped, "</node>", 90, "</nodes>") << false;
    QTest::newRow("a window's attribute unquoted")
        << replacedAt(many, "line=\"40\"", 17, "line=40") << false;
    QTest::newRow("one window more than announced")
        << QByteArray(many).replace("numSamples=\"42\"", "numSamples=\"41\"") << false;

    // The reader's first read decides the encoding from four bytes.
    const QByteArray root = "<profile><metricdefinitions/></profile>";
    QTest::newRow("a byte-order mark and the root") << "\xEF\xBB\xBF" + root << true;
    QTest::newRow("a line feed before the root") << "\n" + root << true;
    QTest::newRow("three blanks before the root") << "   " + root << true;
    QTest::newRow("UTF-16LE without a byte-order mark") << wideDocument(many, 2) << true;
    QTest::newRow("UTF-32LE without a byte-order mark") << wideDocument(many, 4) << true;
    QTest::newRow("UTF-16LE with 8-bit bytes that read as a window") << wideWithNarrowWindow() << true;

    QTest::newRow("a warning naming a line after the windows")
        << QByteArray(many).replace("<metric id=\"cpu.cycles\">", "<metric id=\"cpu.cycles\"><oddity/>") << true;

    // Such a window sends the file to the second pass, after the first
    // list's summary was shown; the second list's is shown there.
    const QByteArray twoLists = QByteArray(many).replace("</allsamples>", "</allsamples>\n    <allsamples></allsamples>");
    QTest::newRow("a window not read alone for a prefix, and a second list")
        << replacedAt(QByteArray(twoLists).replace("<profile ", "<profile xmlns:x=\"urn:x\" "), "<sample ", 20,
                      "<sample x:oddity=\"1\" ")
        << true;
    QTest::newRow("a window not read alone for an entity, and a second list")
        << replacedAt(twoLists, "function=\"compute\"", 12, "function=\"comp&ext;ute\"") << true;

    // The reader decodes what it reads in pieces: a badly encoded byte
    // fails the piece it is in before anything in that piece is read.
    QTest::newRow("a badly encoded byte after the root") << many + "\xFF\n" << false;
    QTest::newRow("a badly encoded byte before the first window")
        << QByteArray(many).replace("<allsamples>", "<allsamples>\xFF") << false;
    QTest::newRow("a syntax error before a badly encoded byte")
        << QByteArray(many)
               .replace("has_regions=\"yes\"", "has_regions=yes")
               .replace("text=\"Open MPI\"", "text=\"Open \xFF MPI\"")
        << false;

    // A row given packed is written as it stands: here a file cut short,
    // its text ending in the second window after an element one pass
    // warns about, the stream without its trailer, so that the load fails
    // as uncompressing; what one pass tells on its way is told all the
    // same.
    const QByteArray fixture = fixtureXml();
    const int second = fixture.indexOf("<sample ", fixture.indexOf("<sample ") + 1);
    const int nodeEnd = fixture.indexOf('>', fixture.indexOf("<node ", second)) + 1;
    const QByteArray cutShort = gzip::gzip(fixture.left(nodeEnd) + "<oddity/>" + fixture.mid(nodeEnd, 40));
    QTest::newRow("a packed file cut short in a window, after a warning")
        << cutShort.left(cutShort.size() - 8) << false;

    // A packed file that fails after its windows, where a window could not
    // be read on its own: what one pass tells before the failure is told.
    const QByteArray prefixed = "<profile xmlns:q=\"u\"><allsamples><sample q:a=\"\"/><sample><x/></sample>"
                                "</allsamples></profile>";
    const QByteArray prefixedPacked = gzip::gzip(prefixed);
    QTest::newRow("packed, a window not read alone for a prefix, the trailer missing")
        << prefixedPacked.left(prefixedPacked.size() - 8) << false;
    QByteArray badCrc = prefixedPacked;
    badCrc[badCrc.size() - 8] = char(badCrc.at(badCrc.size() - 8) ^ 0x55);
    QTest::newRow("packed, a window not read alone for a prefix, a bad checksum") << badCrc << false;
    const QByteArray commented =
        gzip::gzip(replacedAt(twoLists, "<footprint ", 20, "<!-- </sample> --><footprint "));
    QTest::newRow("packed, an end tag in a window's comment, a second list, cut short")
        << commented.left(commented.size() - 8) << false;

    // Something that stops the cutting behind fewer than four bytes: the
    // reader's first read still tells the encoding from four.
    const QByteArray declared = "<!DOCTYPE profile [<!ENTITY a \"b\">]><profile><metricdefinitions/></profile>";
    QTest::newRow("a line feed before types declared in the document") << "\n" + declared << true;
    QTest::newRow("three blanks before types declared in the document") << "   " + declared << true;
    QTest::newRow("a byte-order mark before types declared in the document") << "\xEF\xBB\xBF" + declared << true;
    const QByteArray redefined = "<!DOCTYPE profile [<!ENTITY a \"b\">]><profile n=\"1\" n=\"2\"/>";
    QTest::newRow("a line feed before types declared, then an attribute twice") << "\n" + redefined << false;
    const QByteArray longTag = "<profile oddity=\"" + QByteArray(1100 * 1024, 'a') + "\"><metricdefinitions/></profile>";
    QTest::newRow("a line feed before a start tag over a mebibyte") << "\n" + longTag << true;
    QTest::newRow("a blank before a doctype over a mebibyte")
        << " <!DOCTYPE profile SYSTEM \"" + QByteArray(1100 * 1024, 'p') + "\">" + root << true;
}

void TestProfileLoading::windowsReadApartLoadAsInOnePass()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, loads);
    const bool packed = document.startsWith("\x1f\x8b");
    const QString path = write(QStringLiteral("windows.orq"), packed ? document : gzip::gzip(document));
    const ProfileLoadRuns::Loaded onePass = ProfileLoadRuns::loadWithThreads(path, 1);
    QCOMPARE(onePass.ok, loads);
    // With two threads one reader works on the pool and the loading thread
    // reads the windows after the one it waits for.
    for (const int threads : {2, 4}) {
        const ProfileLoadRuns::Loaded apart = ProfileLoadRuns::loadWithThreads(path, threads);
        const QStringList differences = ProfileLoadRuns::differences(onePass, apart);
        QVERIFY2(differences.isEmpty(),
                 qPrintable(QStringLiteral("%1 threads:\n").arg(threads) + differences.join(QLatin1Char('\n'))));
    }
}

CORVETH_TEST_SERVICES(TestProfileLoading, registerPortalServices();)
CORVETH_TEST_MAIN(TestProfileLoading)

#include "tst_profileloading.moc"
