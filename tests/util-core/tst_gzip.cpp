/*
 * Checks gzip packing and unpacking, both through whole-array functions and through stream
 * devices, and the creation of nested directories. Static helpers make the test data and run it
 * through the devices, and the two ways are compared with each other and, where it is installed,
 * with the real gzip program. Damaged, truncated and oversized input has to be refused, with
 * truncation told apart from other damage. The program is looked up once before the tests, which
 * otherwise don't depend on each other.
 */
#include "libs/util/gzipstream.h"
#include "libs/util/kyrgzip.h"
#include "testmain.h"
#include "testsupport.h"

#include <QBuffer>
#include <QTest>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <zlib.h>

class tst_Gzip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void roundTrip_data();
    void roundTrip();
    void oursReadBySystemGzip_data();
    void oursReadBySystemGzip();
    void systemGzipReadByOurs_data();
    void systemGzipReadByOurs();
    void badInput_data();
    void badInput();
    void firstMemberOnly();
    void outputBound_data();
    void outputBound();

    void mkdirpCases();
    void mkdirpRelativeLevels();

private:
    // Runs the real gzip with `arguments`, feeding `input` on its standard
    // input; returns its standard output, or fails the test.
    QByteArray runGzip(const QStringList &arguments, const QByteArray &input, int *exitCode = nullptr);

    // Path of the gzip program, empty when it isn't found. The two exchange tests then skip, and
    // badInput() leaves out its cross-check.
    QString m_gzip;
};

static QByteArray randomBytes(int size, quint32 seed)
{
    // The generator is seeded with a fixed number, so each run gets the same bytes and a failure
    // can be repeated.
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}

// Text that compresses about as well as a profile file does.
static QByteArray xmlText(int size)
{
    QByteArray text;
    // The loop may go past the size by part of a line. A line has at most 36 characters, so 128
    // spare bytes avoid a reallocation.
    text.reserve(size + 128);
    for (int i = 0; text.size() < size; ++i)
        text += "<sample rank=\"" + QByteArray::number(i % 4096) + "\" fn=\"solve_" + QByteArray::number(i % 97) + "\"/>\n";
    // Cuts the last line wherever the size falls, so the result has exactly the requested length.
    text.truncate(size);
    return text;
}

// The data through GzipOutputDevice, written in pieces of `pieceSize`.
static QByteArray streamedGzip(const QByteArray &data, int pieceSize)
{
    QByteArray packed;
    QBuffer target(&packed);
    target.open(QIODevice::WriteOnly);
    GzipOutputDevice device(&target);
    if (!device.open(QIODevice::WriteOnly))
        return QByteArray();
    // The last piece is shorter: 10 bytes in pieces of 4 go out as 4, 4 and 2. Empty data skips
    // the loop, and finish() alone has to produce a complete member.
    for (int at = 0; at < data.size(); at += pieceSize) {
        if (device.write(data.constData() + at, qMin(pieceSize, data.size() - at)) < 0)
            return QByteArray();
    }
    // The member is incomplete until finish() has succeeded, so the packed bytes are returned only
    // after it.
    return device.finish() ? packed : QByteArray();
}

// The contents through GzipInputDevice, read in pieces of `readSize`; a
// null array when the device failed or did not reach the member's end.
static QByteArray streamedUngzip(const QByteArray &packed, qint64 bound = -1, int readSize = 8192)
{
    QBuffer source;
    source.setData(packed);
    source.open(QIODevice::ReadOnly);
    GzipInputDevice device(&source, bound);
    if (!device.open(QIODevice::ReadOnly))
        return QByteArray();
    // Built from "" to be empty but not null. Callers can thus tell a member with no contents from
    // a failure, which gives a null array.
    QByteArray contents("");
    QByteArray piece(readSize, Qt::Uninitialized);
    // The loop ends both at the end of the data and on an error, so the device's state is asked
    // afterwards to tell which it was.
    for (qint64 n; (n = device.read(piece.data(), readSize)) > 0;)
        contents.append(piece.constData(), int(n));
    if (device.failed() || !device.finished())
        return QByteArray();
    return contents;
}

// Whether GzipInputDevice, read to the end, failed as cut short.
static bool streamedCutShort(const QByteArray &packed)
{
    QBuffer source;
    source.setData(packed);
    source.open(QIODevice::ReadOnly);
    GzipInputDevice device(&source);
    // readToEnd() has to come before the last two calls, since the state they report arises while
    // reading.
    return device.open(QIODevice::ReadOnly) && !device.readToEnd() && device.failed() && device.cutShort();
}

