#pragma once

// The probe behind the portal operation probeApplicationProperties: which
// runtimes and tool libraries a program uses, from its symbol table (nm),
// for a Python interpreter its version (the interpreter run with
// "--version"), and from the libraries its ELF file says it needs.

#include <QString>
#include <QStringList>

#include "portal/applicationproperties.h"

class ApplicationPropertiesProbe
{
public:
    // Request bits.
    enum Type : quint32 {
        SymbolsType = 0x01,
        SymbolsAndPythonType = 0x04,
        PythonAndLibrariesType = 0x10,
        LibrariesType = 0x20,
        MemoryDebuggingType = 0x40
    };

    // Runs the steps that `types` asks for on the executable `app`. Blocks
    // for at most 30 s to start and 30 s to finish each program plus 3 s of
    // reading its output.
    static ApplicationProperties probe(const QString &app, ApplicationProperties::Types types);

    // The examination of one text of each step (the previous line trimmed,
    // followed by the current one), exposed for tests.
    static void examineSymbolText(const QString &text, ApplicationProperties &properties);
    static void examineLibraryText(const QString &text, ApplicationProperties &properties);
    static bool looksLikePython(const QString &app);

    // Time limits in milliseconds.
    static const int startTimeoutMs = 30000;
    static const int readBudgetMs = 3000;
    static const int finishTimeoutMs = 30000;

    // The reading budget in force: readBudgetMs unless another was set.
    // Tests that probe real programs on a loaded machine give them more time;
    // a value of 0 or less restores readBudgetMs.
    static int readBudget();
    static void setReadBudget(int ms);
};
