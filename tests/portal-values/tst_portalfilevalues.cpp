// File results, path lookups, file and directory descriptions and probe
// answers: their stream and map forms.

#include "common/environmentlist.h"
#include "portal/applicationproperties.h"
#include "portal/filesystemerror.h"
#include "portal/portaltypes.h"
#include "portal/remotefileinfo.h"
#include "portal/remotepathchecker.h"
#include "testmain.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray streamed(const QVariant &value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << value;
    return bytes;
}

QVariant unstreamed(const QByteArray &bytes, QDataStream::Status *status = nullptr)
{
    QDataStream in(bytes);
    QVariant value;
    in >> value;
    if (status)
        *status = in.status();
    return value;
}

} // namespace

class TestPortalFileValues : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PortalTypes::registerValueTypes(); }

    void registeredNames_data();
    void registeredNames();
    void fileSystemErrorStream();
    void fileSystemErrorWideCode();
    void fileOperationThroughVariant();
    void truncatedStreamsFail_data();
    void truncatedStreamsFail();
    void pathChecker();
    void fileInfoRoundTrip();
    void fileInfoMissingFile();
    void fileInfoEmptyPath();
    void fileInfoMapDefaultsAndUnknownKeys();
    void directoryListing();
    void directoryContentsByIndex();
    void directoryStreamKeepsOrder();
    void entriesWithSuffix();
    void applicationPropertiesMap();
};

void TestPortalFileValues::registeredNames_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const char *name : { "FileSystemError", "FileOperation", "RemoteDirectoryInfo", "RemoteFileInfo",
                              "SystemInfo", "SystemInfo::TargetArchitecture", "MPIVersionInfo",
                              "ApplicationProperties::Types" })
        QTest::newRow(name) << QByteArray(name);
}

void TestPortalFileValues::registeredNames()
{
    QFETCH(QByteArray, name);
    QVERIFY(QMetaType::type(name.constData()) != QMetaType::UnknownType);
}

void TestPortalFileValues::fileSystemErrorStream()
{
    const FileSystemError error(FileSystemError::RenameFailed, QStringLiteral("cannot move aside"));
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << error;
    }
    // The code travels as 64 bits, then the message.
    QDataStream probe(bytes);
    qint64 code = 0;
    QString message;
    probe >> code >> message;
    QCOMPARE(code, qint64(64));
    QCOMPARE(message, QStringLiteral("cannot move aside"));

    FileSystemError back;
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(in.status(), QDataStream::Ok);
    QCOMPARE(back, error);
    QVERIFY(FileSystemError().code == FileSystemError::NoError);
    QVERIFY(FileSystemError().message.isEmpty());
}

void TestPortalFileValues::fileSystemErrorWideCode()
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint64(0x8000) << QStringLiteral("copy failed");
    }
    FileSystemError back;
    QDataStream in(bytes);
    in >> back;
    QCOMPARE(back.code, FileSystemError::OtherError);
    QCOMPARE(back.message, QStringLiteral("copy failed"));
}

void TestPortalFileValues::fileOperationThroughVariant()
{
    const FileOperation text(QVariant(QStringLiteral("line 1\nline 2")));
    const FileOperation binary(QVariant(QByteArray("\x00\x01\xff", 3)));
    const FileOperation failed(FileSystemError(FileSystemError::NotFound, QStringLiteral("no such file")), QVariant());
    for (const FileOperation &operation : { text, binary, failed }) {
        QDataStream::Status status;
        const QVariant back = unstreamed(streamed(QVariant::fromValue(operation)), &status);
        QCOMPARE(status, QDataStream::Ok);
        QCOMPARE(back.userType(), qMetaTypeId<FileOperation>());
        QCOMPARE(back.value<FileOperation>(), operation);
    }
}

void TestPortalFileValues::truncatedStreamsFail_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("FileSystemError")
        << QVariant::fromValue(FileSystemError(FileSystemError::WriteFailed, QStringLiteral("disk full")));
    QTest::newRow("FileOperation") << QVariant::fromValue(FileOperation(QVariant(QStringLiteral("contents"))));
    RemoteDirectoryInfo directory;
    directory.fileName = QStringLiteral("d");
    directory.contents.append(RemoteFileInfo(QVariantMap{ { QStringLiteral("file name"), QStringLiteral("x") } }));
    QTest::newRow("RemoteDirectoryInfo") << QVariant::fromValue(directory);
}