void tst_Gzip::initTestCase()
{
    // Qt Test runs this once, before the first test and before any data function.
    m_gzip = TestSupport::findProgram(QStringLiteral("gzip"));
}

QByteArray tst_Gzip::runGzip(const QStringList &arguments, const QByteArray &input, int *exitCode)
{
    QProcess process;
    process.start(m_gzip, arguments);
    if (!process.waitForStarted(10000)) {
        qWarning("gzip did not start");
        return QByteArray();
    }
    // QProcess keeps feeding standard input and buffering standard output
    // while it waits, so large buffers cannot dead-lock.
    process.write(input);
    // Closing the channel gives gzip the end of its input. Without it gzip would go on waiting for
    // more.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        qWarning("gzip did not finish");
    const QByteArray output = process.readAllStandardOutput();
    // A crash is reported as -1. When gzip doesn't start, the variable isn't touched, so callers
    // preset it to a value their check refuses: -1 where success is expected, 0 where an error is.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return output;
}

void tst_Gzip::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("xml 5 MB") << xmlText(5 * 1024 * 1024);
    // Incompressible input: the compressed stream spans several output steps.
    QTest::newRow("random 600 KB") << randomBytes(600 * 1024, 7);
    // The opposite case: a small packed input that grows to many times its size, so one piece of
    // input fills many output steps.
    QTest::newRow("zeros 8 MB") << QByteArray(8 * 1024 * 1024, '\0');
}

void tst_Gzip::roundTrip()
{
    QFETCH(QByteArray, data);
    const QByteArray packed = gzip::gzip(data);
    QVERIFY(!packed.isEmpty());
    // The two bytes that mark a gzip member. They are cast because char may be signed, which would
    // make 0x8b negative.
    QCOMPARE(quint8(packed.at(0)), quint8(0x1f));
    QCOMPARE(quint8(packed.at(1)), quint8(0x8b));
    const QByteArray unpacked = gzip::ungzip(packed);
    QCOMPARE(unpacked.size(), data.size());
    QVERIFY(unpacked == data);

    // Written and read in pieces, of sizes that straddle the devices' own
    // steps, the bytes are the same as those of the whole-array functions.
    for (const int piece : {1, 4093, 300000}) {
        // Single bytes would take millions of calls for the 5 MB and 8 MB rows. The 600 KB row, at
        // 614400 bytes, still runs with them.
        if (piece == 1 && data.size() > 1024 * 1024)
            continue;
        // Comparing the packed bytes is stricter than unpacking them: the device and gzip::gzip()
        // have to agree on header, compression settings and trailer.
        QVERIFY2(streamedGzip(data, piece) == packed, qPrintable(QStringLiteral("pieces of %1").arg(piece)));
        const QByteArray read = streamedUngzip(packed, -1, piece);
        QVERIFY2(!read.isNull() && read == data, qPrintable(QStringLiteral("reads of %1").arg(piece)));
    }
}

void tst_Gzip::oursReadBySystemGzip_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("xml 3 MB") << xmlText(3 * 1024 * 1024);
    QTest::newRow("random 300 KB") << randomBytes(300 * 1024, 11);
}

void tst_Gzip::oursReadBySystemGzip()
{
    if (m_gzip.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("gzip is not installed");
    QFETCH(QByteArray, data);
    int exitCode = -1;
    // The option -dc unpacks standard input to standard output, so no files are needed.
    const QByteArray unpacked = runGzip({QStringLiteral("-dc")}, gzip::gzip(data), &exitCode);
    QCOMPARE(exitCode, 0);
    QCOMPARE(unpacked.size(), data.size());
    QVERIFY(unpacked == data);
}

void tst_Gzip::systemGzipReadByOurs_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("default level") << QStringList{"-c"} << xmlText(3 * 1024 * 1024);
    QTest::newRow("fastest") << QStringList{"-c", "-1"} << xmlText(1024 * 1024);
    QTest::newRow("best random") << QStringList{"-c", "-9"} << randomBytes(200 * 1024, 3);
    QTest::newRow("empty") << QStringList{"-c"} << QByteArray();
}

