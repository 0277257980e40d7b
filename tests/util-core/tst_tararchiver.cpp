/*
 * Drives Tar with real files in a temporary directory and checks what comes back: return values,
 * emitted signals, the text in errorString() and the bytes on disk. The tests build their input
 * with writeFile() and patterned(), call Tar, and read results back with readFile(). They fix a
 * contract in which errors and cancelling are reported through signals as well as a false result,
 * and the cancel flag stays set on a Tar until reset(). Stub copying writes to a raw descriptor,
 * so those tests open one themselves. Tests share no files, because init() gives them a new
 * directory.
 */
#include "libs/util/tararchiver.h"
#include "testmain.h"

#include <QTest>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <fcntl.h>
#include <unistd.h>

// Friend of Tar: reaches the stub writer and the link check.
class tst_TarArchiver : public QObject
{
    Q_OBJECT

    static bool copyHeader(Tar &tar, int fd, const QString &stub) { return tar.copySelfExtractingHeader(fd, stub); }
    static bool dangling(Tar &tar, const QFileInfo &info, const Tar::TarEntryList &entries)
    {
        return tar.isDanglingSymlink(info, entries);
    }

private slots:
    // QtTest treats a slot of this name as set-up: it runs before every test function and every
    // data row, and is not counted as a test.
    void init();

    void errorBookkeeping();
    void placeholders();
    void placeholdersWhenCancelled();

    void copyFileMissingSource();
    void copyFileContents();
    void copyFileUnwritableDestination();
    void copyFileFullDisk();

    void copyFilesProgress();
    void copyFilesGoesOnAfterFailure();
    void copyFilesCancelBetweenEntries();
    void copyFilesCarriesCount();
    void copyFilesCannotCreateDestination();

    // QtTest pairs this with selfExtractingHeader() by the _data suffix, so the two names have to
    // change together.
    void selfExtractingHeader_data();
    void selfExtractingHeader();
    void selfExtractingHeaderErrors();

    void entries();
    void danglingSymlinks();

private:
    QString writeFile(const QString &relative, const QByteArray &contents);
    static QByteArray readFile(const QString &path);

