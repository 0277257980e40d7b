/*
 * Checks the conversions between text and runtime values, for single names and for comma-separated
 * sets, through two data tables. A row's text is read into a value, and the value is written out
 * again; for a name that is not recognised this gives "unknown", not the text that came in.
 */
#include "profiler/data/ompruntime.h"
#include "testmain.h"

#include <QTest>

Q_DECLARE_METATYPE(QSet<OmpRuntime>)

class OmpRuntimeTest : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void sets_data();
    void sets();
};

void OmpRuntimeTest::names_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("runtime");
    QTest::addColumn<QString>("written");

    QTest::newRow("unknown") << "unknown" << 0 << "unknown";
    QTest::newRow("gcc") << "gcc" << 1 << "gcc";
    QTest::newRow("icc") << "icc" << 2 << "icc";
    QTest::newRow("pgi") << "pgi" << 3 << "pgi";
    QTest::newRow("cray") << "cray" << 4 << "cray";
    // Letter case counts and a leading blank is not trimmed, so this row and the next both give 0.
    QTest::newRow("upper case") << "GCC" << 0 << "unknown";
    QTest::newRow("leading blank") << " gcc" << 0 << "unknown";
    QTest::newRow("empty") << "" << 0 << "unknown";
}

void OmpRuntimeTest::names()
{
    QFETCH(QString, text);
    QFETCH(int, runtime);
    QFETCH(QString, written);
    QCOMPARE(int(ompRuntimeFromString(text)), runtime);
    QCOMPARE(ompRuntimeToString(ompRuntimeFromString(text)), written);
}

void OmpRuntimeTest::sets_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSet<OmpRuntime>>("runtimes");

    QTest::newRow("two") << "gcc,icc" << QSet<OmpRuntime>{OmpRuntime::GCC, OmpRuntime::ICC};
    QTest::newRow("empty part") << "gcc,,icc," << QSet<OmpRuntime>{OmpRuntime::GCC, OmpRuntime::ICC};
    QTest::newRow("repeated") << "pgi,pgi" << QSet<OmpRuntime>{OmpRuntime::PGI};
    // Parts are not trimmed after the split: " gcc" becomes UNKNOWN and takes its own place in the
    // set, while the empty parts above add nothing.
    QTest::newRow("blank before a name") << "cray, gcc" << QSet<OmpRuntime>{OmpRuntime::CRAY, OmpRuntime::UNKNOWN};
    QTest::newRow("empty") << "" << QSet<OmpRuntime>();
}

void OmpRuntimeTest::sets()
{
    QFETCH(QString, text);
    QFETCH(QSet<OmpRuntime>, runtimes);
    QCOMPARE(ompRuntimesFromString(text), runtimes);

    // Written in any order; read back to the same set.
    const QString written = ompRuntimesToString(runtimes);
    // Reading back into a set would hide a name written twice, so the written names are counted as
    // well.
    QCOMPARE(written.split(QLatin1Char(','), Qt::SkipEmptyParts).size(), runtimes.size());
    QCOMPARE(ompRuntimesFromString(written), runtimes);
}

CORVETH_TEST_GUILESS_MAIN(OmpRuntimeTest)
#include "tst_ompruntime.moc"
