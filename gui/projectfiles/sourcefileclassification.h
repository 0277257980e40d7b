#pragma once

// What kind of source a file holds, by its name and, unless told not to
// read it, by its text (read through the active portal). Environment
// switches (KYR_, ORQ_ or MORVANE_ prefix) can force the Fortran source
// form, coarray use and the language of headers.

#include <QString>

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