    // Owns the directory of the running test. Paths built from it are valid until the next init()
    // replaces the pointer, which deletes the old directory with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Bytes run through the letters a to w with period 23. No upper-case letter occurs, so the marker
// MAGICx_P can only be where a test puts it. As 23 does not divide 4096, blocks of that size
// written in the wrong order would also show up in a comparison.
static QByteArray patterned(int size)
{
    // The array starts with undefined contents, so the loop has to set every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7) % 23);
    return bytes;
}

void tst_TarArchiver::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Creates parent directories as needed, replaces an existing file and returns the full path. The
// file is closed, and so flushed, when the function returns; callers can hand the path to Tar at
// once.
QString tst_TarArchiver::writeFile(const QString &relative, const QByteArray &contents)
{
    const QString path = m_dir->filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A set-up failure aborts the whole run. QVERIFY would not do here, since it returns without a
    // value and this function has to return a path.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        qFatal("cannot write test file %s", qPrintable(path));
    return path;
}

QByteArray tst_TarArchiver::readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file gives a text of its own, so a comparison with expected contents does not
    // confuse it with an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void tst_TarArchiver::errorBookkeeping()
{
    Tar tar;
    QVERIFY(tar.errorString().isEmpty());
    QVERIFY(!tar.isCancelled());

    // The signal is emitted from outside, with no operation running. That errorString() follows
    // shows the text is taken from the signal itself, so emitting error() is enough to record a
    // message.
    emit tar.error(QStringLiteral("first"));
    QCOMPARE(tar.errorString(), QStringLiteral("first"));
    tar.cancel();
    QVERIFY(tar.isCancelled());

    tar.reset();
    // reset() has to bring back a null string, not just an empty one, and drop the cancel flag as
    // well.
    QVERIFY(tar.errorString().isNull());
    QVERIFY(!tar.isCancelled());
}

void tst_TarArchiver::placeholders()
{
    Tar tar;
    QSignalSpy cancelled(&tar, &Tar::cancelled);
    QSignalSpy errors(&tar, &Tar::error);
    QSignalSpy status(&tar, &Tar::status);
    QSignalSpy progress(&tar, &Tar::progress);

    const QString archive = m_dir->filePath(QStringLiteral("backend.tar"));
    // The source exists and the list is not empty, so the failure of tar() below cannot be put
    // down to its input.
    const QString source = writeFile(QStringLiteral("lib/a.so"), "x");
    const Tar::TarEntryList list{Tar::TarEntry(source, QStringLiteral("lib/a.so"))};
    QVERIFY(!tar.tar(archive, list, false, QString(), nullptr));
    QVERIFY(!QFileInfo::exists(archive));
    QVERIFY(!tar.untar(archive, m_dir->path(), 0));
    // The directory holds a file by now; -1 means that nothing was counted, as distinct from a
    // count of zero.
    QCOMPARE(tar.countFiles(m_dir->path()), -1);
    QCOMPARE(tar.countFilesTar(archive), -1);
    QVERIFY(tar.findFiles(m_dir->path()).isEmpty());
    // Filled beforehand to show that ldd() neither clears the caller's list nor adds to it.
    QStringList missing{QStringLiteral("kept")};
    QVERIFY(tar.ldd(QStringLiteral("/bin/sh"), &missing).isEmpty());
    QCOMPARE(missing, QStringList{QStringLiteral("kept")});
    tar.copyDependencies(QStringLiteral("/bin/sh"), m_dir->path());

    // Counts cannot be negative, so a sum of zero proves that all four signals stayed silent.
    QCOMPARE(cancelled.count() + errors.count() + status.count() + progress.count(), 0);
    QVERIFY(tar.errorString().isNull());
}

void tst_TarArchiver::placeholdersWhenCancelled()
{
    Tar tar;
    QSignalSpy cancelled(&tar, &Tar::cancelled);
    tar.cancel();

    // The expected count of one covers cancel() and this call together. Later calls add one each,
    // since reporting the cancel does not clear the flag: findFiles() makes two, and the next
    // three calls make five.
    QVERIFY(!tar.tar(m_dir->filePath(QStringLiteral("a.tar")), {}, false, QString(), nullptr));
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(tar.findFiles(m_dir->path()).isEmpty());
    QCOMPARE(cancelled.count(), 2);
    QVERIFY(!tar.untar(QStringLiteral("a.tar"), m_dir->path(), 0));
    QCOMPARE(tar.countFiles(m_dir->path()), -1);
    QCOMPARE(tar.countFilesTar(QStringLiteral("a.tar")), -1);
    QCOMPARE(cancelled.count(), 5);
    // ldd does not look at the flag.
    QVERIFY(tar.ldd(QStringLiteral("/bin/sh"), nullptr).isEmpty());
    QCOMPARE(cancelled.count(), 5);
}

void tst_TarArchiver::copyFileMissingSource()
{
    Tar tar;
    QSignalSpy errors(&tar, &Tar::error);
    QSignalSpy status(&tar, &Tar::status);
    const QString source = m_dir->filePath(QStringLiteral("missing.txt"));
    const QString destination = m_dir->filePath(QStringLiteral("out/copy.txt"));

    QVERIFY(!tar.copyFile(source, destination));
    // The status goes out although the copy fails, so a listener hears which file was being tried
    // before it hears the error.
    QCOMPARE(status.count(), 1);
    // The message names the source by file name alone and the destination by its directory:
    // missing.txt and the path ending in out, without copy.txt.
    QCOMPARE(status.at(0).at(0).toString(),
             QStringLiteral("Copying \"missing.txt\" to \"%1\"").arg(m_dir->filePath(QStringLiteral("out"))));
    QCOMPARE(errors.count(), 1);
    const QString expected = QStringLiteral("Can't open \"%1\" for reading.").arg(source);
    QCOMPARE(errors.at(0).at(0).toString(), expected);
    QCOMPARE(tar.errorString(), expected);
}

void tst_TarArchiver::copyFileContents()
{
    Tar tar;
    QSignalSpy errors(&tar, &Tar::error);
    // 10,000 bytes: two full pieces and a short one.
    const QByteArray contents = patterned(10000);
    const QString source = writeFile(QStringLiteral("in.bin"), contents);
    // The old destination is three times as long as the source. Without truncation 20,000 old
    // bytes would be left after the copy and the comparison would fail.
    const QString destination = writeFile(QStringLiteral("out.bin"), patterned(30000)); // truncated
    QVERIFY(tar.copyFile(source, destination));
    QCOMPARE(readFile(destination), contents);

    // An empty source is a valid copy, not a read error, though the first read yields no bytes.
    const QString empty = writeFile(QStringLiteral("empty"), QByteArray());
    QVERIFY(tar.copyFile(empty, m_dir->filePath(QStringLiteral("empty.copy"))));
    QCOMPARE(QFileInfo(m_dir->filePath(QStringLiteral("empty.copy"))).size(), 0);
    QCOMPARE(errors.count(), 0);
}

void tst_TarArchiver::copyFileUnwritableDestination()
{
    Tar tar;
    QSignalSpy errors(&tar, &Tar::error);
    const QString source = writeFile(QStringLiteral("in.txt"), "data");
    // The source is readable, so only opening the destination can fail. copyFile() does not create
    // missing parent directories; copyFiles() creates its destination directory itself.
    const QString destination = m_dir->filePath(QStringLiteral("no/such/dir/out.txt"));
    QVERIFY(!tar.copyFile(source, destination));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(tar.errorString(), QStringLiteral("Can't open \"%1\" for writing.").arg(destination));
}

void tst_TarArchiver::copyFileFullDisk()
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("/dev/full is not available");
    Tar tar;
    // Opening /dev/full succeeds and only writing fails, which is why the expected message is the
    // one for writing and not the one for opening.
    const QString source = writeFile(QStringLiteral("in.bin"), patterned(10000));
    // Every write to /dev/full fails; buffered writes must not hide that.
    QVERIFY(!tar.copyFile(source, QStringLiteral("/dev/full")));
    QCOMPARE(tar.errorString(), QStringLiteral("Error writing to \"/dev/full\"."));
}

