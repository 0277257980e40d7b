/*
 * Checks how a source file's language is worked out from its path, its text and environment
 * switches, and what is built on top of that. Most tests are tables: a data function lists the
 * rows and its partner runs the classification on each, writing a small file first where the text
 * matters. The switch tests change the process environment, so a scope object clears every known
 * switch before a row and again after it. The later tests cover the icons chosen by file type, the
 * margin icon sets made per height, and the breakpoint expression for a function name, which
 * depends on a host description built by hand.
 */
#include "gui/projectfiles/sourcefileclassification.h"
#include "testmain.h"

#include "gui/marginicons.h"
#include "offlinetesting.h"
#include "portal/portal.h"
#include "portal/systeminfo.h"
#include "testsupport.h"

#include <QDataStream>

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
    void fortranSwitches_data();
    void fortranSwitches();
    void headerSwitchOrder_data();
    void headerSwitchOrder();
    void fileTypeIcons_data();
    void fileTypeIcons();
    void marginIconSets();
    void functionEntryBreakpoint_data();
    void functionEntryBreakpoint();

private:
    // One directory serves all tests of the run and files stay in it, so a row that needs a
    // missing file must use a name that no other row writes.
    QTemporaryDir m_dir;
};

void TestSourceFileClassification::initTestCase()
{
    Portal::localPortal(true);
}

// The paths here are never read: byName() passes true as the second argument, so the answer rests
// on the path alone.
void TestSourceFileClassification::byName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("kind");
    QTest::newRow(".c") << "/s/a.c" << int(CSource);
    // Case matters here: .c is C while .C is C++. Other suffixes, such as .UPC or .F90, are
    // recognised in capitals with the same meaning.
    QTest::newRow(".C is C++") << "/s/a.C" << int(CxxSource);
    QTest::newRow(".Cpp") << "/s/a.Cpp" << int(CxxSource);
    // The path only has to end in hxx; no dot is required before it.
    QTest::newRow("hxx without a dot") << "/s/ahxx" << int(CxxSource);
    QTest::newRow(".cu") << "/s/k.cu" << int(CxxSource);
    QTest::newRow(".upc") << "/s/a.UPC" << int(UpcSource);
    QTest::newRow(".f90") << "/s/a.F90" << int(FreeFormFortran);
    QTest::newRow(".f77") << "/s/a.f77" << int(FixedFormFortran);
    // The suffix .f does not settle the form. Without the text the answer falls back to fixed
    // form, while byText() shows the same suffix giving free form.
    QTest::newRow(".f unread is fixed") << "/s/a.f" << int(FixedFormFortran);
    QTest::newRow(".caf unread") << "/s/a.caf" << int(FixedFormCoarrayFortran);
    QTest::newRow(".java") << "/s/A.java" << int(JavaFamilySource);
    QTest::newRow(".s") << "/s/a.S" << int(AssemblerSource);
    QTest::newRow(".py") << "/s/a.py" << int(PythonSource);
    QTest::newRow(".txt") << "/s/a.txt" << int(TextFile);
    QTest::newRow("unknown suffix") << "/s/a.xyz" << int(UnknownSource);
    // The dot belongs to the directory s.d, so it must not be taken as the start of a suffix.
    QTest::newRow("a dot in a directory") << "/s.d/Makefile" << int(UnknownSource);
    // Standard library headers have no suffix, so the directory in the path has to give the
    // language.
    QTest::newRow("library header") << "/usr/include/c++/12/vector" << int(CxxSource);
    // A .h file may belong to several languages, so without its text it stays unknown.
    QTest::newRow("header unread") << "/s/a.h" << int(UnknownSource);
}

void TestSourceFileClassification::byName()
{
    QFETCH(QString, path);
    // The enum value is cast to int because QTEST needs the same type as the "kind" column.
    QTEST(int(sourceLanguageOfFile(path, true)), "kind");
}

