#pragma once

#include <QString>

// Source language of a program, a breakpoint or an expression. The numeric
// values are stored and sent, so they never change.
enum SourceLanguage : int {
    LanguageAuto = 0,
    LanguageC = 1,
    LanguageCxx = 2,
    LanguageFortran = 3,
    LanguageUpc = 4,
    LanguagePython = 5,
    LanguageUnknown = 6
};

// The word used in commands, replies and files ("auto", "c", "c++", ...);
// empty for a value outside the enumeration.
QString languageName(int language);

// The language of a word, ignoring case; an empty word is LanguageAuto and
// any unknown word LanguageUnknown.
SourceLanguage languageFromName(const QString &name);

// The translated display name ("Auto", "C", "C++", ...); empty for a value
// outside the enumeration.
QString languageDisplayName(int language);

// The language whose translated display name equals the text exactly;
// LanguageUnknown for anything else, "Unknown" included.
SourceLanguage languageFromDisplayName(const QString &displayName);

// Whether a file name ends in ".py".
bool isPythonFile(const QString &fileName);