void TestPortalFileValues::truncatedStreamsFail()
{
    QFETCH(QVariant, value);
    const QByteArray bytes = streamed(value);
    for (int cut : { 1, int(bytes.size() / 2), int(bytes.size() - 1) }) {
        QDataStream::Status status;
        unstreamed(bytes.left(cut), &status);
        QVERIFY2(status != QDataStream::Ok, qPrintable(QStringLiteral("cut at %1").arg(cut)));
    }
    // A value read from a truncated stream is left as it was.
    const int type = value.userType();
    QByteArray inner;
    {
        QDataStream out(&inner, QIODevice::WriteOnly);
        QVERIFY(QMetaType::save(out, type, value.constData()));
    }
    QVariant target(type, nullptr);
    QDataStream in(inner.left(inner.size() - 1));
    QMetaType::load(in, type, target.data());
    QVERIFY(in.status() != QDataStream::Ok);
    if (type == qMetaTypeId<FileSystemError>())
        QCOMPARE(target.value<FileSystemError>(), FileSystemError());
    else if (type == qMetaTypeId<FileOperation>())
        QCOMPARE(target.value<FileOperation>(), FileOperation());
    else
        QCOMPARE(target.value<RemoteDirectoryInfo>(), RemoteDirectoryInfo());
}

void TestPortalFileValues::pathChecker()
{
    const RemotePathChecker none;
    QVERIFY(none.path().isEmpty());
    QVERIFY(none.searchPath().isEmpty());
    QVERIFY(!none.success());

    const RemotePathChecker empty{ QVariantMap() };
    QVERIFY(empty.path().isEmpty());
    QVERIFY(empty.searchPath().isEmpty());
    QVERIFY(!empty.success());

    const RemotePathChecker answer(QVariantMap{ { QStringLiteral("path"), QStringLiteral("/usr/bin/sh") },
                                                { QStringLiteral("search path"), QStringLiteral("/usr/bin:/bin") },
                                                { QStringLiteral("success"), true },
                                                { QStringLiteral("unknown"), 5 } });
    QCOMPARE(answer.path(), QStringLiteral("/usr/bin/sh"));
    QCOMPARE(answer.searchPath(), QStringLiteral("/usr/bin:/bin"));
    QVERIFY(answer.success());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toLocal8Bit());
    const RemotePathChecker missing{ PathChecker(QStringLiteral("no-such-program-here")) };
    QVERIFY(!missing.success());
    QVERIFY(missing.path().isEmpty());
    QCOMPARE(missing.searchPath(), dir.path());

    const QString program = dir.filePath(QStringLiteral("tool"));
    QVERIFY(TestSupport::writeFile(program, "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const RemotePathChecker found{ PathChecker(QStringLiteral("tool")) };
    qputenv("PATH", oldPath);
    QVERIFY(found.success());
    QCOMPARE(QFileInfo(found.path()).canonicalFilePath(), QFileInfo(program).canonicalFilePath());
}

void TestPortalFileValues::fileInfoRoundTrip()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("big.data"));
    {
        // A sparse file above 4 GiB: the size must survive the map form.
        QFile file(big);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(qint64(5) << 30))
            QSKIP("the temporary file system does not take a 5 GiB sparse file");
    }
    QVERIFY(QFile::setPermissions(big, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ExeOther));
    const QString link = dir.filePath(QStringLiteral("link.data"));
    QVERIFY(QFile::link(big, link));

    for (const QString &path : { big, link, dir.path() }) {
        const RemoteFileInfo info{ QFileInfo(path) };
        const QVariantMap map = info.toMap();
        QCOMPARE(map.size(), 24);
        QCOMPARE(map.value(QStringLiteral("permissions")).userType(), int(QMetaType::LongLong));
        const RemoteFileInfo back(map);
        QCOMPARE(back, info);
    }
    const RemoteFileInfo info{ QFileInfo(big) };
    QCOMPARE(info.size, qint64(5) << 30);
    QCOMPARE(info.permissions, qint32(QFile(big).permissions()));
    QVERIFY(info.permissions & QFile::ExeOther);
    QCOMPARE(info.fileName, QStringLiteral("big.data"));
    QCOMPARE(info.suffix, QStringLiteral("data"));
    QVERIFY(info.isFile && !info.isDir && info.exists && !info.isSymLink);
    QVERIFY(info.lastModified.isValid());
    const RemoteFileInfo linkInfo{ QFileInfo(link) };
    QVERIFY(linkInfo.isSymLink);
    QCOMPARE(linkInfo.symLinkTarget, QFileInfo(big).absoluteFilePath());
}

