#pragma once

// What kind of source a file holds, by its name and, unless told not to
// read it, by its text (read through the active portal). Environment
// switches (KYR_, ORQ_ or MORVANE_ prefix) can force the Fortran source
// form, coarray use and the language of headers.

#include <QPixmap>
#include <QString>
#include <QVector>

// The kinds, whose numbers are relied on by callers and stored settings.
enum SourceFileKind : int {
    FixedFormFortran = 0,
    FreeFormFortran = 1,
    CSource = 2,
    CxxSource = 3,
    JavaFamilySource = 4,
    UpcSource = 5,
    FixedFormCoarrayFortran = 6,
    FreeFormCoarrayFortran = 7,
    AssemblerSource = 8,
    TextFile = 9,
    PythonSource = 10,
    UnknownSource = 11,
};

// `noContent` forbids reading the file: the answer rests on the name and
// the switches alone.
SourceFileKind sourceLanguageOfFile(const QString &path, bool noContent);
// 0, 1, 6, 7, or 11 when the text was to be read and could not be.
SourceFileKind fortranFormOfFile(const QString &path, bool noContent, bool coarray);
SourceFileKind headerLanguageOfFile(const QString &path, bool noContent);
bool isFreeFormFortranLine(const QString &line);
bool isHeaderFile(const QString &path);

// The file-type picture of a path, from the shared strip: a header the
// header picture, else by kind (Fortran, C, C++, UPC, Python, any other).
QPixmap fileTypeIcon(const QString &path, bool noContent);
// Positions of the shared strip of file pictures.
enum FileIconStripPosition : int {
    FolderIcon = 0,
    OpenFolderIcon = 1,
    HeaderFileIcon = 2,
    FortranFileIcon = 3,
    SourceFileIcon = 4,
    CxxFileIcon = 5,
    CFileIcon = 6,
    UpcFileIcon = 7,
    PythonFileIcon = 8,
    ProjectIcon = 9,
};
// The ten strip pictures by position, loaded once and kept.
const QVector<QPixmap> &fileIconStrip();

// Where a breakpoint that stops on entry to a function is set. With
// useAddressForm set on entry the far host decides (a host that checks
// its targets loosely takes the bare name, as does one given here); the
// flag tells the caller which form was chosen: "*(&name)" or the name.
QString functionBreakpointExpression(const QString &functionName, bool &useAddressForm);
class SystemInfo;
QString functionBreakpointExpression(const QString &functionName, bool &useAddressForm, const SystemInfo &host);
