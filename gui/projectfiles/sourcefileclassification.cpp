/*
 * Guesses a file's language from its path and, where the path does not settle it, from its text
 * read through the active portal. sourceLanguageOfFile() is the main entry: it goes by suffix and
 * hands headers to headerLanguageOfFile() and ambiguous Fortran to fortranFormOfFile().
 * Environment switches can override the guesses made from text. Passing noContent keeps these
 * functions from reading the file, at the price of a coarser answer. The icon lookup builds on the
 * result; the breakpoint expression helpers at the end are independent of it.
 */
#include "gui/projectfiles/sourcefileclassification.h"

#include "common/envswitches.h"
#include "gui/projectfiles/projectfilesicons.h"
#include "common/sourcelanguage.h"
#include "portal/portal.h"
#include "portal/portalutils.h"
#include "portal/systeminfo.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

bool endsWithAny(const QString &text, std::initializer_list<const char *> suffixes)
{
    for (const char *suffix : suffixes)
        if (text.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

// The file's text through the active portal; a null text when it cannot
// be read.
QString readText(const QString &path)
{
    Portal *portal = Portal::activePortal();
    QString text;
    if (path.isEmpty() || !portal || portal->readTextFile(path, text) != 0)
        return QString();
    // Callers take a null text as a failed read, so a readable but empty file must give an empty,
    // non-null text.
    if (text.isNull())
        text = QLatin1String("");
    return text;
}

// The fixed-form switch wins when both are set. A null text, which is what fortranFormOfFile()
// passes for noContent, counts as fixed form.
bool isFreeFormText(const QString &text)
{
    if (envSwitchEnabled("FORCE_FIXED_FORMAT_PARSER"))
        return false;
    if (envSwitchEnabled("FORCE_FREE_FORMAT_PARSER"))
        return true;
    if (text.isNull())
        return false;
    bool blankStarted = false;
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1Char(' '))) {
            blankStarted = true;
            // Fixed form keeps columns 1 to 5 for a numeric label. " 100 CONTINUE" gives "100" and
            // stays undecided, "  x = 1" gives "x =" and proves free form, and six leading blanks
            // give an empty label that proves nothing.
            const QString label = line.mid(1, 4).trimmed();
            bool number = false;
            label.toInt(&number);
            if (!label.isEmpty() && !number)
                return true;
        }
        if (isFreeFormFortranLine(line))
            return true;
    }
    // Without a free-form mark, one line starting with a blank makes the text fixed form. A text
    // with no such line, an empty one included, counts as free form.
    return !blankStarted;
}

// The caller's flag and FORCE_CAF are tested first and so outrank FORCE_NO_CAF. Otherwise a
// declaration such as "real :: a[*]" is enough.
bool usesCoarrays(const QString &text, bool coarray)
{
    if (coarray || envSwitchEnabled("FORCE_CAF"))
        return true;
    if (envSwitchEnabled("FORCE_NO_CAF") || text.isNull())
        return false;
    for (const char *mark : {"[:]", "[*]", ",*]", ", *]"})
        if (text.contains(QLatin1String(mark)))
            return true;
    return false;
}

} // namespace

SourceFileKind fortranFormOfFile(const QString &path, bool noContent, bool coarray)
{
    QString text;
    if (!noContent) {
        text = readText(path);
        if (text.isNull())
            return UnknownSource;
    }
    const bool free = isFreeFormText(text);
    if (usesCoarrays(text, coarray))
        return free ? FreeFormCoarrayFortran : FixedFormCoarrayFortran;
    return free ? FreeFormFortran : FixedFormFortran;
}

