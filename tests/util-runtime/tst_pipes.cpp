/*
 * Runs a reader and a writer device for pipes against real kernel pipes, both anonymous ones and
 * FIFOs opened by name in a temporary directory. Where a test needs a hand on one end, PipeFds
 * makes the pair, the device takes over one descriptor and the test works the other with raw read,
 * write and close calls. Writes are queued in the writer and leave it through flush() or the event
 * loop, which waitUntil and waitForSignals keep running. A spy therefore has to be in place before
 * the wait that should see its signal.
 */
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include "libs/util/qpipe.h"
#include "testmain.h"
#include "testsupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::waitForSignals;
using TestSupport::waitUntil;

namespace {

// Owns both ends of an anonymous pipe until one is taken. If pipe2 fails, both members stay -1 and
// the destructor closes nothing.
struct PipeFds
{
    int read = -1;
    int write = -1;
    // The default gives blocking ends. Tests that overfill the pipe or read it until it is empty
    // add O_NONBLOCK.
    explicit PipeFds(int flags = O_CLOEXEC)
    {
        int fds[2];
        if (::pipe2(fds, flags) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~PipeFds()
    {
        if (read >= 0)
            ::close(read);
        if (write >= 0)
            ::close(write);
    }
    // The device took the descriptor over and closes it itself.
    int takeRead() { return std::exchange(read, -1); }
    // The -1 left behind makes the destructor skip this end, so it cannot close a number the
    // kernel has since handed out again. Tests also use this to close an end early, as in
    // ::close(fds.takeWrite()).
    int takeWrite() { return std::exchange(write, -1); }
};

// Reads until read() returns 0 or fails. While the write end is open, the loop ends only on a
// non-blocking descriptor, through EAGAIN; a blocking one would hang once the pipe is empty.
QByteArray readAllFrom(int fd)
{
    QByteArray out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, int(n));
    }
    return out;
}

// A path that does not exist counts as no FIFO, because stat fails on it.
bool isFifo(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

// Qt Test runs the private slots in the order of their declaration and calls openWarnings once for
// each row from openWarnings_data.
class TestPipes : public QObject
{
    Q_OBJECT

private slots:
    void openWarnings_data();
    void openWarnings();
    void namedPipeRoundTrip();
    void writerWaitsForReader();
    void writerClosedWhileWaiting();
    void handlesLargeTransfer();
    void flushWritesOneBlock();
    void singleByteWrite();
    void logFiles();
    void readerEndOfInput();
    void readerCloseResets();
    void drainOnIdleHandle();
    void enableDoesNotFakeEndOfInput();
    void writerPeerClosed();
    void refusesExistingNonFifo();

private:
    // Shared by all slots, so a new slot needs a file name of its own. The destructor removes the
    // directory with its content, including what a failed check left behind.
    QTemporaryDir m_dir;
};

void TestPipes::openWarnings_data()
{
    QTest::addColumn<bool>("writer");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("warning");

    QTest::newRow("reader read-write") << false << "x" << int(QIODevice::ReadWrite)
                                       << "QPipeReader::open: Pipe must be opened read-only";
    // Both the mode and the name are wrong here. The expected text fixes the order of the checks:
    // the mode is judged before the name.
    QTest::newRow("reader write-only, empty name") << false << "" << int(QIODevice::WriteOnly)
                                                   << "QPipeReader::open: Pipe must be opened read-only";
    QTest::newRow("reader empty name") << false << "" << int(QIODevice::ReadOnly)
                                       << "QPipeReader::open: No filename specified";
    QTest::newRow("writer read-write") << true << "x" << int(QIODevice::ReadWrite)
                                       << "QPipeWriter::open: Pipe must be opened write-only";
    QTest::newRow("writer read-only, empty name") << true << "" << int(QIODevice::ReadOnly)
                                                  << "QPipeWriter::open: Pipe must be opened write-only";
    QTest::newRow("writer empty name") << true << "" << int(QIODevice::WriteOnly)
                                       << "QPipeWriter::open: No filename specified";
}

void TestPipes::openWarnings()
{
    QFETCH(bool, writer);
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QString, warning);

    // Has to come before the call. Qt Test swallows one matching message and fails the test if it
    // never arrives, so this line is the check of the text.
    QTest::ignoreMessage(QtWarningMsg, warning.toLatin1().constData());
    const QIODevice::OpenMode openMode(mode);
    if (writer) {
        QPipeWriter w;
        // filePath() of an empty name would still yield the path of the directory, so the empty
        // case passes a null string instead.
        QVERIFY(!w.open(name.isEmpty() ? QString() : m_dir.filePath(name), openMode));
        QVERIFY(!w.isOpen());
        // Opening twice warns too.
        PipeFds fds;
        // The refused open must leave the object usable: the same writer now takes a descriptor.
        QVERIFY(w.open(fds.takeWrite(), QIODevice::WriteOnly));
        QTest::ignoreMessage(QtWarningMsg, "QPipeWriter::open: Pipe already open");
        QVERIFY(!w.open(m_dir.filePath("other"), QIODevice::WriteOnly));
        w.close();
    } else {
        QPipeReader r;
        QVERIFY(!r.open(name.isEmpty() ? QString() : m_dir.filePath(name), openMode));
        QVERIFY(!r.isOpen());
        PipeFds fds;
        QVERIFY(r.open(fds.takeRead(), QIODevice::ReadOnly));
        QTest::ignoreMessage(QtWarningMsg, "QPipeReader::open: Pipe already open");
        QVERIFY(!r.open(m_dir.filePath("other"), QIODevice::ReadOnly));
        r.close();
    }
    // The refused second open must not have created a FIFO under this name before it failed.
    QVERIFY(!QFile::exists(m_dir.filePath("other")));
}

// Reader first, then writer: both open by name, data flows through the
// notifiers, and the writer's close ends the reader's input.
void TestPipes::namedPipeRoundTrip()
{
    const QString path = m_dir.filePath("roundtrip");
    QPipeReader reader;
    QVERIFY(reader.open(path, QIODevice::ReadOnly));
    QVERIFY(isFifo(path));
    QSignalSpy eofSpy(&reader, &QPipeReader::eof);

    QPipeWriter writer;
    QVERIFY(writer.open(path, QIODevice::WriteOnly));
    // The reader already holds the FIFO open, so the writer has its descriptor at once. Without a
    // reader fd() would be -1, as in writerWaitsForReader.
    QVERIFY(writer.fd() >= 0);
    QCOMPARE(writer.write("hello "), qint64(6));
    QCOMPARE(writer.write("world\nmore"), qint64(10));
    QVERIFY(waitUntil([&] { return reader.bytesAvailable() == 16; }));
    QVERIFY(reader.canReadLine());
    QCOMPARE(reader.readLine(), QByteArray("hello world\n"));
    QCOMPARE(reader.readAll(), QByteArray("more"));
    // Everything has been read, but the writer is still connected: an empty buffer alone is not
    // the end of input.
    QVERIFY(!reader.isEof());

    writer.close();
    QVERIFY(waitForSignals(eofSpy));
    QVERIFY(reader.isEof());
    QVERIFY(!eofSpy.isEmpty());
    char c;
    // With the end reached and the buffer empty, read() gives -1 and not 0.
    QCOMPARE(reader.read(&c, 1), qint64(-1));
    reader.close();
    QVERIFY(!QFile::exists(path)); // the node goes with the device that made it
}

// A writer opened by name before any reader buffers its data and retries
// until the reader is there.
void TestPipes::writerWaitsForReader()
{
    const QString path = m_dir.filePath("waiting");
    QPipeWriter writer;
    QVERIFY(writer.open(path, QIODevice::WriteOnly));
    QVERIFY(writer.isOpen());
    // The device counts as open without having a descriptor, since a FIFO cannot be opened for
    // writing without blocking while nobody reads it.
    QCOMPARE(writer.fd(), -1);
    QCOMPARE(writer.write("queued before the reader"), qint64(24));
    QCOMPARE(writer.bytesToWrite(), qint64(24));

    QPipeReader reader;
    QVERIFY(reader.open(path, QIODevice::ReadOnly));
    QSignalSpy written(&writer, &QIODevice::bytesWritten);
    // The first retry comes after 200 ms.
    QVERIFY(waitForSignals(written));
    QVERIFY(writer.fd() >= 0);
    QVERIFY(waitUntil([&] { return reader.bytesAvailable() == 24; }));
    QCOMPARE(reader.readAll(), QByteArray("queued before the reader"));
    QCOMPARE(writer.bytesToWrite(), qint64(0));
    writer.close();
    reader.close();
}

// close() ends the open state of the device but keeps the 5000 buffered bytes for a reader that
// comes later. The writer object must stay alive until they are delivered.
void TestPipes::writerClosedWhileWaiting()
{
    const QString path = m_dir.filePath("closing");
    QPipeWriter writer;
    QVERIFY(writer.open(path, QIODevice::WriteOnly));
    const QByteArray first(3000, 'a');
    const QByteArray second(2000, 'b'); // a second block of the buffer
    writer.write(first);
    writer.write(second);
    writer.close();
    QVERIFY(!writer.isOpen());

    QPipeReader reader;
    QVERIFY(reader.open(path, QIODevice::ReadOnly));
    QSignalSpy eofSpy(&reader, &QPipeReader::eof);
    QVERIFY(waitForSignals(eofSpy)); // the handle closes once the buffer has drained
    // Both blocks arrive complete and in the order of the writes.
    QCOMPARE(reader.readAll(), first + second);
    QCOMPARE(writer.fd(), -1);
    QCOMPARE(writer.bytesToWrite(), qint64(0));
}

// Far more than a pipe holds, through non-blocking descriptors: partial
// writes, would-block and many read steps.
void TestPipes::handlesLargeTransfer()
{
    PipeFds fds(O_CLOEXEC | O_NONBLOCK);
    QPipeReader reader;
    QPipeWriter writer;
    QVERIFY(reader.open(fds.takeRead(), QIODevice::ReadOnly));
    QVERIFY(writer.open(fds.takeWrite(), QIODevice::WriteOnly));
    QByteArray payload;
    // The letters repeat every 23 bytes. As 23 divides neither 1000 nor a power of two, a lost or
    // doubled block of such a size shifts the pattern and shows in the comparison: 4096 bytes
    // shift it by 2.
    for (int i = 0; i < 300000; ++i)
        payload.append(char('a' + i % 23));
    QByteArray received;
    connect(&reader, &QIODevice::readyRead, [&] { received += reader.readAll(); });
    // Split so that the second write meets a buffer that already holds data: 299000 bytes join the
    // 1000 still queued.
    writer.write(payload.left(1000));
    writer.write(payload.mid(1000));
    QVERIFY(waitUntil([&] { return received.size() >= payload.size(); }, 20000));
    QCOMPARE(received, payload);
    QCOMPARE(writer.bytesToWrite(), qint64(0));

    // Early enough, because the write end has been open until now and no end of input can have
    // come before.
    QSignalSpy eofSpy(&reader, &QPipeReader::eof);
    writer.close();
    QVERIFY(waitForSignals(eofSpy));
    reader.close();
}

// Each flush() hands over at most one block, so 3000 + 2000 bytes take two calls and a third
// returns false. No event loop runs here, so nothing but these calls moves data.
void TestPipes::flushWritesOneBlock()
{
    PipeFds fds(O_CLOEXEC | O_NONBLOCK);
    QPipeWriter writer;
    QVERIFY(writer.open(fds.takeWrite(), QIODevice::WriteOnly));
    QSignalSpy written(&writer, &QIODevice::bytesWritten);
    writer.write(QByteArray(3000, 'x'));
    writer.write(QByteArray(2000, 'y')); // does not fit the first chunk: a second block
    QVERIFY(writer.flush());
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.at(0).at(0).toLongLong(), qint64(3000));
    QCOMPARE(writer.bytesToWrite(), qint64(2000));
    QVERIFY(writer.flush());
    QCOMPARE(writer.bytesToWrite(), qint64(0));
    QVERIFY(!writer.flush()); // nothing left
    QCOMPARE(readAllFrom(fds.read), QByteArray(3000, 'x') + QByteArray(2000, 'y'));
    writer.close();
}

