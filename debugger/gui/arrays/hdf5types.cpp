/*
 * Turns a type text into an HDF5 identifier in stages that go from strict to loose. Qualifiers are
 * stripped and shapes that are no basic type refused; then come the exact C integer, C floating
 * and Fortran spellings, and last a search for known parts of the text. Between the stages -2
 * means that the next one should try, while -1 refuses the text for good, so callers see only an
 * identifier or -1. The size functions accept just the identifiers handed out here.
 */
#include "debugger/gui/arrays/hdf5types.h"

#include <QRegularExpression>
#include <QStringList>

#include <limits>

namespace {

struct Hdf5ComplexTypes
{
    hid_t complexFloat = -1;
    hid_t complexDouble = -1;
    hid_t complexLongDouble = -1;
};

// Lays two members of the same type side by side without padding: with an 8-byte double the
// compound has 16 bytes and its parts lie at offsets 0 and 8.
hid_t makeHdf5Complex(hid_t member)
{
    const size_t memberSize = H5Tget_size(member);
    const hid_t type = H5Tcreate(H5T_COMPOUND, 2 * memberSize);
    H5Tinsert(type, "real", 0, member);
    H5Tinsert(type, "imaginary", memberSize, member);
    return type;
}

const Hdf5ComplexTypes &hdf5ComplexTypes()
{
    // The initialiser of a local static runs once, even when several threads make the first call
    // together. Later calls get the same identifiers, which hdf5IsComplexType needs because it
    // compares identifiers and not the structure of the types.
    static const Hdf5ComplexTypes types = [] {
        Hdf5ComplexTypes made;
        made.complexFloat = makeHdf5Complex(H5T_NATIVE_FLOAT);
        made.complexDouble = makeHdf5Complex(H5T_NATIVE_DOUBLE);
        made.complexLongDouble = makeHdf5Complex(H5T_NATIVE_LDOUBLE);
        return made;
    }();
    return types;
}

// Fortran's 16-byte reals are IEEE quadruple precision; long double is that
// type only on some machines (on x86 it is the 80-bit extended type).
constexpr bool hdf5LongDoubleIsQuad =
    sizeof(long double) == 16 && std::numeric_limits<long double>::digits == 113;

// Where long double is not quadruple precision the answer is -1 and not -2. That ends the lookup;
// with -2 a 16-byte REAL would reach the search by parts and be taken for a double.
hid_t hdf5QuadOrNone(hid_t type) { return hdf5LongDoubleIsQuad ? type : hid_t(-1); }

// Step 3: texts that name pointers, arrays, references, functions or
// several things at once.
bool hdf5IsNoBasicTypeText(const QString &text)
{
    // A single opening bracket or an inner star is let through for the Fortran stage: "REAL(8)"
    // and "REAL*8" pass, while "int *", "int [10]" and "CHARACTER(LEN=*)" are refused.
    return text.contains(QLatin1Char('[')) || text.contains(QLatin1Char(',')) || text.contains(QLatin1String("*)"))
        || text.endsWith(QLatin1Char('*')) || text.contains(QLatin1Char('&'))
        || text.contains(QLatin1String("PTR"), Qt::CaseInsensitive) || text.count(QLatin1Char('(')) > 1
        || (text.contains(QLatin1Char('(')) && text.contains(QLatin1Char('*')));
}

bool hdf5IsAggregateText(const QString &text)
{
    // The word boundaries keep an identifier that merely contains one of the words, such as
    // "my_struct", from counting as an aggregate.
    static const QRegularExpression aggregate(QStringLiteral("\\b(struct|class|union)\\b"));
    return aggregate.match(text).hasMatch();
}

// A C integer type spelled in any word order ("long unsigned int",
// "short signed"), const and volatile left aside; -2 when the words are no
// C integer type.
hid_t hdf5CIntegerType(const QString &text)
{
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    int longs = 0, shorts = 0, chars = 0, ints = 0, signeds = 0, unsigneds = 0, others = 0;
    // Counting the words makes their order irrelevant: "long unsigned int" and "unsigned long"
    // both have one long and one unsigned, and both end as unsigned long.
    for (const QString &word : words) {
        if (word == QLatin1String("long"))
            ++longs;
        else if (word == QLatin1String("short"))
            ++shorts;
        else if (word == QLatin1String("char"))
            ++chars;
        else if (word == QLatin1String("int"))
            ++ints;
        else if (word == QLatin1String("signed"))
            ++signeds;
        else if (word == QLatin1String("unsigned"))
            ++unsigneds;
        else if (word != QLatin1String("const") && word != QLatin1String("volatile"))
            ++others;
    }
    const int named = longs + shorts + chars + ints + signeds + unsigneds;
    // Turns away combinations that C does not have, such as "short long" or two signs, and a text
    // of qualifiers alone. "long double" also leaves here, because "double" counts among the
    // others, and is found by the floating stage.
    if (others > 0 || named == 0 || ints > 1 || signeds + unsigneds > 1 || chars > 1 || shorts > 1 || longs > 2
        || (shorts && longs) || (chars && (shorts || longs || ints)))
        return -2;
    const bool isUnsigned = unsigneds > 0;
    // Plain char takes the signed type, whatever sign the machine's own char has.
    if (chars)
        return isUnsigned ? H5T_NATIVE_UCHAR : H5T_NATIVE_SCHAR;
    if (shorts)
        return isUnsigned ? H5T_NATIVE_USHORT : H5T_NATIVE_SHORT;
    if (longs == 2)
        return isUnsigned ? H5T_NATIVE_ULLONG : H5T_NATIVE_LLONG;
    if (longs == 1)
        return isUnsigned ? H5T_NATIVE_ULONG : H5T_NATIVE_LONG;
    // Also reached by "signed" or "unsigned" standing alone, which mean int in C.
    return isUnsigned ? H5T_NATIVE_UINT : H5T_NATIVE_INT;
}

// Step 5, the C spellings that are not integers.
hid_t hdf5CFloatingType(const QString &text)
{
    const Hdf5ComplexTypes &complex = hdf5ComplexTypes();
    if (text == QLatin1String("float"))
        return H5T_NATIVE_FLOAT;
    if (text == QLatin1String("double"))
        return H5T_NATIVE_DOUBLE;
    if (text == QLatin1String("long double"))
        return H5T_NATIVE_LDOUBLE;
    if (text == QLatin1String("complex float"))
        return complex.complexFloat;
    if (text == QLatin1String("complex double"))
        return complex.complexDouble;
    if (text == QLatin1String("complex long double"))
        return complex.complexLongDouble;
    return -2;
}

// Step 6: "*n" counts bytes (both halves of a complex), "(n)" and
// "(KIND=n)" the kind, which for a complex is that of each half.
hid_t hdf5FortranType(const QString &upper)
{
    // Expects upper case without blanks. In "REAL(KIND=8)" the first group is "REAL", the second
    // "(KIND=" and the fourth "8"; in "REAL*8" the second is "*".
    static const QRegularExpression sized(QStringLiteral("^(INTEGER|REAL|COMPLEX)(\\*|\\((KIND=)?)([0-9]+)\\)?$"));
    const QRegularExpressionMatch match = sized.match(upper);
    if (!match.hasMatch())
        return -2;
    const QString kindForm = match.captured(2);
    const bool starForm = kindForm == QLatin1String("*");
    // The opening and closing brackets come together or not at all.
    if (starForm == upper.endsWith(QLatin1Char(')')))
        return -2;
    const QString base = match.captured(1);
    int size = match.captured(4).toInt();
    const bool isComplex = base == QLatin1String("COMPLEX");
    if (isComplex && starForm) {
        // Halves of any other width would fall to the part rule below and
        // be written with the wrong element size.
        if (size != 8 && size != 16 && size != 32)
            return -1;
        // Brings the star form down to the size of one half. "COMPLEX*16" becomes 8 and gives two
        // doubles, the same result as "COMPLEX(8)", which is not halved.
        size /= 2;
    }
    const Hdf5ComplexTypes &complex = hdf5ComplexTypes();
    if (base == QLatin1String("INTEGER")) {
        switch (size) {
        case 1: return H5T_NATIVE_SCHAR;
        case 2: return H5T_NATIVE_SHORT;
        case 4: return H5T_NATIVE_INT;
        // Uses long long because long has only 4 bytes on some platforms, 64-bit Windows among
        // them.
        case 8: return H5T_NATIVE_LLONG;
        default: return -2;
        }
    }
    switch (size) {
    case 4: return isComplex ? complex.complexFloat : H5T_NATIVE_FLOAT;
    case 8: return isComplex ? complex.complexDouble : H5T_NATIVE_DOUBLE;
    case 16: return hdf5QuadOrNone(isComplex ? complex.complexLongDouble : H5T_NATIVE_LDOUBLE);
    default: return -2;
    }
}

// Steps 7 and 8: parts of the text, first match wins.
hid_t hdf5TypeByPart(const QString &trimmed, const QString &upper)
{
    const Hdf5ComplexTypes &complex = hdf5ComplexTypes();
    const struct
    {
        const char *part;
        hid_t type;
    } upperParts[] = { { "INTEGER", H5T_NATIVE_INT },   { "CHARACTER", H5T_NATIVE_SCHAR },
                       { "FLOAT", H5T_NATIVE_FLOAT },   { "DOUBLE", H5T_NATIVE_DOUBLE },
                       { "REAL", H5T_NATIVE_DOUBLE },   { "COMPLEX", complex.complexDouble } };
    for (const auto &entry : upperParts) {
        if (upper.contains(QLatin1String(entry.part)))
            return entry.type;
    }
    // These parts are looked for in the text with its blanks kept, as "long long" could not match
    // otherwise. It has to stand before "long", which would match the same text.
    const struct
    {
        const char *part;
        hid_t type;
    } anyCaseParts[] = { { "int", H5T_NATIVE_INT },         { "short", H5T_NATIVE_SHORT },
                         { "char", H5T_NATIVE_SCHAR },       { "long long", H5T_NATIVE_LLONG },
                         { "long", H5T_NATIVE_LONG },        { "complex", complex.complexDouble } };
    for (const auto &entry : anyCaseParts) {
        if (trimmed.contains(QLatin1String(entry.part), Qt::CaseInsensitive))
            return entry.type;
    }
    // Reached by names that contain none of the parts, such as "LOGICAL(4)".
    return -1;
}

} // namespace

