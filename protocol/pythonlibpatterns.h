#pragma once

#include <QList>
#include <QRegExp>
#include <QString>

// Classifying the library (or executable) a native stack frame lies in, so
// that the frames of the Python interpreter itself can be told apart.
//
// The lists are built once per process, on first use. Patterns of the user's
// own come first, from the switch KYR_PYTHON_CUSTOM_LIBRARY_REGEXES (split at
// every colon).

bool isPythonInterpreterLibrary(const QString &name);
bool isPythonSystemLibrary(const QString &name);

// An empty name matches. A name that does not end like a shared library
// (".so" then digits and dots) matches any non-empty list; a shared library
// matches when one of the patterns is found in it.
bool matchesLibraryRegexes(const QString &name, const QList<QRegExp> &patterns);

QList<QRegExp> pythonCustomLibraryRegexes();
QList<QRegExp> pythonInterpreterLibraryRegexes();
QList<QRegExp> pythonSystemLibraryRegexes();