void tst_Gzip::systemGzipReadByOurs()
{
    if (m_gzip.isEmpty())
        SKIP_FOR_MISSING_PROGRAM("gzip is not installed");
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, data);
    int exitCode = -1;
    const QByteArray packed = runGzip(arguments, data, &exitCode);
    QCOMPARE(exitCode, 0);
    const QByteArray unpacked = gzip::ungzip(packed);
    QCOMPARE(unpacked.size(), data.size());
    QVERIFY(unpacked == data);

    // A header carrying the original file name is read as well.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("profile.xml")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
    // The file is closed first so that all its data is on disk when gzip opens it.
    file.close();
    QStringList withName = arguments;
    // With -N and a file argument gzip stores the name in the header, ahead of the compressed
    // data. The unpacker has to step over this field of variable length.
    withName << QStringLiteral("-N") << file.fileName();
    QCOMPARE(gzip::ungzip(runGzip(withName, QByteArray())), data);
}

// The rows marked true are beginnings of a sound member, down to no bytes at all. The others
// contain something wrong, so more data would not help.
void tst_Gzip::badInput_data()
{
    QTest::addColumn<QByteArray>("data");
    // The bytes end before the member does: sound as far as they go.
    QTest::addColumn<bool>("cutShort");

    const QByteArray original = xmlText(400 * 1024);
    const QByteArray packed = gzip::gzip(original);
    QVERIFY(!packed.isEmpty());

    QTest::newRow("empty input") << QByteArray() << true;
    QTest::newRow("plain text") << QByteArray("<?xml version=\"1.0\"?><profile/>") << false;
    // Ten bytes are the fixed part of a gzip header, so nothing of the compressed data is left.
    QTest::newRow("header only") << packed.left(10) << true;
    QTest::newRow("cut by one byte") << packed.left(packed.size() - 1) << true;
    QTest::newRow("cut in half") << packed.left(packed.size() / 2) << true;

    QByteArray badCrc = packed;
    // A member ends with four bytes of checksum and four of length. The sixth byte from the end
    // lies in the checksum, and the exclusive or is sure to change it.
    badCrc[badCrc.size() - 6] = char(badCrc.at(badCrc.size() - 6) ^ 0x55);
    QTest::newRow("bad checksum") << badCrc << false;

    QByteArray badLength = packed;
    // The second byte from the end belongs to the length, lowest byte first. For 409600, or
    // 0x64000, it turns 06 into 07, so the trailer claims 475136 bytes while data and checksum
    // still agree.
    badLength[badLength.size() - 2] = char(badLength.at(badLength.size() - 2) ^ 0x01);
    QTest::newRow("bad length") << badLength << false;

    QByteArray badMagic = packed;
    badMagic[1] = 0x00;
    QTest::newRow("bad magic") << badMagic << false;

    QByteArray corrupt = packed;
    // These offsets lie behind the header, so the damage is in the compressed data itself.
    for (int i = 100; i < 140; ++i)
        corrupt[i] = char(corrupt.at(i) ^ 0xA5);
    QTest::newRow("corrupt data") << corrupt << false;

    // zlib-wrapped and raw deflate streams are not gzip.
    QTest::newRow("zlib wrapped") << qCompress(original).mid(4) << false;
    {
        z_stream stream = {};
        // Negative window bits tell zlib to write bare deflate data, with neither header nor
        // trailer.
        QVERIFY(deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK);
        // deflateBound() gives room for the worst case, so a single call with Z_FINISH has to
        // reach the end of the stream. The array is cut to the size really used afterwards.
        QByteArray raw(int(deflateBound(&stream, uLong(original.size()))), Qt::Uninitialized);
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(original.constData()));
        stream.avail_in = uInt(original.size());
        stream.next_out = reinterpret_cast<Bytef *>(raw.data());
        stream.avail_out = uInt(raw.size());
        QVERIFY(deflate(&stream, Z_FINISH) == Z_STREAM_END);
        raw.resize(int(stream.total_out));
        deflateEnd(&stream);
        QTest::newRow("raw deflate") << raw << false;
    }
}

void tst_Gzip::badInput()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, cutShort);
    // The whole-array function reports failure as an empty array, the streaming helper as a null
    // one.
    QVERIFY(gzip::ungzip(data).isEmpty());
    QVERIFY(streamedUngzip(data).isNull());
    QCOMPARE(streamedCutShort(data), cutShort);
    // The real gzip agrees that the input is bad.
    if (!m_gzip.isEmpty() && !data.isEmpty()) {
        // Preset to success, so that a gzip which didn't start isn't taken for one that refused
        // the input.
        int exitCode = 0;
        runGzip({QStringLiteral("-dc")}, data, &exitCode);
        QVERIFY(exitCode != 0);
    }
}