void tst_TarArchiver::copyFilesProgress()
{
    writeFile(QStringLiteral("src/B.txt"), "b");
    writeFile(QStringLiteral("src/a.txt"), "a");
    writeFile(QStringLiteral("src/sub/c.txt"), "c");
    writeFile(QStringLiteral("src/sub/d.txt"), "d");
    // Hidden files are left out: this one is neither copied nor counted in the progress values
    // below.
    writeFile(QStringLiteral("src/.hidden"), "h");
    // Neither dst nor deeper exists yet, so copyFiles() has to create both levels.
    const QString destination = m_dir->filePath(QStringLiteral("dst/deeper"));

    Tar tar;
    QSignalSpy progress(&tar, &Tar::progress);
    QSignalSpy status(&tar, &Tar::status);
    QSignalSpy errors(&tar, &Tar::error);
    QVERIFY(tar.copyFiles(m_dir->filePath(QStringLiteral("src")), destination, 8, nullptr));

    QList<int> values;
    for (const QList<QVariant> &args : qAsConst(progress))
        values << args.at(0).toInt();
    // The total of 8 comes from the caller and is not checked against the four files found.
    // Percentages are cut down to whole numbers: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and
    // gives 37. The sub-directory adds no step of its own.
    QCOMPARE(values, (QList<int>{12, 25, 37, 50}));
    QCOMPARE(errors.count(), 0);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Creating directory \"%1\"").arg(destination));
    // By name ignoring case: a, B, then the sub-directory.
    QVERIFY(status.at(1).at(0).toString().contains(QLatin1String("\"a.txt\"")));
    QVERIFY(status.at(2).at(0).toString().contains(QLatin1String("\"B.txt\"")));

    QCOMPARE(readFile(destination + QStringLiteral("/a.txt")), QByteArray("a"));
    QCOMPARE(readFile(destination + QStringLiteral("/B.txt")), QByteArray("b"));
    QCOMPARE(readFile(destination + QStringLiteral("/sub/c.txt")), QByteArray("c"));
    QCOMPARE(readFile(destination + QStringLiteral("/sub/d.txt")), QByteArray("d"));
    QVERIFY(!QFileInfo::exists(destination + QStringLiteral("/.hidden")));
}

