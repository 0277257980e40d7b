/*
 * Checks which HDF5 type a C, UPC or Fortran type text gives, and how large the types are and how
 * their parts are laid out. Each table row pairs a text with a token, and typeOfToken turns the
 * token into a type handle only when the row is checked. Handles are compared by value, which
 * holds for the complex types because each is made once and handed out again; sizesAndLayouts
 * checks that as well.
 */
#include "debugger/gui/arrays/hdf5types.h"

#include "tests/support/testmain.h"

#include <QTest>

#include <limits>

namespace {

// Sixteen bytes alone do not prove quad precision: on x86-64 Linux long double also takes 16 bytes
// but has 64 binary digits, so this is false there. IEEE quad has 113.
constexpr bool longDoubleIsQuad = sizeof(long double) == 16 && std::numeric_limits<long double>::digits == 113;

// The type a token of the table names; -1 for "none".
hid_t typeOfToken(const QString &token)
{
    // The H5T_NATIVE names are run-time handles that exist once the library is open, not
    // constants, so the table is filled on each call.
    const struct
    {
        const char *token;
        hid_t type;
    } types[] = { { "SCHAR", H5T_NATIVE_SCHAR },   { "UCHAR", H5T_NATIVE_UCHAR },   { "SHORT", H5T_NATIVE_SHORT },
                  { "USHORT", H5T_NATIVE_USHORT }, { "INT", H5T_NATIVE_INT },       { "UINT", H5T_NATIVE_UINT },
                  { "LONG", H5T_NATIVE_LONG },     { "ULONG", H5T_NATIVE_ULONG },   { "LLONG", H5T_NATIVE_LLONG },
                  { "ULLONG", H5T_NATIVE_ULLONG }, { "FLOAT", H5T_NATIVE_FLOAT },   { "DOUBLE", H5T_NATIVE_DOUBLE },
                  { "LDOUBLE", H5T_NATIVE_LDOUBLE }, { "CFLOAT", hdf5ComplexFloatType() },
                  { "CDOUBLE", hdf5ComplexDoubleType() }, { "CLDOUBLE", hdf5ComplexLongDoubleType() } };
    for (const auto &entry : types) {
        if (token == QLatin1String(entry.token))
            return entry.type;
    }
    // "none" has no entry and ends here, as would a token missing from the table: a row with a new
    // token needs its entry above.
    return -1;
}

} // namespace