// Both readers stop at the end of the first member and ignore what follows, be it another member
// or junk. The gzip program differs here, as it unpacks joined members one after the other.
void tst_Gzip::firstMemberOnly()
{
    const QByteArray first = gzip::gzip("first member\n");
    const QByteArray second = gzip::gzip("second member\n");
    QCOMPARE(gzip::ungzip(first + second), QByteArray("first member\n"));
    QCOMPARE(gzip::ungzip(first + "trailing junk"), QByteArray("first member\n"));
    QCOMPARE(streamedUngzip(first + second), QByteArray("first member\n"));
    QCOMPARE(streamedUngzip(first + "trailing junk"), QByteArray("first member\n"));
}

// A bound of -1 means no limit, while 0 is a real limit that lets only empty contents through.
// Contents of exactly the bound still pass.
void tst_Gzip::outputBound_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<bool>("unpacks");
    QTest::newRow("no bound") << 300000 << qint64(-1) << true;
    QTest::newRow("exactly the bound") << 300000 << qint64(300000) << true;
    QTest::newRow("one byte over") << 300000 << qint64(299999) << false;
    // The contents are exactly twice the bound, so the limit is reached at an even division of the
    // data and the excess has to be noticed beyond it.
    QTest::newRow("bound on a step") << 262144 << qint64(131072) << false;
    QTest::newRow("bound 0, empty contents") << 0 << qint64(0) << true;
    QTest::newRow("bound 0, one byte") << 1 << qint64(0) << false;
}

void tst_Gzip::outputBound()
{
    QFETCH(int, size);
    QFETCH(qint64, bound);
    QFETCH(bool, unpacks);
    const QByteArray data(size, 'z');
    const QByteArray packed = gzip::gzip(data);
    const QByteArray unpacked = gzip::ungzip(packed, bound);
    // With reads of 65536 bytes, 300000 bytes take four full reads and one of 37856. A bound of
    // 299999 is thus passed only in the last one, after earlier reads have already delivered data.
    const QByteArray streamed = streamedUngzip(packed, bound, 65536);
    if (unpacks) {
        QVERIFY(unpacked == data);
        QVERIFY(!streamed.isNull() && streamed == data);
    } else {
        QVERIFY(unpacked.isEmpty());
        // Null and not merely empty, so the part unpacked before the bound was hit isn't handed
        // out as contents.
        QVERIFY(streamed.isNull());
    }
}

void tst_Gzip::mkdirpCases()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString root = dir.path();

    QVERIFY(!mkdirp(QString()));
    QVERIFY(!mkdirp(QStringLiteral("")));

    // Existing directory and existing file count as success.
    QVERIFY(mkdirp(root));
    const QString file = root + QStringLiteral("/plain");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(mkdirp(file));
    // Success for an existing file means just that the path exists. The file must not have been
    // replaced by a directory.
    QVERIFY(QFileInfo(file).isFile());

    // A path through a file cannot be made.
    QVERIFY(!mkdirp(file + QStringLiteral("/sub/deeper")));
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("/sub")));

    // Absolute, several levels, with a trailing separator.
    const QString deep = root + QStringLiteral("/x/y/z/");
    QVERIFY(mkdirp(deep));
    QVERIFY(QFileInfo(root + QStringLiteral("/x/y/z")).isDir());
    // The second call finds all levels in place and has to succeed as well.
    QVERIFY(mkdirp(deep));

    // Doubled separators inside a path.
    QVERIFY(mkdirp(root + QStringLiteral("/p//q")));
    QVERIFY(QFileInfo(root + QStringLiteral("/p/q")).isDir());
}

void tst_Gzip::mkdirpRelativeLevels()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    // A relative path is resolved against the current directory, which belongs to the whole
    // process, so the old one is kept and restored below.
    QVERIFY(QDir::setCurrent(dir.path()));
    // The result is checked after the directory is restored. A failing QVERIFY returns at once and
    // would leave the process inside a directory that is about to be removed.
    const bool made = mkdirp(QStringLiteral("a/b/c"));
    QDir::setCurrent(previous);
    QVERIFY(made);
    // The levels are looked up by full path, which shows that they were made below the temporary
    // directory and not elsewhere.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a"))).isDir());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b"))).isDir());
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("a/b/c"))).isDir());
}

CORVETH_TEST_GUILESS_MAIN(tst_Gzip)
#include "tst_gzip.moc"