void tst_TarArchiver::copyFilesGoesOnAfterFailure()
{
    writeFile(QStringLiteral("src/a.txt"), "a");
    writeFile(QStringLiteral("src/b.txt"), "b");
    writeFile(QStringLiteral("src/c.txt"), "c");
    // A directory where b.txt should go cannot be opened for writing.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("dst/b.txt"))));

    Tar tar;
    QSignalSpy progress(&tar, &Tar::progress);
    QSignalSpy errors(&tar, &Tar::error);
    // One failed file does not make the result false. A caller who needs every file has to look at
    // the error signal or errorString() too.
    QVERIFY(tar.copyFiles(m_dir->filePath(QStringLiteral("src")), m_dir->filePath(QStringLiteral("dst")), 3, nullptr));
    QCOMPARE(errors.count(), 1);
    QVERIFY(tar.errorString().contains(QLatin1String("for writing")));
    // The failed file counts as handled, so progress still makes three steps and ends at 100.
    QCOMPARE(progress.count(), 3);
    QCOMPARE(progress.last().at(0).toInt(), 100);
    QCOMPARE(readFile(m_dir->filePath(QStringLiteral("dst/c.txt"))), QByteArray("c"));
}

void tst_TarArchiver::copyFilesCancelBetweenEntries()
{
    writeFile(QStringLiteral("src/a.txt"), "a");
    writeFile(QStringLiteral("src/b.txt"), "b");
    writeFile(QStringLiteral("src/c.txt"), "c");

    Tar tar;
    QSignalSpy cancelled(&tar, &Tar::cancelled);
    // Sender and receiver live in the same thread, so cancel() runs inside the emission. The flag
    // is therefore set before copyFiles() turns to b.txt.
    connect(&tar, &Tar::progress, &tar, &Tar::cancel); // cancel after the first file
    QVERIFY(!tar.copyFiles(m_dir->filePath(QStringLiteral("src")), m_dir->filePath(QStringLiteral("dst")), 3, nullptr));
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(QFileInfo::exists(m_dir->filePath(QStringLiteral("dst/a.txt"))));
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("dst/b.txt"))));

    // Cancelled before the start: nothing is created.
    QVERIFY(!tar.copyFiles(m_dir->filePath(QStringLiteral("src")), m_dir->filePath(QStringLiteral("dst2")), 3, nullptr));
    // There was no reset() after the first call, so its flag still holds and this call reports the
    // cancel again.
    QCOMPARE(cancelled.count(), 2);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("dst2"))));
}

void tst_TarArchiver::copyFilesCarriesCount()
{
    writeFile(QStringLiteral("one/a"), "a");
    writeFile(QStringLiteral("two/b"), "b");
    Tar tar;
    QSignalSpy progress(&tar, &Tar::progress);
    // Has to start at zero: copyFiles() adds to it and works out the percentage from the running
    // value. With a total of 2, the first call reaches 1 and the second 2, which is 100 percent.
    int count = 0;
    QVERIFY(tar.copyFiles(m_dir->filePath(QStringLiteral("one")), m_dir->filePath(QStringLiteral("out1")), 2, &count));
    QVERIFY(tar.copyFiles(m_dir->filePath(QStringLiteral("two")), m_dir->filePath(QStringLiteral("out2")), 2, &count));
    QCOMPARE(count, 2);
    QCOMPARE(progress.last().at(0).toInt(), 100);

    // Without a total no progress is emitted.
    progress.clear();
    QVERIFY(tar.copyFiles(m_dir->filePath(QStringLiteral("one")), m_dir->filePath(QStringLiteral("out3")), 0, nullptr));
    QCOMPARE(progress.count(), 0);
}

void tst_TarArchiver::copyFilesCannotCreateDestination()
{
    writeFile(QStringLiteral("src/a"), "a");
    // A regular file in the path makes creating the directory fail whatever rights the user has.
    // Unlike a single failed file, this ends copyFiles() with false.
    const QString blocker = writeFile(QStringLiteral("blocker"), "file");
    Tar tar;
    const QString destination = blocker + QStringLiteral("/dst");
    QVERIFY(!tar.copyFiles(m_dir->filePath(QStringLiteral("src")), destination, 1, nullptr));
    QCOMPARE(tar.errorString(), QStringLiteral("Could not create directory \"%1\".").arg(destination));
}

