// Cutting a profile document's windows out for reading apart: a table of
// documents, each with the text the reader then sees and what stands at
// each window of the list (read apart, left in place, or failed); windows
// longer than the input's pieces or the cutter's bound; cutting ahead, also
// past stand-ins longer than the input's pieces; a busy pool; and readers
// that find no memory.

#include "common/tasks/progressobject.h"
#include "profiler/data/profile/profilerdata.h"
#include "profiler/data/profile/samplecutter.h"
#include "profiler/data/sample.h"
#include "profileloadruns.h"
#include "testmain.h"
#include "testsupport.h"

#include <QBuffer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

const QByteArray declaration = QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

QByteArray inList(const QByteArray &windows)
{
    return declaration + "<profile><allsamples>" + windows + "</allsamples></profile>";
}

struct Cut
{
    QByteArray text;
    // One letter a window: R read apart, I in place, F failed.
    QByteArray windows;
    bool hasCut = false;
    bool outOfMemory = false;
};

Cut cutThrough(const QByteArray &document, int windows)
{
    QBuffer buffer;
    buffer.setData(document);
    buffer.open(QIODevice::ReadOnly);
    SampleCutter cutter(&buffer, 4);
    cutter.open(QIODevice::ReadOnly);
    Cut cut;
    cut.text = cutter.readAll();
    for (int i = 0; i < windows; ++i) {
        std::unique_ptr<Sample> sample;
        switch (cutter.takeNext(&sample)) {
        case SampleCutter::Window::Read:
            cut.windows += sample ? 'R' : '?';
            break;
        case SampleCutter::Window::InPlace:
            cut.windows += 'I';
            break;
        case SampleCutter::Window::Failed:
            cut.windows += 'F';
            break;
        }
    }
    cut.hasCut = cutter.hasCut();
    cut.outOfMemory = cutter.outOfMemory();
    return cut;
}

const QByteArray smallWindow = "<sample new=\"1\"><node function=\"f\"/></sample>";

// The next `size` bytes the cutter hands on, fewer where its text ends.
QByteArray readExactly(SampleCutter &cutter, int size)
{
    QByteArray text;
    while (text.size() < size) {
        const QByteArray piece = cutter.read(size - text.size());
        if (piece.isEmpty())
            break;
        text += piece;
    }
    return text;
}

} // namespace

class TestSampleCutter : public QObject
{
    Q_OBJECT

private slots:
    void cutsTheListsWindows_data();
    void cutsTheListsWindows();
    void longWindowsCome();
    void cutsAheadAsWindowsAreTaken();
    void cutsAheadPastLongStandIns();
    void aBusyPoolHoldsNothingUp();
    void aReaderWithoutMemoryEndsItsWindow_data();
    void aReaderWithoutMemoryEndsItsWindow();
    void aLoadWithoutMemoryForAWindowFails();
};

void TestSampleCutter::cutsTheListsWindows_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("windows");

    const QByteArray two = "<sample new=\"1\"><node function=\"f\"/></sample>\n<sample new=\"2\"/>";
    QTest::newRow("windows of the list") << inList(two) << inList("<sample/>\n<sample/>") << QByteArray("RR");
    QTest::newRow("end tag with white space")
        << inList("<sample new=\"1\"></sample\n >") << inList("<sample\n/>") << QByteArray("R");
    // The reader counts the lines a carriage return ends too.
    QTest::newRow("a stand-in of as many lines as its window")
        << inList("<sample new=\"1\">\r\n<node function=\"f\"/>\r<node function=\"g\"/>\n\n</sample>")
        << inList("<sample\n\n\n\n/>") << QByteArray("R");
    // Cut at the end tag a comment names, the window does not read, and
    // what the reader meets after it fails the document as a whole.
    QTest::newRow("the end tag named inside a window fails it")
        << inList("<sample new=\"1\"><!-- </sample> --></sample>") << inList("<sample/> --></sample>")
        << QByteArray("F");
    QTest::newRow("markup naming windows, between windows")
        << inList("<!-- <sample> --><?x <sample new=\"3\"/>?><sample/>")
        << inList("<!-- <sample> --><?x <sample new=\"3\"/>?><sample/>") << QByteArray("R");
    QTest::newRow("a '>' in an attribute")
        << inList("<sample label=\"a>b\"><node function=\"operator>\"/></sample>") << inList("<sample/>")
        << QByteArray("R");
    QTest::newRow("a child element whose name begins alike")
        << inList("<sample><samples/></sample>") << inList("<sample/>") << QByteArray("R");

    const QByteArray elsewhere = declaration
        + "<profile><sample new=\"1\"/><other><sample new=\"1\"/></other><allsamples><x><sample/></x></allsamples></profile>";
    QTest::newRow("windows only as children of the list") << elsewhere << elsewhere << QByteArray();

    const QByteArray prefixed = inList("<x:sample xmlns:x=\"urn:x\" new=\"1\"></x:sample><sample/>");
    QTest::newRow("a prefixed window stays in place")
        << prefixed << inList("<x:sample xmlns:x=\"urn:x\" new=\"1\"></x:sample><sample/>") << QByteArray("IR");

    const QByteArray external = declaration + "<!DOCTYPE profile SYSTEM \"profile.dtd\">\n<profile><allsamples>"
        + two + "</allsamples></profile>";
    QTest::newRow("a type declared elsewhere")
        << external
        << declaration + "<!DOCTYPE profile SYSTEM \"profile.dtd\">\n<profile><allsamples><sample/>\n<sample/></allsamples></profile>"
        << QByteArray("RR");
    const QByteArray internal = declaration + "<!DOCTYPE profile [<!ENTITY f \"g\">]>\n<profile><allsamples>"
        + "<sample><node function=\"&f;\"/></sample></allsamples></profile>";
    QTest::newRow("a type declared here: not cut") << internal << internal << QByteArray("I");
    const QByteArray latin = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><profile><allsamples>"
        "<sample><node function=\"caf\xE9\"/></sample></allsamples></profile>";
    QTest::newRow("another encoding: not cut") << latin << latin << QByteArray("I");
    const QByteArray wide = QByteArray("\xFF\xFE<\0p\0/\0>\0", 10);
    QTest::newRow("a wide byte-order mark: not cut") << wide << wide << QByteArray("I");
    QTest::newRow("a UTF-8 byte-order mark") << "\xEF\xBB\xBF" + inList(two)
                                             << "\xEF\xBB\xBF" + inList("<sample/>\n<sample/>") << QByteArray("RR");

    QTest::newRow("crossed tags fail the window")
        << inList("<sample><node></sample><sample/>") << inList("<sample/><sample/>") << QByteArray("FR");
    QTest::newRow("an entity of no declaration fails the window")
        << inList("<sample><node function=\"&nowhere;\"/></sample>") << inList("<sample/>") << QByteArray("F");
    QTest::newRow("a document cut inside a window")
        << declaration + "<profile><allsamples><sample new=\"1\"><node"
        << declaration + "<profile><allsamples><sample new=\"1\"><node" << QByteArray("I");
}