void TestPortalFileValues::fileInfoMissingFile()
{
    QTemporaryDir dir;
    const RemoteFileInfo info{ QFileInfo(dir.filePath(QStringLiteral("absent.txt"))) };
    QVERIFY(!info.exists);
    QCOMPARE(info.fileName, QStringLiteral("absent.txt"));
    QCOMPARE(info.suffix, QStringLiteral("txt"));
    QCOMPARE(info.filePath, dir.filePath(QStringLiteral("absent.txt")));
    QVERIFY(info.canonicalFilePath.isEmpty());
    QCOMPARE(RemoteFileInfo(info.toMap()), info);
}

void TestPortalFileValues::fileInfoEmptyPath()
{
    // A default QFileInfo has an empty directory part.
    const QFileInfo empty;
    QVERIFY(empty.path().isEmpty() || empty.path() == QLatin1String("."));
    if (!empty.path().isEmpty())
        QSKIP("this Qt gives a non-empty directory part for an empty query");
    const RemoteFileInfo info(empty);
    QVERIFY(info.absolutePath.isNull());
    QVERIFY(RemoteFileInfo(info.toMap()).absolutePath.isEmpty());

    const RemoteFileInfo relative{ QFileInfo(QStringLiteral("plain.txt")) };
    QCOMPARE(relative.path, QStringLiteral("."));
    QVERIFY(!relative.absolutePath.isEmpty());
    QVERIFY(relative.isRelative);
}

void TestPortalFileValues::fileInfoMapDefaultsAndUnknownKeys()
{
    const RemoteFileInfo fromEmpty{ QVariantMap() };
    QCOMPARE(fromEmpty, RemoteFileInfo());
    QVERIFY(fromEmpty.fileName.isNull());
    QVERIFY(!fromEmpty.created.isValid());
    QCOMPARE(fromEmpty.size, qint64(0));
    QCOMPARE(fromEmpty.permissions, 0);

    const QVariantMap partial{ { QStringLiteral("file name"), QString(QLatin1String("")) },
                               { QStringLiteral("is dir"), true },
                               { QStringLiteral("size"), qint64(1) << 33 },
                               { QStringLiteral("permissions"), qint64(0x7755) },
                               { QStringLiteral("colour"), QStringLiteral("blue") } };
    const RemoteFileInfo info(partial);
    // The root directory's name is empty but not null.
    QVERIFY(!info.fileName.isNull());
    QVERIFY(info.fileName.isEmpty());
    QVERIFY(info.isDir);
    QVERIFY(!info.isFile);
    QCOMPARE(info.size, qint64(1) << 33);
    QCOMPARE(info.permissions, 0x7755);
    QVERIFY(info.filePath.isNull());
    QVERIFY(!info.toMap().contains(QStringLiteral("colour")));
}