void TestSourceFileClassification::byText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("kind");
    // In fixed form the first five columns hold a label and the statement starts in column 7. The
    // label 100 is a number within those columns, so the file still counts as fixed form.
    QTest::newRow("fixed-form .f") << "fixed.f" << QByteArray("      PROGRAM X\n 100  CONTINUE\n      END\n")
                                   << int(FixedFormFortran);
    QTest::newRow("free-form .f") << "free.f" << QByteArray("module m\nuse mpi\nend module\n")
                                  << int(FreeFormFortran);
    // The first line fits both forms. The second has text in column 4, where fixed form allows
    // only a label, and that decides for free form.
    QTest::newRow("indented free form") << "indented.f" << QByteArray("      x = 1\n   use mpi\n")
                                        << int(FreeFormFortran);
    QTest::newRow("label that is no number") << "label.f" << QByteArray(" ab   x = 1\n") << int(FreeFormFortran);
    // The square brackets in A[*] mark a coarray, while the six leading blanks keep the file in
    // fixed form.
    QTest::newRow("coarray .f") << "co.f" << QByteArray("      REAL A[*]\n") << int(FixedFormCoarrayFortran);
    QTest::newRow("C header") << "c.h" << QByteArray("int f(void);\nint g;\n") << int(CSource);
    QTest::newRow("C++ header") << "cxx.h" << QByteArray("class A {\n  int x;\n};\n") << int(CxxSource);
    QTest::newRow("UPC header") << "upc.h" << QByteArray("shared int x;\nint y;\n") << int(UpcSource);
    QTest::newRow("Fortran include") << "f.inc" << QByteArray("      INTEGER N\n      PARAMETER (N=10)\n")
                                     << int(FixedFormFortran);
    // An empty text tells byText() not to write the file, so the classification meets a path it
    // cannot read.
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
    // The value counts, not just the presence of the variable: with "no" the header is read as
    // usual and its class makes it C++.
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
    // Only the small .h is a header, in line with .C and .c being told apart.
    QTest::newRow(".H is not") << "/s/a.H" << false;
    QTest::newRow(".c") << "/s/a.c" << false;
    // The include directory outweighs the suffix, so even a .c file there counts as a header.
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
    // A keyword inside quotes says nothing about the form. The line also starts in column one and
    // still gives false, so this function looks at the words and leaves the column rules to the
    // classification of whole files.
    QTest::newRow("in a string") << "print *, 'module x'" << false;
    QTest::newRow("fixed statement") << "      X = Y + 1" << false;
}

void TestSourceFileClassification::freeFormLines()
{
    QFETCH(QString, line);
    QTEST(isFreeFormFortranLine(line), "free");
}