class TestHdf5Types : public QObject
{
    Q_OBJECT

private slots:
    void typeForName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const char *quadReal = longDoubleIsQuad ? "LDOUBLE" : "none";
        const char *quadComplex = longDoubleIsQuad ? "CLDOUBLE" : "none";
        // A star length counts the whole element, a kind counts one part: COMPLEX*8 and COMPLEX(4)
        // both give CFLOAT, and COMPLEX*4 gives nothing. Letters inside a longer word matter as
        // well: "point" holds "int" but a struct has no type, while "my_long_type" gives LONG.
        const struct
        {
            const char *text;
            const char *expected;
        } rows[] = {
            // C spellings, integers in any word order
            { "char", "SCHAR" }, { "signed char", "SCHAR" }, { "unsigned char", "UCHAR" },
            { "short", "SHORT" }, { "short int", "SHORT" }, { "unsigned short int", "USHORT" },
            { "short unsigned int", "USHORT" }, { "int", "INT" }, { "unsigned int", "UINT" }, { "unsigned", "UINT" },
            { "long", "LONG" }, { "long int", "LONG" }, { "unsigned long", "ULONG" },
            { "long unsigned int", "ULONG" }, { "long long", "LLONG" }, { "long long int", "LLONG" },
            { "unsigned long long", "ULLONG" }, { "long long unsigned int", "ULLONG" },
            { "const long long", "LLONG" }, { "const unsigned int", "UINT" },
            { "float", "FLOAT" }, { "double", "DOUBLE" }, { "long double", "LDOUBLE" },
            { "complex float", "CFLOAT" }, { "complex double", "CDOUBLE" }, { "complex long double", "CLDOUBLE" },
            // UPC qualifiers and references
            { "shared [4] double", "DOUBLE" }, { "shared [*] strict int", "INT" }, { "shared relaxed float", "FLOAT" },
            { "int &", "INT" },
            // no basic type
            { "int *", "none" }, { "char (*)[4]", "none" }, { "int [10]", "none" }, { "INTEGER, POINTER", "none" },
            { "type(PTR)", "none" }, { "LOGICAL", "none" }, { "struct point", "none" }, { "struct vec3", "none" },
            { "class Grid", "none" }, { "union value", "none" }, { "const struct point", "none" }, { "", "none" },
            // Fortran spellings
            { "INTEGER*1", "SCHAR" }, { "integer(2)", "SHORT" }, { "Integer (Kind = 4)", "INT" },
            { "INTEGER(KIND=8)", "LLONG" }, { "REAL*4", "FLOAT" }, { "real(kind=8)", "DOUBLE" },
            { "REAL*16", quadReal }, { "REAL(16)", quadReal }, { "real(kind=16)", quadReal },
            { "COMPLEX*8", "CFLOAT" }, { "COMPLEX(4)", "CFLOAT" }, { "COMPLEX(KIND=4)", "CFLOAT" },
            { "COMPLEX*16", "CDOUBLE" }, { "complex(8)", "CDOUBLE" }, { "COMPLEX(KIND=8)", "CDOUBLE" },
            { "COMPLEX*32", quadComplex }, { "COMPLEX(16)", quadComplex }, { "COMPLEX*4", "none" },
            // parts of the text
            { "DOUBLE PRECISION", "DOUBLE" }, { "INTEGER(3)", "INT" }, { "CHARACTER", "SCHAR" }, { "REAL", "DOUBLE" },
            { "COMPLEX", "CDOUBLE" }, { "uint32_t int", "INT" }, { "my_long_type", "LONG" },
        };
        for (const auto &row : rows)
            QTest::newRow(row.text) << QString::fromLatin1(row.text) << QString::fromLatin1(row.expected);
    }

    void typeForName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const hid_t type = hdf5TypeForName(text);
        // Compares handles, not layouts: where long and long long are both 8 bytes, "long" still
        // has to give H5T_NATIVE_LONG and not H5T_NATIVE_LLONG.
        QCOMPARE(type, typeOfToken(expected));
    }

    // Element sizes and compound layouts follow the native types.
    void sizesAndLayouts()
    {
        QCOMPARE(hdf5ElementSize(H5T_NATIVE_SCHAR), size_t(1));
        QCOMPARE(hdf5ElementSize(H5T_NATIVE_USHORT), size_t(2));
        QCOMPARE(hdf5ElementSize(H5T_NATIVE_UINT), sizeof(unsigned int));
        QCOMPARE(hdf5ElementSize(H5T_NATIVE_LONG), sizeof(long));
        QCOMPARE(hdf5ElementSize(H5T_NATIVE_ULLONG), size_t(8));
        QCOMPARE(hdf5ElementSize(H5T_NATIVE_FLOAT), size_t(4));
        QCOMPARE(hdf5ElementSize(H5T_NATIVE_DOUBLE), size_t(8));
        QCOMPARE(hdf5ElementSize(H5T_NATIVE_LDOUBLE), sizeof(long double));
        const struct
        {
            hid_t type;
            size_t memberSize;
        } compounds[] = { { hdf5ComplexFloatType(), sizeof(float) },
                          { hdf5ComplexDoubleType(), sizeof(double) },
                          { hdf5ComplexLongDoubleType(), sizeof(long double) } };
        // The two parts lie back to back without padding: for the double pair the element takes 16
        // bytes, with "real" at 0 and "imaginary" at 8.
        for (const auto &compound : compounds) {
            QCOMPARE(hdf5ElementSize(compound.type), 2 * compound.memberSize);
            QCOMPARE(hdf5ScalarSize(compound.type), compound.memberSize);
            QCOMPARE(H5Tget_nmembers(compound.type), 2);
            QCOMPARE(H5Tget_member_index(compound.type, "real"), 0);
            QCOMPARE(H5Tget_member_offset(compound.type, 0), size_t(0));
            QCOMPARE(H5Tget_member_index(compound.type, "imaginary"), 1);
            QCOMPARE(H5Tget_member_offset(compound.type, 1), compound.memberSize);
        }
        // The compounds are made once.
        QCOMPARE(hdf5TypeForName("complex double"), hdf5ComplexDoubleType());
        // A Fortran spelling has to give the very same handle as the C one; the complex rows of
        // typeForName would fail if each call made a new compound.
        QCOMPARE(hdf5TypeForName("COMPLEX*16"), hdf5ComplexDoubleType());
    }
};

CORVETH_TEST_GUILESS_MAIN(TestHdf5Types)
#include "tst_hdf5types.moc"