void TestPipes::singleByteWrite()
{
    PipeFds fds;
    QPipeWriter writer;
    QVERIFY(writer.open(fds.takeWrite(), QIODevice::WriteOnly));
    char c = 'Q';
    QCOMPARE(writer.write(&c, 1), qint64(1));
    // write() has only queued the byte; it reaches the pipe with flush().
    QCOMPARE(writer.bytesToWrite(), qint64(1));
    QVERIFY(writer.flush());
    char got = 0;
    // This end blocks. If flush() had failed, QVERIFY would have left the test before this read
    // could hang.
    QCOMPARE(::read(fds.read, &got, 1), ssize_t(1));
    QCOMPARE(got, 'Q');
    writer.close();
}

void TestPipes::logFiles()
{
    PipeFds fds;
    // The devices get only a pointer to their log, so the files are declared first and destroyed
    // last.
    QFile writerLog(m_dir.filePath("writer.log"));
    QFile readerLog(m_dir.filePath("reader.log"));
    QVERIFY(writerLog.open(QIODevice::WriteOnly));
    QVERIFY(readerLog.open(QIODevice::WriteOnly));

    QPipeReader reader;
    QPipeWriter writer;
    QVERIFY(reader.open(fds.takeRead(), QIODevice::ReadOnly));
    QVERIFY(writer.open(fds.takeWrite(), QIODevice::WriteOnly));
    reader.setLogFile(&readerLog);
    writer.setLogFile(&writerLog);
    QCOMPARE(writer.logFile(), &writerLog);
    writer.write("abc");
    writer.write("d");
    QVERIFY(waitUntil([&] { return reader.bytesAvailable() == 4; }));

    // Read through a second QFile while the first is still open: the entries must already have
    // left the write buffer of the log file.
    QFile w(writerLog.fileName());
    QVERIFY(w.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(w.readAll());
    // Each write() call gets a stamp of its own, so "abc" and "d" stay two entries even if they
    // cross the pipe together. The reader's log below has no stamps, because the number of read
    // steps depends on timing.
    QVERIFY2(QRegularExpression("^\\[\\d+\\.\\d{9}\\]abc\\[\\d+\\.\\d{9}\\]d$").match(text).hasMatch(),
             qPrintable(text));
    QFile r(readerLog.fileName());
    QVERIFY(r.open(QIODevice::ReadOnly));
    QCOMPARE(r.readAll(), QByteArray("abcd"));
    writer.close();
    reader.close();
}

void TestPipes::readerEndOfInput()
{
    PipeFds fds;
    QPipeReader reader;
    QVERIFY(reader.open(fds.takeRead(), QIODevice::ReadOnly));
    QSignalSpy eofSpy(&reader, &QPipeReader::eof);
    // Data and close both happen before the event loop runs, so the reader meets them together and
    // must not drop the four bytes when it sees the end.
    QCOMPARE(::write(fds.write, "tail", 4), ssize_t(4));
    ::close(fds.takeWrite());
    QVERIFY(waitForSignals(eofSpy));
    QVERIFY(reader.isEof());
    // Buffered data comes first, then the end.
    char buf[16];
    QCOMPARE(reader.read(buf, sizeof buf), qint64(4));
    QCOMPARE(QByteArray(buf, 4), QByteArray("tail"));
    QCOMPARE(reader.read(buf, sizeof buf), qint64(-1));
    QVERIFY(reader.atEnd());
    reader.close();
}

void TestPipes::readerCloseResets()
{
    PipeFds fds;
    QPipeReader reader;
    QVERIFY(reader.open(fds.takeRead(), QIODevice::ReadOnly));
    QSignalSpy closing(&reader, &QIODevice::aboutToClose);
    ::write(fds.write, "xyz", 3);
    ::close(fds.takeWrite());
    QSignalSpy eofSpy(&reader, &QPipeReader::eof);
    QVERIFY(waitForSignals(eofSpy));
    QVERIFY(reader.isEof());
    QCOMPARE(reader.buffer().size(), 3);
    reader.close();
    // Closing announces itself exactly once.
    QCOMPARE(closing.count(), 1);
    QVERIFY(!reader.isEof());
    QCOMPARE(reader.buffer().size(), 0);
    QCOMPARE(reader.fd(), -1);
    QVERIFY(!reader.isOpen());

    // A read step on the closed reader announces nothing.
    QSignalSpy ready(&reader, &QIODevice::readyRead);
    // The spy still holds the eof from before close(), so the check further down compares with
    // this count and not with 0.
    const int eofsBefore = eofSpy.count();
    reader.setEnabled(true);
    QVERIFY(!reader.drain());
    QCOMPARE(ready.count(), 0);
    QCOMPARE(eofSpy.count(), eofsBefore);
}

void TestPipes::drainOnIdleHandle()
{
    PipeFds fds;
    QPipeReader reader;
    QVERIFY(reader.open(fds.takeRead(), QIODevice::ReadOnly));
    QSignalSpy ready(&reader, &QIODevice::readyRead);
    QSignalSpy eofSpy(&reader, &QPipeReader::eof);
    // The pipe was made blocking and is empty with its writer open: drain() has to return false
    // here instead of waiting for data.
    QVERIFY(!reader.drain());
    QCOMPARE(ready.count(), 0);
    QCOMPARE(eofSpy.count(), 0);

    ::write(fds.write, "12345", 5);
    QVERIFY(reader.drain()); // reads without announcing
    QCOMPARE(ready.count(), 0);
    QCOMPARE(reader.bytesAvailable(), qint64(5));
    reader.close();
}

// A read step run while the writer is still there but quiet is not the
// end of input.
void TestPipes::enableDoesNotFakeEndOfInput()
{
    PipeFds fds;
    QPipeReader reader;
    QVERIFY(reader.open(fds.takeRead(), QIODevice::ReadOnly));
    QSignalSpy eofSpy(&reader, &QPipeReader::eof);
    reader.setEnabled(false);
    QVERIFY(!reader.isEnabled());
    ::write(fds.write, "held", 4);
    // Enabling runs a read step at once, so the four bytes are buffered before any event loop
    // runs.
    reader.setEnabled(true);
    QCOMPARE(reader.bytesAvailable(), qint64(4));
    // This step finds the pipe empty but its writer open, which must not count as the end.
    reader.setEnabled(true);
    QCOMPARE(eofSpy.count(), 0);
    QVERIFY(!reader.isEof());

    // Same for a FIFO opened by name that no writer has opened yet.
    QPipeReader named;
    QVERIFY(named.open(m_dir.filePath("quiet"), QIODevice::ReadOnly));
    QSignalSpy namedEof(&named, &QPipeReader::eof);
    // On a FIFO without a writer read() returns 0, just as it does at a real end of input, so that
    // result alone cannot decide.
    named.setEnabled(true);
    QCoreApplication::processEvents();
    QCOMPARE(namedEof.count(), 0);
    named.close();
    reader.close();
}

void TestPipes::writerPeerClosed()
{
    PipeFds fds;
    QPipeWriter writer;
    QVERIFY(writer.open(fds.takeWrite(), QIODevice::WriteOnly));
    QSignalSpy eofSpy(&writer, &QPipeWriter::eof);
    QSignalSpy errorSpy(&writer, &QPipeWriter::writeError);
    ::close(fds.takeRead());
    writer.write("nobody reads this");
    // No SIGPIPE: the write step reports the gone reader.
    QVERIFY(waitForSignals(eofSpy));
    QVERIFY(writer.isEof());
    // A reader that has gone is reported through eof() and not as a write error.
    QCOMPARE(errorSpy.count(), 0);
    QCOMPARE(writer.bytesToWrite(), qint64(17)); // the data stays buffered
    writer.close();
}

// A path that exists but is no FIFO makes both devices fail to open, and the file keeps its
// content: it is neither truncated nor replaced by a FIFO.
void TestPipes::refusesExistingNonFifo()
{
    const QString path = m_dir.filePath("plain-file");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    QPipeWriter writer;
    QVERIFY(!writer.open(path, QIODevice::WriteOnly));
    QPipeReader reader;
    QVERIFY(!reader.open(path, QIODevice::ReadOnly));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

CORVETH_TEST_GUILESS_MAIN(TestPipes)
#include "tst_pipes.moc"