hid_t hdf5ComplexFloatType() { return hdf5ComplexTypes().complexFloat; }
hid_t hdf5ComplexDoubleType() { return hdf5ComplexTypes().complexDouble; }
hid_t hdf5ComplexLongDoubleType() { return hdf5ComplexTypes().complexLongDouble; }

bool hdf5IsComplexType(hid_t type)
{
    const Hdf5ComplexTypes &complex = hdf5ComplexTypes();
    // The test for a negative value comes first so that -1 can't equal a compound that HDF5 failed
    // to create, whose identifier would be negative too.
    return type >= 0
        && (type == complex.complexFloat || type == complex.complexDouble || type == complex.complexLongDouble);
}

hid_t hdf5TypeForName(const QString &typeText)
{
    hdf5ComplexTypes();
    static const QRegularExpression sharedQualifier(
        QStringLiteral("\\bshared\\b(\\s*\\[([0-9]+|\\*)\\])?(\\s+(relaxed|strict))?\\s*"));
    // Lets a reference be looked up as the type it refers to, so "int &" becomes "int". An
    // ampersand anywhere else remains and makes the text refused below.
    static const QRegularExpression trailingReference(QStringLiteral("\\s*&\\s*$"));
    QString text = typeText;
    text.remove(sharedQualifier);
    text.remove(trailingReference);
    text = text.trimmed();
    if (text.isEmpty() || hdf5IsNoBasicTypeText(text) || hdf5IsAggregateText(text))
        return -1;
    // Only the Fortran stage and the first half of the search by parts get this form. The C stages
    // compare the text as written, case included.
    QString upper = text.toUpper();
    upper.remove(QLatin1Char(' '));

    // The order of the list decides, and the first result other than -2 is final even when it is
    // -1: "COMPLEX*10" ends here as no basic type and is not picked up as a complex double by the
    // search below.
    for (hid_t type : { hdf5CIntegerType(text), hdf5CFloatingType(text), hdf5FortranType(upper) }) {
        if (type != -2)
            return type;
    }
    return hdf5TypeByPart(text, upper);
}