// The record is 16 bytes, an 8-byte marker and 8 bytes for the size, and has to start at a
// multiple of 16 and fit in the stub. 9984 is 624 times 16, so its record ends at exactly 10000;
// in a stub of 9996 bytes the last four are lacking. 8200 is 8 past a multiple of 16 and is not
// matched.
void tst_TarArchiver::selfExtractingHeader_data()
{
    QTest::addColumn<int>("stubSize");
    QTest::addColumn<int>("markerAt");
    QTest::addColumn<bool>("found");

    QTest::newRow("in a later piece") << 10000 << 8192 << true;
    QTest::newRow("at the start") << 5000 << 0 << true;
    QTest::newRow("record ends the file") << 10000 << 9984 << true;
    QTest::newRow("not on a 16-byte boundary") << 10000 << 8200 << false;
    QTest::newRow("record runs past the end") << 9996 << 9984 << false;
}

void tst_TarArchiver::selfExtractingHeader()
{
    QFETCH(int, stubSize);
    QFETCH(int, markerAt);
    QFETCH(bool, found);

    QByteArray stub = patterned(stubSize);
    // Keeps the marker inside the stub, so that replace() swaps bytes one for one and the size
    // stays stubSize.
    const int markerEnd = qMin(stubSize, markerAt + 8);
    stub.replace(markerAt, markerEnd - markerAt, QByteArray("MAGICx_P").left(markerEnd - markerAt));
    const QString stubPath = writeFile(QStringLiteral("untar-stub"), stub);
    const QString outPath = m_dir->filePath(QStringLiteral("archive.run"));
    const int fd = ::open(QFile::encodeName(outPath).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);

    Tar tar;
    QSignalSpy errors(&tar, &Tar::error);
    const bool ok = copyHeader(tar, fd, stubPath);
    ::close(fd);
    QCOMPARE(ok, found);

    const QByteArray written = readFile(outPath);
    // Holds for the failing rows too: the stub is written out in full, unchanged, before the
    // missing marker is reported. A false result does not mean an untouched output.
    QCOMPARE(written.size(), stubSize);
    QByteArray expected = stub;
    if (found) {
        char size[8];
        // The size is stored as 64 bits, lowest byte first, whatever the machine's own order. A
        // stub of 10000 bytes, hex 2710, gives 10 27 and six zero bytes; with the marker at 8192
        // they go to 8200 up to 8207.
        qToLittleEndian<qint64>(stubSize, size);
        // The length is passed explicitly because the zero bytes would otherwise end the array
        // early.
        expected.replace(markerAt + 8, 8, QByteArray(size, 8));
        QCOMPARE(errors.count(), 0);
    } else {
        QCOMPARE(tar.errorString(), QStringLiteral("Self extracting magic data not found in \"%1\".").arg(stubPath));
    }
    QVERIFY(written == expected);
}

void tst_TarArchiver::selfExtractingHeaderErrors()
{
    Tar tar;
    const QString missing = m_dir->filePath(QStringLiteral("missing-stub"));
    // Descriptor 1 is standard output, but the stub cannot be opened, so there is nothing to write
    // to it.
    QVERIFY(!copyHeader(tar, 1, missing));
    QCOMPARE(tar.errorString(), QStringLiteral("Can't open \"%1\" for reading.").arg(missing));

    QByteArray stub = patterned(6000);
    // Offset 4096 is a multiple of 16 and the record fits, so the stub itself is valid and only
    // the write can fail below.
    stub.replace(4096, 8, "MAGICx_P");
    const QString stubPath = writeFile(QStringLiteral("stub"), stub);
    const int full = ::open("/dev/full", O_WRONLY);
    // Where /dev/full is lacking just this part is passed over, and the check with a bad
    // descriptor still runs.
    if (full >= 0) {
        QVERIFY(!copyHeader(tar, full, stubPath));
        ::close(full);
        QCOMPARE(tar.errorString(), QStringLiteral("Error writing self-extracting header."));
    }
    // A descriptor that is not open for writing.
    QVERIFY(!copyHeader(tar, -1, stubPath));
    QCOMPARE(tar.errorString(), QStringLiteral("Error writing self-extracting header."));
}