// The switches are tried in this order, the first one set deciding, and before noContent, so they
// work without the file's text as well.
SourceFileKind headerLanguageOfFile(const QString &path, bool noContent)
{
    if (envSwitchEnabled("FORCE_C_INCLUDES"))
        return CSource;
    if (envSwitchEnabled("FORCE_CPLUSPLUS_INCLUDES"))
        return CxxSource;
    if (envSwitchEnabled("FORCE_UPC_INCLUDES"))
        return UpcSource;
    if (envSwitchEnabled("FORCE_FIXED_FORMAT_FORTRAN_INCLUDES"))
        return FixedFormFortran;
    if (envSwitchEnabled("FORCE_FREE_FORMAT_FORTRAN_INCLUDES"))
        return FreeFormFortran;
    if (envSwitchEnabled("FORCE_FORTRAN_INCLUDES"))
        return fortranFormOfFile(path, noContent, false);
    if (noContent)
        return UnknownSource;
    const QString text = readText(path);
    if (text.isNull())
        return UnknownSource;
    if (text.contains(QLatin1String("GLIBCXX")))
        return CxxSource;
    // Matches a ";" or "}" that ends its line or is followed, after optional blanks, by a "/" as
    // in a trailing comment.
    static const QRegularExpression statementEnd(QStringLiteral("[;}][ \\t\\v\\f\\r]*[\\n/]"));
    const int ends = text.count(statementEnd);
    const int lines = text.count(QLatin1Char('\n'));
    // More than one such ending per ten newlines means the C family: 11 in 100 lines pass, 10 do
    // not. A text without a newline needs just one, which also avoids dividing by zero.
    const bool cFamily = lines > 0 ? double(ends) / lines > 0.1 : ends != 0;
    if (cFamily) {
        static const QRegularExpression upc(QStringLiteral("\\b(shared|THREADS|MYTHREAD)\\b"));
        static const QRegularExpression cxxClass(QStringLiteral("\\bclass\\b"));
        // UPC is tested before C++, so a text with both THREADS and "::" is UPC.
        if (text.contains(upc))
            return UpcSource;
        if (text.contains(cxxClass) || text.contains(QLatin1String("::")))
            return CxxSource;
        return CSource;
    }
    // What does not look like the C family is taken for Fortran, whose form is worked out from a
    // second read of the file.
    return fortranFormOfFile(path, false, false);
}

SourceFileKind sourceLanguageOfFile(const QString &path, bool noContent)
{
    const QString l = path.toLower();
    if (endsWithAny(l, {".h", ".hdl", ".inc", ".inl"}))
        return headerLanguageOfFile(path, noContent);
    if (l.endsWith(QLatin1String(".caf")))
        return fortranFormOfFile(path, noContent, true);
    if (endsWithAny(l, {".f90", ".f95", ".cuf"}))
        return FreeFormFortran;
    if (l.endsWith(QLatin1String(".f77")))
        return FixedFormFortran;
    if (endsWithAny(l, {".f", ".for"}))
        return fortranFormOfFile(path, noContent, false);
    // Tested on the path as written, because lower case would merge ".c" (C) with ".C" (C++,
    // below).
    if (path.endsWith(QLatin1String(".c")))
        return CSource;
    if (l.endsWith(QLatin1String(".upc")))
        return UpcSource;
    if (endsWithAny(l, {".cc", ".cxx", ".cpp", "hxx", ".hpp"}) || path.endsWith(QLatin1String(".C")))
        return CxxSource;
    if (endsWithAny(l, {".cu", ".cuh", ".cuinc", ".cl"}))
        return CxxSource;
    if (endsWithAny(l, {".java", ".js", ".cs"}))
        return JavaFamilySource;
    if (endsWithAny(l, {".s", ".asm"}))
        return AssemblerSource;
    if (isPythonFile(l))
        return PythonSource;
    if (l.endsWith(QLatin1String(".txt")))
        return TextFile;
    if (l.contains(QLatin1Char('.')))
        return UnknownSource;
    // Paths that get here contain no dot at all, like the standard C++ headers:
    // "/usr/include/c++/9/vector" is C++ without being read.
    if (path.contains(QLatin1String("/c++/")) || path.contains(QLatin1String("/g++/")) ||
        path.contains(QLatin1String("/include/")))
        return CxxSource;
    // C and C++ both count as C++ here, while a Fortran or UPC guess is dropped as too weak for a
    // file without a suffix.
    const SourceFileKind header = headerLanguageOfFile(path, noContent);
    if (header == CSource || header == CxxSource)
        return CxxSource;
    return UnknownSource;
}