size_t hdf5ElementSize(hid_t type)
{
    // Identifiers are compared, not what they describe, so a copy of a native type made with
    // H5Tcopy is not recognised and ends the program.
    const hid_t known[] = { H5T_NATIVE_SCHAR, H5T_NATIVE_UCHAR, H5T_NATIVE_SHORT, H5T_NATIVE_USHORT,
                            H5T_NATIVE_INT,   H5T_NATIVE_UINT,  H5T_NATIVE_LONG,  H5T_NATIVE_ULONG,
                            H5T_NATIVE_LLONG, H5T_NATIVE_ULLONG, H5T_NATIVE_FLOAT, H5T_NATIVE_DOUBLE,
                            H5T_NATIVE_LDOUBLE };
    bool isKnown = hdf5IsComplexType(type);
    for (hid_t candidate : known)
        isKnown = isKnown || candidate == type;
    if (!isKnown || type < 0)
        qFatal("Invalid HDF5 datatype");
    return H5Tget_size(type);
}

size_t hdf5ScalarSize(hid_t type)
{
    const size_t size = hdf5ElementSize(type);
    // For a complex double of 16 bytes this is 8. Swapping all 16 bytes in one go would also
    // exchange the real and the imaginary part.
    return hdf5IsComplexType(type) ? size / 2 : size;
}
