// The library folders of ld.so.conf files: comments, blank lines, relative
// include patterns, and files that include themselves or one another, which
// are read once each.
#include "portal/elfdependencies.h"
#include "testmain.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

class TestLdSoConf : public QObject
{
    Q_OBJECT

private slots:
    void directories_data();
    void directories();
};

void TestLdSoConf::directories_data()
{
    // Files of one folder as name=text pairs; the first is read.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("comments and blanks") << QStringList{"top.conf=# libraries\n/usr/lib # tail\n\n  /lib64  \n"}
                                         << QStringList{"/usr/lib", "/lib64"};
    QTest::newRow("relative pattern")
        << QStringList{"top.conf=include d/*.conf\n/top\n", "d/b.conf=/b\n", "d/a.conf=/a\n", "d/c.txt=/c\n"}
        << QStringList{"/a", "/b", "/top"};
    QTest::newRow("includes itself") << QStringList{"top.conf=include *.conf\n/top\n", "x.conf=/x\n"}
                                     << QStringList{"/x", "/top"};
    QTest::newRow("include one another")
        << QStringList{"a.conf=include b.conf\n/a\n", "b.conf=include a.conf\n/b\n"} << QStringList{"/b", "/a"};
    QTest::newRow("missing include") << QStringList{"top.conf=include none/*.conf\n/top\n"}
                                     << QStringList{"/top"};
}

void TestLdSoConf::directories()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &file : files) {
        const int equals = file.indexOf('=');
        QVERIFY(TestSupport::writeFile(dir.filePath(file.left(equals)), file.mid(equals + 1).toUtf8()));
    }
    const QString top = dir.filePath(files.first().left(files.first().indexOf('=')));
    QCOMPARE(ElfDependencies::configuredDirectories(top), expected);
}

CORVETH_TEST_GUILESS_MAIN(TestLdSoConf)

#include "tst_ldsoconf.moc"