namespace {

// A far host's description with or without loose target checks (the flag
// after the Cray flag), pinned for the test instead of asking a portal.
SystemInfo pinnedHost(bool relaxedTargetChecks)
{
    QByteArray bytes;
    {
        // The default description is written out, one byte is changed and the result is read back.
        // The inner scope ends the writing stream before the bytes are touched. The flag sits at
        // index 9: 4 bytes of list length, then five flags of one byte each before it.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << SystemInfo();
    }
    // An empty path list (4 bytes), then the flags: hide attach, Mac,
    // Windows, profiling, Cray, loose checks.
    bytes[4 + 5] = relaxedTargetChecks ? 1 : 0;
    SystemInfo info;
    QDataStream in(bytes);
    in >> info;
    return info;
}

// The names are kept without a prefix, because the same switch is accepted under each of three
// prefixes that Switches puts in front.
const char *const fortranSwitchNames[] = {"FORCE_FIXED_FORMAT_PARSER", "FORCE_FREE_FORMAT_PARSER", "FORCE_CAF",
                                          "FORCE_NO_CAF"};
const char *const headerSwitchNames[] = {"FORCE_C_INCLUDES",
                                         "FORCE_CPLUSPLUS_INCLUDES",
                                         "FORCE_UPC_INCLUDES",
                                         "FORCE_FIXED_FORMAT_FORTRAN_INCLUDES",
                                         "FORCE_FREE_FORMAT_FORTRAN_INCLUDES",
                                         "FORCE_FORTRAN_INCLUDES"};

// Sets the named switches (under the given prefix) for one scope; every
// other switch of the classification stays unset under all three prefixes.
class Switches
{
public:
    // The names must be complete: 4 Fortran and 6 header switches under 3 prefixes give 30
    // variables. One that is missing here could be set in the developer's shell and change a row's
    // result.
    Switches(const QStringList &names, const QByteArray &prefix = "KYR_")
    {
        for (const char *prefixText : {"KYR_", "ORQ_", "MORVANE_"}) {
            for (const char *name : fortranSwitchNames)
                m_all << QByteArray(prefixText) + name;
            for (const char *name : headerSwitchNames)
                m_all << QByteArray(prefixText) + name;
        }
        // Everything is cleared before the wanted switches are set. The other way round, the loop
        // would remove them again.
        for (const QByteArray &name : m_all)
            qunsetenv(name.constData());
        for (const QString &name : names)
            qputenv((prefix + name.toLatin1()).constData(), "1");
    }
    // Runs even when a failing check leaves the test function early, so a switch cannot leak into
    // the next row. The variables are left unset and not put back to the values they had before.
    ~Switches()
    {
        for (const QByteArray &name : m_all)
            qunsetenv(name.constData());
    }

private:
    // Holds the full names with prefix, used for clearing both at the start and at the end of the
    // scope.
    QList<QByteArray> m_all;
};

} // namespace

void TestSourceFileClassification::fortranSwitches_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("kind");

    // Two standard texts whose form is clear from the text alone. The switch rows pair a switch
    // with the opposite text, so that only the switch can explain the result.
    const QByteArray fixed("      PROGRAM X\n 100  CONTINUE\n      END\n");
    const QByteArray free("module m\nuse mpi\nend module\n");
    // No line uses a typical free-form statement such as use. Text that begins in column one is
    // enough.
    QTest::newRow("column one only is free") << "col1.f" << QByteArray("program x\nx = 1\nend\n") << QStringList()
                                             << QByteArray("KYR_") << int(FreeFormFortran);
    // The label 100 stands in columns 2 to 4 and x in column 7, so both lines obey the fixed-form
    // columns.
    QTest::newRow("numeric labels stay fixed") << "labels.f" << QByteArray(" 100  x = 1\n      y = 2\n")
                                               << QStringList() << QByteArray("KYR_") << int(FixedFormFortran);
    // The x is in column 3, inside the label field, and is not a digit.
    QTest::newRow("two blanks then text is free") << "blanks.f" << QByteArray("  x = 1\n") << QStringList()
                                                  << QByteArray("KYR_") << int(FreeFormFortran);
    QTest::newRow("fixed switch") << "s1.f" << free << QStringList{"FORCE_FIXED_FORMAT_PARSER"} << QByteArray("KYR_")
                                  << int(FixedFormFortran);
    QTest::newRow("free switch") << "s2.f" << fixed << QStringList{"FORCE_FREE_FORMAT_PARSER"} << QByteArray("ORQ_")
                                 << int(FreeFormFortran);
    // With both switches set the fixed one wins, even though the text is free form. The row also
    // covers the third prefix.
    QTest::newRow("fixed beats free") << "s3.f" << free
                                      << QStringList{"FORCE_FIXED_FORMAT_PARSER", "FORCE_FREE_FORMAT_PARSER"}
                                      << QByteArray("MORVANE_") << int(FixedFormFortran);
    // The switch adds only the coarray part; the fixed form still comes from the text.
    QTest::newRow("caf switch") << "s4.f" << fixed << QStringList{"FORCE_CAF"} << QByteArray("KYR_")
                                << int(FixedFormCoarrayFortran);
    // The brackets would make this a coarray file, as in byText(), but the switch turns that off
    // and leaves plain fixed form.
    QTest::newRow("no-caf switch") << "s5.f" << QByteArray("      REAL A[*]\n") << QStringList{"FORCE_NO_CAF"}
                                   << QByteArray("KYR_") << int(FixedFormFortran);
    QTest::newRow("caf beats no-caf") << "s6.f" << fixed << QStringList{"FORCE_CAF", "FORCE_NO_CAF"}
                                      << QByteArray("KYR_") << int(FixedFormCoarrayFortran);
    // The suffix .caf outweighs the no-coarray switch. The text is still read, though, and makes
    // the file free form.
    QTest::newRow(".caf is always coarray") << "s7.caf" << free << QStringList{"FORCE_NO_CAF"}
                                            << QByteArray("KYR_") << int(FreeFormCoarrayFortran);
    // Both the fixed-form columns and the coarray brackets are ignored, because the suffix .f90
    // has already settled the answer.
    QTest::newRow(".f90 never looks at the text") << "s8.f90" << QByteArray("      REAL A[*]\n") << QStringList()
                                                  << QByteArray("KYR_") << int(FreeFormFortran);
    // This differs from byName(), where an unread .caf gives fixed form. Here reading was asked
    // for and failed, so the answer is unknown.
    QTest::newRow("unreadable .caf is unknown") << "missing.caf" << QByteArray() << QStringList()
                                                << QByteArray("KYR_") << int(UnknownSource);
    QTest::newRow("x.F reads the text") << "upper.F" << free << QStringList() << QByteArray("KYR_")
                                        << int(FreeFormFortran);
}