void TestPortalFileValues::directoryListing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const char *name : { "beta.txt", "Alpha.xml", ".hidden", "gamma" })
        QVERIFY(TestSupport::writeFile(dir.filePath(QLatin1String(name)), "x"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Delta")));

    const RemoteDirectoryInfo info{ QFileInfo(dir.path()) };
    QVERIFY(info.isDir);
    QStringList names;
    for (const RemoteFileInfo &entry : info.contents)
        names << entry.fileName;
    QCOMPARE(names, QStringList({ ".", "..", ".hidden", "Alpha.xml", "beta.txt", "Delta", "gamma" }));
    QVERIFY(info.contents.at(5).isDir);
    QCOMPARE(info.contents.at(4).absoluteFilePath, dir.filePath(QStringLiteral("beta.txt")));

    const QVariantMap map = info.toMap();
    QCOMPARE(map.size(), 25);
    QCOMPARE(RemoteDirectoryInfo(map), info);
}

void TestPortalFileValues::directoryContentsByIndex()
{
    const QVariantMap first{ { QStringLiteral("file name"), QStringLiteral("first") } };
    const QVariantMap third{ { QStringLiteral("file name"), QStringLiteral("third") } };
    const QVariantMap map{ { QStringLiteral("file name"), QStringLiteral("dir") },
                           { QStringLiteral("contents"),
                             QVariantMap{ { QStringLiteral("0"), first }, { QStringLiteral("2"), third } } } };
    const RemoteDirectoryInfo info(map);
    QCOMPARE(info.fileName, QStringLiteral("dir"));
    QCOMPARE(info.contents.size(), 2);
    QCOMPARE(info.contents.at(0).fileName, QStringLiteral("first"));
    QCOMPARE(info.contents.at(1), RemoteFileInfo());

    const RemoteDirectoryInfo noContents{ QVariantMap{ { QStringLiteral("file name"), QStringLiteral("d") } } };
    QVERIFY(noContents.contents.isEmpty());
}

void TestPortalFileValues::directoryStreamKeepsOrder()
{
    // Twelve entries: "10" and "11" sort before "2" as map keys, yet come
    // back in index order.
    RemoteDirectoryInfo info;
    info.fileName = QStringLiteral("many");
    for (int i = 0; i < 12; ++i) {
        RemoteFileInfo entry;
        entry.fileName = QStringLiteral("entry-%1").arg(i);
        entry.size = i;
        info.contents.append(entry);
    }
    QDataStream::Status status;
    const QVariant back = unstreamed(streamed(QVariant::fromValue(info)), &status);
    QCOMPARE(status, QDataStream::Ok);
    QCOMPARE(back.value<RemoteDirectoryInfo>(), info);

    // The stream form is the plain QVariantMap form.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << info;
    }
    QVariantMap map;
    QDataStream in(bytes);
    in >> map;
    QCOMPARE(map, info.toMap());
}

void TestPortalFileValues::entriesWithSuffix()
{
    RemoteDirectoryInfo info;
    for (const char *name : { "a.xml", "xml", "a.XML", "b.xml", "c.xmlx", "plain" }) {
        RemoteFileInfo entry;
        entry.fileName = QLatin1String(name);
        entry.absoluteFilePath = QStringLiteral("/defs/") + entry.fileName;
        info.contents.append(entry);
    }
    const QList<RemoteFileInfo> found = info.entriesWithSuffix(QStringLiteral("xml"));
    QCOMPARE(RemoteDirectoryInfo::absoluteFilePaths(found), QStringList({ "/defs/a.xml", "/defs/b.xml" }));
    QVERIFY(RemoteDirectoryInfo::absoluteFilePaths({}).isEmpty());
}

void TestPortalFileValues::applicationPropertiesMap()
{
    ApplicationProperties probe;
    probe.isValid = true;
    probe.isMpi = true;
    probe.hasEhFrameHdrValid = true;
    probe.memoryDebuggingLinked = true;
    probe.pythonVersion = QStringLiteral("3.11.2");
    const QVariantMap map = probe.toMap();
    QCOMPARE(map.size(), 18);
    QVERIFY(map.value(QStringLiteral("is static linked is valid")).isValid());
    QVERIFY(map.value(QStringLiteral("has .eh_frame_hdr section is valid")).toBool());
    const ApplicationProperties back(map);
    QVERIFY(back.isValid && back.isMpi && back.hasEhFrameHdrValid && back.memoryDebuggingLinked);
    QVERIFY(!back.hasEhFrameHdr && !back.isCuda);
    QVERIFY(back.pythonVersion.isNull());

    const ApplicationProperties partial(QVariantMap{ { QStringLiteral("is open mp"), true },
                                                     { QStringLiteral("is shmem"), QStringLiteral("true") },
                                                     { QStringLiteral("unknown"), true } });
    QVERIFY(partial.isOpenMp);
    QVERIFY(partial.isShmem);
    QVERIFY(!partial.isValid && !partial.isMpi && !partial.isDynamicValid);
    QVERIFY(partial.pythonVersion.isNull());
    QCOMPARE(ApplicationProperties(QVariantMap()), ApplicationProperties());
}

CORVETH_TEST_GUILESS_MAIN(TestPortalFileValues)
#include "tst_portalfilevalues.moc"
