// Whether a source file is newer than a program built from it, through
// the local portal over real files with chosen modification times.

#include "scriptedlaunchside.h"

#include "gui/sourceviews/sourcenewerthanbinary.h"
#include "portal/portal.h"
#include "protocol/replies/filesresponse.h"
#include "protocol/replies/responsefactory.h"
#include "testmain.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestSourceNewerThanBinary : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void check_data();
    void check();
    void tableFollowsTheFileList();

private:
    // The age is in seconds relative to the source time: -60 makes a file a minute older than the
    // source, 60 a minute newer.
    QString make(const QString &name, int secondsFromSource);

    QTemporaryDir m_dir;
    // A fixed moment in whole seconds, so that "equal times" really compares equal and does not
    // depend on how fast the test runs.
    QDateTime m_sourceTime = QDateTime::fromSecsSinceEpoch(1700000000);
};

void TestSourceNewerThanBinary::initTestCase()
{
    installScriptedLaunchSide();
    // The comparison goes through the active portal, so without one the rows below would say
    // nothing.
    QVERIFY(Portal::activePortal());
    QVERIFY(m_dir.isValid());
}

QString TestSourceNewerThanBinary::make(const QString &name, int secondsFromSource)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // The byte is flushed before the time is set, because data written out later, at closing for
    // instance, would move the modification time to now. A failure ends the run with qFatal(), as
    // QVERIFY returns without a value and cannot be used in a function that returns one.
    if (!file.open(QIODevice::WriteOnly) || file.write("x") != 1 || !file.flush()
        || !file.setFileTime(m_sourceTime.addSecs(secondsFromSource), QFileDevice::FileModificationTime))
        qFatal("cannot make %s", qPrintable(path));
    return path;
}

void TestSourceNewerThanBinary::check_data()
{
    // Programs in key order: name and age against the source (seconds; a
    // program that is not made has no age) and whether it lists the source.
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<QList<int>>("ages");
    // The program expected in the answer; empty means that the source is newer than none of them.
    QTest::addColumn<QString>("binary");
    QTest::newRow("older") << QStringList{"a"} << QList<int>{-60} << "a";
    QTest::newRow("equal times") << QStringList{"a"} << QList<int>{0} << "";
    QTest::newRow("rebuilt") << QStringList{"a"} << QList<int>{60} << "";
    QTest::newRow("first rebuilt, second older") << QStringList{"a", "b"} << QList<int>{60, -60} << "b";
    // INT_MIN marks a program that is listed but never created. It must be passed over without
    // ending the search, so b is still found.
    QTest::newRow("first missing, second older") << QStringList{"a", "b"} << QList<int>{INT_MIN, -60} << "b";
    QTest::newRow("missing") << QStringList{"a"} << QList<int>{INT_MIN} << "";
}

void TestSourceNewerThanBinary::check()
{
    QFETCH(QStringList, programs);
    QFETCH(QList<int>, ages);
    QFETCH(QString, binary);
    // Each row gets its own files in the shared directory, such as first_rebuilt,_second_older-a
    // and -b. The common prefix keeps the map's key order equal to the order of the programs.
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString source = make(tag + QStringLiteral(".c"), 0);
    QMap<QString, QStringList> table;
    for (int i = 0; i < programs.size(); ++i) {
        const QString name = tag + QLatin1Char('-') + programs.at(i);
        const QString path = ages.at(i) == INT_MIN ? m_dir.filePath(name) : make(name, ages.at(i));
        // The source is listed second, so a lookup that tried just the first file of a program
        // would fail.
        table.insert(path, {m_dir.filePath(QStringLiteral("other.c")), source});
    }
    // A marker that shows whether the call wrote to its output: it must survive a negative result.
    // On a positive one it is replaced by the bare file name, for example older-a, without the
    // directory.
    QString answer = QStringLiteral("untouched");
    QCOMPARE(isSourceNewerThanBinary(table, source, answer), !binary.isEmpty());
    QCOMPARE(answer, binary.isEmpty() ? QStringLiteral("untouched") : tag + QLatin1Char('-') + binary);
    // A source file that has gone is never newer.
    QVERIFY(QFile::remove(source));
    QVERIFY(!isSourceNewerThanBinary(table, source, answer));
}

void TestSourceNewerThanBinary::tableFollowsTheFileList()
{
    QMap<QString, QStringList> table{{QStringLiteral("/bin/x"), {QStringLiteral("/src/x.c")}}};
    // A null reply must leave the table as it is, so /bin/x is still there.
    setBinaryFileTable(table, nullptr);
    QCOMPARE(table.keys(), QStringList{QStringLiteral("/bin/x")});
    std::unique_ptr<Response> files(ResponseFactory::createResponse(QStringLiteral(
        "<response name=\"files\" uid=\"2\" nodes=\"0\"><parameter name=\"files\" type=\"QVariantMap\">"
        "<binary>/bin/a<source_file>/src/a.c</source_file><source_file>/src/b.c</source_file></binary>"
        "</parameter></response>")));
    // A reply replaces the table and is not merged into it: /bin/x goes and /bin/a stays as the
    // sole key. Were the reply of another class, the cast would give null, the table would keep
    // /bin/x and the next check would fail.
    setBinaryFileTable(table, dynamic_cast<FilesResponse *>(files.get()));
    QCOMPARE(table.keys(), QStringList{QStringLiteral("/bin/a")});
    QCOMPARE(table.value(QStringLiteral("/bin/a")), (QStringList{QStringLiteral("/src/a.c"), QStringLiteral("/src/b.c")}));
}

CORVETH_TEST_MAIN(TestSourceNewerThanBinary)
#include "tst_sourcenewerthanbinary.moc"