void TestSampleCutter::cutsTheListsWindows()
{
    QFETCH(QByteArray, document);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, windows);
    const Cut cut = cutThrough(document, windows.size());
    QCOMPARE(cut.text, text);
    QCOMPARE(cut.windows, windows);
    QCOMPARE(cut.hasCut, windows.contains('R') || windows.contains('F'));
}

void TestSampleCutter::longWindowsCome()
{
    // A window that comes in many pieces of the input is cut whole; one
    // longer than the cutter holds is read in place, and the windows after
    // it are cut again.
    const QByteArray comment = "<!--" + QByteArray(300000, 'x') + "</sampl-->";
    const QByteArray longWindow = "<sample new=\"1\">" + comment + "<node function=\"f\"/></sample>";
    const Cut pieces = cutThrough(inList(longWindow + "<sample/>"), 2);
    QCOMPARE(pieces.text, inList("<sample/><sample/>"));
    QCOMPARE(pieces.windows, QByteArray("RR"));

    const QByteArray hugeComment = "<!--" + QByteArray(int(SampleCutter::maxCutBytes), 'y') + "-->";
    const QByteArray huge = "<sample new=\"1\">" + hugeComment + "</sample>";
    const Cut inPlace = cutThrough(inList(huge + "<sample new=\"2\"></sample>"), 2);
    QCOMPARE(inPlace.text, inList(huge + "<sample/>"));
    QCOMPARE(inPlace.windows, QByteArray("IR"));
}

void TestSampleCutter::cutsAheadAsWindowsAreTaken()
{
    // While the reader takes the windows one by one, the next ones are
    // cut ahead for the pool within the cutter's bound on their text.
    const QByteArray window = "<sample new=\"1\"><node function=\"f\"/></sample>";
    const int windows = 12;
    QBuffer buffer;
    buffer.setData(inList(window.repeated(windows)));
    buffer.open(QIODevice::ReadOnly);
    SampleCutter cutter(&buffer, 4, 3 * window.size());
    cutter.open(QIODevice::ReadOnly);
    const QByteArray head = declaration + "<profile><allsamples><sample/>";
    QCOMPARE(readExactly(cutter, head.size()), head);
    for (int i = 0; i < windows; ++i) {
        std::unique_ptr<Sample> sample;
        QCOMPARE(cutter.takeNext(&sample), SampleCutter::Window::Read);
        QVERIFY(sample);
        if (i + 1 == windows)
            break;
        QVERIFY2(cutter.bytesAvailable() >= 9, qPrintable(QStringLiteral("nothing cut ahead after window %1").arg(i)));
        QCOMPARE(readExactly(cutter, 9), QByteArray("<sample/>"));
    }
    QCOMPARE(cutter.readAll(), QByteArray("</allsamples></profile>"));
}