void TestSourceFileClassification::fortranSwitches()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, switches);
    QFETCH(QByteArray, prefix);
    const QString path = m_dir.filePath(name);
    if (!text.isEmpty())
        QVERIFY(writeFile(path, text.constData()));
    // The object needs a name: a temporary would be destroyed at the end of this statement and its
    // switches would be gone before the file is classified.
    const Switches set(switches, prefix);
    QTEST(int(sourceLanguageOfFile(path, false)), "kind");
}

// Each row gives the switches, whether reading is skipped, and the language expected. Most rows
// skip reading, to show that a forced language does not need the text.
void TestSourceFileClassification::headerSwitchOrder_data()
{
    QTest::addColumn<QStringList>("switches");
    QTest::addColumn<bool>("noContent");
    QTest::addColumn<int>("kind");
    QTest::newRow("none, unread") << QStringList() << true << int(UnknownSource);
    QTest::newRow("none, read") << QStringList() << false << int(CxxSource);
    QTest::newRow("C") << QStringList{"FORCE_C_INCLUDES"} << true << int(CSource);
    // The winner is named last in this row and the next, so the result cannot come from the order
    // in which the switches are set.
    QTest::newRow("C before C++") << QStringList{"FORCE_CPLUSPLUS_INCLUDES", "FORCE_C_INCLUDES"} << true
                                  << int(CSource);
    QTest::newRow("C++ before UPC") << QStringList{"FORCE_UPC_INCLUDES", "FORCE_CPLUSPLUS_INCLUDES"} << true
                                    << int(CxxSource);
    QTest::newRow("UPC") << QStringList{"FORCE_UPC_INCLUDES"} << true << int(UpcSource);
    QTest::newRow("fixed Fortran before free") << QStringList{"FORCE_FREE_FORMAT_FORTRAN_INCLUDES",
                                                              "FORCE_FIXED_FORMAT_FORTRAN_INCLUDES"}
                                               << true << int(FixedFormFortran);
    QTest::newRow("free Fortran") << QStringList{"FORCE_FREE_FORMAT_FORTRAN_INCLUDES"} << true
                                  << int(FreeFormFortran);
    // This switch fixes the language but not the form. Unread, the form falls back to fixed; in
    // the next row the same file is read and its module and use lines make it free.
    QTest::newRow("Fortran, unread is fixed") << QStringList{"FORCE_FORTRAN_INCLUDES"} << true
                                              << int(FixedFormFortran);
    QTest::newRow("Fortran, read") << QStringList{"FORCE_FORTRAN_INCLUDES"} << false << int(FreeFormFortran);
}