void tst_TarArchiver::entries()
{
    const Tar::TarEntry blank;
    QVERIFY(blank.source.isEmpty() && blank.name.isEmpty() && blank.linkTarget.isEmpty());

    // The second argument is cut off the front of the source to give the name. It carries the
    // trailing slash, so the name comes out relative: lib/a.so, not /lib/a.so.
    const Tar::TarEntry lib = Tar::TarEntry::createFromSource(QStringLiteral("/opt/x/lib/a.so"), QStringLiteral("/opt/x/"));
    QCOMPARE(lib.source, QStringLiteral("/opt/x/lib/a.so"));
    QCOMPARE(lib.name, QStringLiteral("lib/a.so"));
    QVERIFY(Tar::TarEntry::createFromSource(QStringLiteral("/opt/x/a"), QString()).name.isNull());
    QCOMPARE(Tar::TarEntry::createFromSource(QStringLiteral("/opt/x/a"), QStringLiteral("")).name, QStringLiteral("/opt/x/a"));

    // A link entry has no source; the link is described by its name and target alone.
    const Tar::TarEntry link = Tar::TarEntry::createSymLink(QStringLiteral("lib/b.so"), QStringLiteral("a.so"));
    QVERIFY(link.source.isEmpty());
    QCOMPARE(link.name, QStringLiteral("lib/b.so"));
    QCOMPARE(link.linkTarget, QStringLiteral("a.so"));

    Tar::TarEntry one(QStringLiteral("/s"), QStringLiteral("n"));
    Tar::TarEntry two = one;
    two.linkTarget = QStringLiteral("elsewhere");
    // Equality leaves linkTarget out, so entries that differ only there count as the same. A
    // different name is enough to tell them apart.
    QVERIFY(one == two);
    two.name = QStringLiteral("m");
    QVERIFY(!(one == two));
    const Tar::TarEntryList list{one, link};
    // contains() goes by that equality, so a newly built entry finds the stored one.
    QVERIFY(list.contains(Tar::TarEntry(QStringLiteral("/s"), QStringLiteral("n"))));
}

// Both links point to things that exist on disk. Dangling is judged by the entry list instead: a
// link dangles when the list does not carry its target, since it would then lead nowhere after
// unpacking.
void tst_TarArchiver::danglingSymlinks()
{
    const QString file = writeFile(QStringLiteral("lib/libreal.so.1"), "elf");
    const QString dir = QFileInfo(file).path();
    const QString fileLink = m_dir->filePath(QStringLiteral("libreal.so"));
    const QString dirLink = m_dir->filePath(QStringLiteral("libdir"));
    QVERIFY(QFile::link(file, fileLink));
    QVERIFY(QFile::link(dir, dirLink));

    Tar tar;
    const Tar::TarEntryList none;
    const Tar::TarEntryList withFile{Tar::TarEntry(file, QStringLiteral("lib/libreal.so.1"))};
    // This path lies beside lib, not under it, so it serves as an unrelated entry for the file
    // link and the directory link alike.
    const Tar::TarEntryList other{Tar::TarEntry(m_dir->filePath(QStringLiteral("x")), QStringLiteral("x"))};

    QVERIFY(!dangling(tar, QFileInfo(file), none)); // not a link
    QVERIFY(dangling(tar, QFileInfo(fileLink), none));
    QVERIFY(dangling(tar, QFileInfo(fileLink), other));
    QVERIFY(!dangling(tar, QFileInfo(fileLink), withFile));
    // A link to a directory is carried when something under it is.
    QVERIFY(!dangling(tar, QFileInfo(dirLink), withFile));
    QVERIFY(dangling(tar, QFileInfo(dirLink), other));
}

// The class is declared in a source file, so its moc output is included below for the Q_OBJECT
// code to be compiled in.
CORVETH_TEST_GUILESS_MAIN(tst_TarArchiver)
#include "tst_tararchiver.moc"