void TestSampleCutter::cutsAheadPastLongStandIns()
{
    // A stand-in has as many lines as its window; stand-ins longer than
    // the input's pieces still leave the next windows cut ahead, within
    // two a thread and the bound on their text.
    const QByteArray lines(70000, '\n');
    const QByteArray standIn = "<sample" + lines + "/>";
    const int windows = 5;
    QBuffer buffer;
    buffer.setData(inList(QByteArray("<sample new=\"1\">" + lines + "</sample>").repeated(windows)));
    buffer.open(QIODevice::ReadOnly);
    SampleCutter cutter(&buffer, 4);
    cutter.open(QIODevice::ReadOnly);
    const QByteArray head = declaration + "<profile><allsamples>" + standIn;
    QByteArray text = readExactly(cutter, head.size());
    QCOMPARE(text, head);
    std::unique_ptr<Sample> sample;
    QCOMPARE(cutter.takeNext(&sample), SampleCutter::Window::Read);
    QVERIFY2(cutter.bytesAvailable() >= qint64(windows - 1) * standIn.size(),
             qPrintable(QStringLiteral("%1 bytes cut ahead").arg(cutter.bytesAvailable())));
    text += cutter.readAll();
    QCOMPARE(text, inList(standIn.repeated(windows)));
    for (int i = 1; i < windows; ++i)
        QCOMPARE(cutter.takeNext(&sample), SampleCutter::Window::Read);
}

void TestSampleCutter::aBusyPoolHoldsNothingUp()
{
    // Every thread of the pool is busy with other work: the windows are
    // read where they are taken, and the cutter ends without waiting for
    // the readers the pool has not begun.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int before = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    QSemaphore begun;
    QSemaphore release;
    for (int i = 0; i < 2; ++i) {
        pool->start([&begun, &release] {
            begun.release();
            release.acquire();
        });
    }
    QVERIFY(begun.tryAcquire(2, 30000));
    // Frees the pool if the cut waits for it, so that the test fails
    // instead of hanging.
    QSemaphore cutDone;
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        if (!cutDone.tryAcquire(1, 30000)) {
            rescued = true;
            release.release(2);
        }
    });
    const QByteArray window = "<sample new=\"1\"><node function=\"f\"/></sample>";
    const Cut cut = cutThrough(inList(window.repeated(12)), 12);
    cutDone.release();
    watchdog.join();
    if (!rescued)
        release.release(2);
    pool->waitForDone();
    pool->setMaxThreadCount(before);
    QVERIFY(!rescued);
    QCOMPARE(cut.windows, QByteArray(12, 'R'));
    QVERIFY(cut.hasCut);
}

void TestSampleCutter::aReaderWithoutMemoryEndsItsWindow_data()
{
    QTest::addColumn<int>("where");
    // The windows' letters in order of the alphabet.
    QTest::addColumn<QByteArray>("windows");
    QTest::addColumn<bool>("outOfMemory");
    QTest::newRow("reading a window") << int(SampleCutter::Allocation::Window) << "F" + QByteArray(11, 'R') << true;
    // The reader reads without its own copy of the interned names.
    QTest::newRow("beginning a reader on the pool")
        << int(SampleCutter::Allocation::ReaderThread) << QByteArray(12, 'R') << false;
}

void TestSampleCutter::aReaderWithoutMemoryEndsItsWindow()
{
    // What a reader throws stays in it (Qt would end the program for what
    // leaves a task of the pool), and its window reaches its end: the
    // cutter neither waits for it for ever nor loses the other windows.
    QFETCH(int, where);
    QFETCH(QByteArray, windows);
    QFETCH(bool, outOfMemory);
    const auto allocation = SampleCutter::Allocation(where);
    SampleCutter::failNextAllocation(allocation);
    Cut cut = cutThrough(inList(smallWindow.repeated(12)), 12);
    QThreadPool::globalInstance()->waitForDone();
    QVERIFY(!SampleCutter::allocationFailurePending(allocation));
    std::sort(cut.windows.begin(), cut.windows.end());
    QCOMPARE(cut.windows, windows);
    QCOMPARE(cut.outOfMemory, outOfMemory);
}

void TestSampleCutter::aLoadWithoutMemoryForAWindowFails()
{
    // The file is not read again in one pass: the load fails and says
    // why.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("windows.orq"));
    QVERIFY(TestSupport::writeFile(path, "<?xml version=\"1.0\"?>\n<profile numSamples=\"12\"><metricdefinitions/><allsamples>"
                                             + smallWindow.repeated(12) + "</allsamples></profile>\n"));
    const ProfileLoadRuns::Loaded loaded = ProfileLoadRuns::loadWithThreads(path, 4);
    SampleCutter::failNextAllocation(SampleCutter::Allocation::Window);
    const ProfileLoadRuns::Loaded failed = ProfileLoadRuns::loadWithThreads(path, 4);
    QVERIFY2(loaded.ok, qPrintable(loaded.reason));
    QVERIFY(!failed.ok);
    QCOMPARE(failed.reason, QStringLiteral("There was not enough memory to read the data in: ") + path);
}

CORVETH_TEST_MAIN(TestSampleCutter)

#include "tst_samplecutter.moc"