void TestSourceFileClassification::headerSwitchOrder()
{
    QFETCH(QStringList, switches);
    QFETCH(bool, noContent);
    // A C++ header by its text, and free-form Fortran when read as Fortran.
    const QString path = m_dir.filePath(QStringLiteral("order.h"));
    // One text serves all rows: the class makes it C++ when nothing is forced, and the module and
    // use lines make it free form when it is read as Fortran.
    QVERIFY(writeFile(path, "class A { int x; };\nmodule m\nuse mpi\n"));
    const Switches set(switches);
    QTEST(int(sourceLanguageOfFile(path, noContent)), "kind");
}

// The position is an index into the shared icon strip. Being a header comes before the language,
// so a .c file in an include directory gets the header icon.
void TestSourceFileClassification::fileTypeIcons_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("position");
    QTest::newRow("header") << "/s/a.h" << int(HeaderFileIcon);
    QTest::newRow("include directory") << "/usr/include/a.c" << int(HeaderFileIcon);
    QTest::newRow("Fortran") << "/s/a.f90" << int(FortranFileIcon);
    QTest::newRow("coarray Fortran") << "/s/a.caf" << int(FortranFileIcon);
    QTest::newRow("C") << "/s/a.c" << int(CFileIcon);
    QTest::newRow("C++") << "/s/a.cpp" << int(CxxFileIcon);
    QTest::newRow("UPC") << "/s/a.upc" << int(UpcFileIcon);
    QTest::newRow("Python") << "/s/a.py" << int(PythonFileIcon);
    // Java, text and unknown files have no picture of their own and share the general source icon.
    QTest::newRow("Java") << "/s/a.java" << int(SourceFileIcon);
    QTest::newRow("text") << "/s/a.txt" << int(SourceFileIcon);
    QTest::newRow("unknown") << "/s/a.xyz" << int(SourceFileIcon);
}

void TestSourceFileClassification::fileTypeIcons()
{
    QFETCH(QString, path);
    QFETCH(int, position);
    // Taken by reference, so that the address check at the end can tell whether a second call
    // returns the same vector or a new one.
    const QVector<QPixmap> &strip = fileIconStrip();
    QCOMPARE(strip.size(), 10);
    for (const QPixmap &picture : strip)
        QVERIFY(!picture.isNull());
    // The strip's own picture, not one made for the path.
    QCOMPARE(fileTypeIcon(path, true).cacheKey(), strip.at(position).cacheKey());
    QCOMPARE(&fileIconStrip(), &strip);
}