bool isFreeFormFortranLine(const QString &line)
{
    QString text = line;
    static const QRegularExpression doubleQuoted(QStringLiteral("\"[^\"]*\""));
    static const QRegularExpression singleQuoted(QStringLiteral("'[^']*'"));
    static const QRegularExpression comment(QStringLiteral("!.*"));
    static const QRegularExpression punctuation(QStringLiteral("[().,+\\-=*/:]"));
    static const QRegularExpression freeForm(QStringLiteral("(^SELECT CASE\\s|^END TYPE\\s|^MODULE\\s|^USE\\s|\\sALLOCATABLE\\s)"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Literals go before comments, so that a "!" inside quotes does not cut off the rest of the
    // line.
    text.remove(doubleQuoted);
    text.remove(singleQuoted);
    text.remove(comment);
    text.replace(punctuation, QStringLiteral(" "));
    // simplified() strips the indentation, so "^" matches at the first word, and leaves single
    // blanks between words. "real, allocatable :: a(:)" becomes "real allocatable a" and matches;
    // a keyword ending the line does not, as a blank must follow it.
    return text.simplified().contains(freeForm);
}

bool isHeaderFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const bool hasDot = path.contains(QLatin1Char('.'));
    if (!hasDot && (path.contains(QLatin1String("/c++/")) || path.contains(QLatin1String("/g++/"))))
        return true;
    // The directory decides before the suffix does, so "/usr/include/x.c" is a header too.
    if (path.contains(QLatin1String("/include/")))
        return true;
    if (!hasDot)
        return false;
    static const QStringList suffixes = {QStringLiteral("h"),   QStringLiteral("hdl"), QStringLiteral("hrc"),
                                         QStringLiteral("inc"), QStringLiteral("inl"), QStringLiteral("hxx"),
                                         QStringLiteral("hpp"), QStringLiteral("cuh"), QStringLiteral("cuinc")};
    return suffixes.contains(path.mid(path.lastIndexOf(QLatin1Char('.')) + 1));
}

const QVector<QPixmap> &fileIconStrip()
{
    // Made once, on first use, and never freed.
    static const QVector<QPixmap> *strip = [] {
        initProjectFilesIcons();
        // The order must match the icon positions that fileTypeIcon() looks up by index.
        static const char *const resources[] = {
            ":/fileSelector/folder.png",     ":/fileSelector/folder-open.png", ":/fileSelector/source-h.png",
            ":/fileSelector/source-f.png",   ":/fileSelector/source.png",      ":/fileSelector/source-cpp.png",
            ":/fileSelector/source-c.png",   ":/fileSelector/source-upc.png",  ":/fileSelector/source-py.png",
            ":/fileSelector/project.png",
        };
        auto *pictures = new QVector<QPixmap>;
        for (const char *resource : resources)
            pictures->append(QPixmap(QString::fromLatin1(resource)));
        return pictures;
    }();
    return *strip;
}

// Headers get their icon from the path alone, with no read of the file. Languages without a case
// below, such as Java or assembler, keep the general source icon.
QPixmap fileTypeIcon(const QString &path, bool noContent)
{
    int position = SourceFileIcon;
    if (isHeaderFile(path)) {
        position = HeaderFileIcon;
    } else {
        switch (sourceLanguageOfFile(path, noContent)) {
        case FixedFormFortran:
        case FreeFormFortran:
        case FixedFormCoarrayFortran:
        case FreeFormCoarrayFortran: position = FortranFileIcon; break;
        case CSource: position = CFileIcon; break;
        case CxxSource: position = CxxFileIcon; break;
        case UpcSource: position = UpcFileIcon; break;
        case PythonSource: position = PythonFileIcon; break;
        default: break;
        }
    }
    return fileIconStrip().value(position);
}

// useAddressForm is both request and answer: on return it tells whether the address form was used.
// For "main" that form is "*(&main)"; a host with relaxed target checks gets the plain name and
// false.
QString functionBreakpointExpression(const QString &functionName, bool &useAddressForm, const SystemInfo &host)
{
    if (useAddressForm)
        useAddressForm = !host.relaxedTargetChecks();
    return useAddressForm ? QStringLiteral("*(&%1)").arg(functionName) : functionName;
}

QString functionBreakpointExpression(const QString &functionName, bool &useAddressForm)
{
    if (!useAddressForm)
        return functionName;
    Portal *portal = Portal::instance();
    PortalUtils *utils = portal ? portal->portalUtils() : nullptr;
    // With no portal to describe the host, the request is granted as it stands and the flag stays
    // true.
    if (!utils)
        return QStringLiteral("*(&%1)").arg(functionName);
    const Maybe<SystemInfo> described = utils->getSystemInfo();
    // A failed query falls back to a default SystemInfo, whose relaxedTargetChecks() then decides.
    return functionBreakpointExpression(functionName, useAddressForm,
                                        described.isValid() ? described.value() : SystemInfo());
}
