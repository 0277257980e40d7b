#include "gui/projectfiles/sourcefileclassification.h"
#include "testmain.h"

#include "portal/portal.h"
#include "testsupport.h"

#include <QTemporaryDir>
#include <QTest>

using namespace TestSupport;

class TestSourceFileClassification : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void byName_data();
    void byName();
    void byText_data();
    void byText();
    void headerSwitches();
    void headers_data();
    void headers();
    void freeFormLines_data();
    void freeFormLines();

private:
    QTemporaryDir m_dir;
};

void TestSourceFileClassification::initTestCase()
{
    Portal::localPortal(true);
}

void TestSourceFileClassification::byName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::newRow(".c") << "/s/a.c" << int(CSource);
    QTest::newRow(".C is C++") << "/s/a.C" << int(CxxSource);
    QTest::newRow(".Cpp") << "/s/a.Cpp" << int(CxxSource);
    QTest::newRow("hxx without a dot") << "/s/ahxx" << int(CxxSource);
    QTest::newRow(".cu") << "/s/k.cu" << int(CxxSource);
    QTest::newRow(".upc") << "/s/a.UPC" << int(UpcSource);
    QTest::newRow(".f90") << "/s/a.F90" << int(FreeFormFortran);
    QTest::newRow(".f77") << "/s/a.f77" << int(FixedFormFortran);
    QTest::newRow(".f unread is fixed") << "/s/a.f" << int(FixedFormFortran);
    QTest::newRow(".caf unread") << "/s/a.caf" << int(FixedFormCoarrayFortran);
    QTest::newRow(".java") << "/s/A.java" << int(JavaFamilySource);
    QTest::newRow(".s") << "/s/a.S" << int(AssemblerSource);
    QTest::newRow(".py") << "/s/a.py" << int(PythonSource);
    QTest::newRow(".txt") << "/s/a.txt" << int(TextFile);
    QTest::newRow("unknown suffix") << "/s/a.xyz" << int(UnknownSource);
    QTest::newRow("a dot in a directory") << "/s.d/Makefile" << int(UnknownSource);
    QTest::newRow("library header") << "/usr/include/c++/12/vector" << int(CxxSource);
    QTest::newRow("header unread") << "/s/a.h" << int(UnknownSource);
}

void TestSourceFileClassification::byName()
{
    QFETCH(QString, path);
    QTEST(int(sourceLanguageOfFile(path, true)), "kind");
}

void TestSourceFileClassification::byText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("kind");
    QTest::newRow("fixed-form .f") << "fixed.f" << QByteArray("      PROGRAM X\n 100  CONTINUE\n      END\n")
                                   << int(FixedFormFortran);
    QTest::newRow("free-form .f") << "free.f" << QByteArray("module m\nuse mpi\nend module\n")
                                  << int(FreeFormFortran);
    QTest::newRow("indented free form") << "indented.f" << QByteArray("      x = 1\n   use mpi\n")
                                        << int(FreeFormFortran);
    QTest::newRow("label that is no number") << "label.f" << QByteArray(" ab   x = 1\n") << int(FreeFormFortran);
    QTest::newRow("coarray .f") << "co.f" << QByteArray("      REAL A[*]\n") << int(FixedFormCoarrayFortran);
    QTest::newRow("C header") << "c.h" << QByteArray("int f(void);\nint g;\n") << int(CSource);
    QTest::newRow("C++ header") << "cxx.h" << QByteArray("class A {\n  int x;\n};\n") << int(CxxSource);
    QTest::newRow("UPC header") << "upc.h" << QByteArray("shared int x;\nint y;\n") << int(UpcSource);
    QTest::newRow("Fortran include") << "f.inc" << QByteArray("      INTEGER N\n      PARAMETER (N=10)\n")
                                     << int(FixedFormFortran);
    QTest::newRow("missing file") << "missing.f" << QByteArray() << int(UnknownSource);
}

void TestSourceFileClassification::byText()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    const QString path = m_dir.filePath(name);
    if (!text.isEmpty())
        QVERIFY(writeFile(path, text.constData()));
    QTEST(int(sourceLanguageOfFile(path, false)), "kind");
}

void TestSourceFileClassification::headerSwitches()
{
    const QString path = m_dir.filePath(QStringLiteral("switch.h"));
    QVERIFY(writeFile(path, "class A {};\n"));
    qputenv("KYR_FORCE_C_INCLUDES", "1");
    QCOMPARE(int(sourceLanguageOfFile(path, false)), int(CSource));
    qputenv("KYR_FORCE_C_INCLUDES", "no");
    QCOMPARE(int(sourceLanguageOfFile(path, false)), int(CxxSource));
    qunsetenv("KYR_FORCE_C_INCLUDES");
}

void TestSourceFileClassification::headers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("header");
    QTest::newRow("empty") << "" << false;
    QTest::newRow(".h") << "/s/a.h" << true;
    QTest::newRow(".cuinc") << "/s/a.cuinc" << true;
    QTest::newRow(".H is not") << "/s/a.H" << false;
    QTest::newRow(".c") << "/s/a.c" << false;
    QTest::newRow("include directory") << "/usr/include/stdio.c" << true;
    QTest::newRow("library header") << "/usr/lib/g++/map" << true;
    QTest::newRow("no suffix") << "/s/README" << false;
}

void TestSourceFileClassification::headers()
{
    QFETCH(QString, path);
    QTEST(isHeaderFile(path), "header");
}

void TestSourceFileClassification::freeFormLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("free");
    QTest::newRow("use") << "  use mpi" << true;
    QTest::newRow("select case") << "select case (i)" << true;
    QTest::newRow("allocatable") << "real, allocatable :: a(:)" << true;
    QTest::newRow("in a comment") << "x = 1 ! use mpi" << false;
    QTest::newRow("in a string") << "print *, 'module x'" << false;
    QTest::newRow("fixed statement") << "      X = Y + 1" << false;
}

void TestSourceFileClassification::freeFormLines()
{
    QFETCH(QString, line);
    QTEST(isFreeFormFortranLine(line), "free");
}

CORVETH_TEST_MAIN(TestSourceFileClassification)
#include "tst_sourcefileclassification.moc"