void TestSourceFileClassification::marginIconSets()
{
    const QVector<QPixmap> set = marginIconsForHeight(13);
    QCOMPARE(set.size(), 14);
    for (int position = 0; position < set.size(); ++position) {
        // Positions 4 and 5 hold no picture but keep their place, so the positions after them do
        // not shift.
        if (position == 4 || position == 5) {
            QVERIFY(set.at(position).isNull());
            continue;
        }
        QCOMPARE(set.at(position).size(), QSize(13, 13));
    }
    // One set per height, kept.
    QCOMPARE(marginIconsForHeight(13).at(2).cacheKey(), set.at(2).cacheKey());
    // A second height gives its own set, drawn at that size and not taken from the one kept for
    // 13.
    QCOMPARE(marginIconsForHeight(20).at(2).size(), QSize(20, 20));

    // The greyed copies are grey with the coloured picture's alpha; the
    // coloured ones are not grey.
    for (int coloured : {2, 6, 8, 10}) {
        // Each greyed copy follows its coloured picture, for example 6 and 7. Both are converted
        // to one format with an alpha channel so that their pixels can be compared directly.
        const QImage colour = set.at(coloured).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage grey = set.at(coloured + 1).toImage().convertToFormat(QImage::Format_ARGB32);
        bool colourSeen = false;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                const QRgb g = grey.pixel(x, y);
                QCOMPARE(qAlpha(g), qAlpha(colour.pixel(x, y)));
                // Only fully opaque pixels are tested for grey, since partly transparent ones can
                // pick up rounding differences between the channels when alpha is applied.
                if (qAlpha(g) == 255)
                    QVERIFY(qRed(g) == qGreen(g) && qGreen(g) == qBlue(g));
                const QRgb c = colour.pixel(x, y);
                // At least one opaque pixel must have unequal channels. Without this, a picture
                // that was grey or empty to begin with would pass the checks above.
                colourSeen = colourSeen || (qAlpha(c) == 255 && (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c)));
            }
        }
        QVERIFY2(colourSeen, qPrintable(QString::number(coloured)));
    }

    // marginIcon picks by kind, variant and overlay.
    const struct {
        int kind, variant, overlay, position;
    } picks[] = {{0, 0, 0, 2}, {0, 1, 0, 3}, {1, 0, 0, 0}, {2, 0, 0, 6}, {2, 1, 0, 7},
                 {2, 0, 1, 10}, {2, 1, 1, 11}, {7, 1, 1, 2}};
    // For kind 2 the positions build up from 6: the variant adds 1 and the overlay adds 4, so
    // variant 1 with overlay gives 11. Kind 7 shows the fallback to position 2, where variant and
    // overlay are ignored.
    for (const auto &pick : picks)
        QCOMPARE(marginIcon(set, pick.kind, pick.variant, pick.overlay).cacheKey(), set.at(pick.position).cacheKey());

    // No drawing area, no pictures.
    for (const QPixmap &picture : marginIconsForHeight(0))
        QVERIFY(picture.isNull());

    // The action icons come from the program's own pictures, once.
    QVERIFY(!breakpointIcon(false).isNull());
    QVERIFY(!tracepointIcon(true).isNull());
    QVERIFY(!addBreakpointIcon().isNull());
    // Two calls with the same argument must give one shared picture, while the next line makes
    // sure that the argument makes a difference.
    QCOMPARE(breakpointIcon(true).cacheKey(), breakpointIcon(true).cacheKey());
    QVERIFY(breakpointIcon(true).cacheKey() != breakpointIcon(false).cacheKey());
}

// The address form is used only when the host is asked and its checks are strict. In the other
// three rows the plain name comes back and the flag is false.
void TestSourceFileClassification::functionEntryBreakpoint_data()
{
    QTest::addColumn<bool>("askHost");
    QTest::addColumn<bool>("looseChecks");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("addressForm");
    QTest::newRow("strict host") << true << false << "*(&exit)" << true;
    QTest::newRow("loose host") << true << true << "exit" << false;
    QTest::newRow("name asked for") << false << false << "exit" << false;
    QTest::newRow("name asked for, loose host") << false << true << "exit" << false;
}

void TestSourceFileClassification::functionEntryBreakpoint()
{
    QFETCH(bool, askHost);
    QFETCH(bool, looseChecks);
    // The flag goes in as a request and comes back as the form actually used: for the loose host
    // it enters true and returns false. It must therefore be a variable, and it is checked only
    // after the call.
    bool useAddressForm = askHost;
    // The pinned description replaces a question to a real host, so the result does not depend on
    // the machine that runs the test.
    QTEST(functionBreakpointExpression(QStringLiteral("exit"), useAddressForm, pinnedHost(looseChecks)), "expected");
    QTEST(useAddressForm, "addressForm");
}

CORVETH_TEST_MAIN(TestSourceFileClassification)
#include "tst_sourcefileclassification.moc"
