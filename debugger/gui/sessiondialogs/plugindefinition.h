#pragma once

// One debugger plug-in as its definition file describes it: libraries to
// preload, environment entries, variables to set, and the breakpoints and
// tracepoints the debugger sets while the plug-in is enabled. The file is
// read on the system the session connects to (the current portal).
//
// The file's first node must be the root element "plugin" with a non-empty
// "name"; anything else (a leading declaration or comment, a syntax error,
// an unreadable file) leaves the definition invalid. Nothing is thrown or
// shown: a bad "hide" value and an unknown breakpoint action are reported
// through the message handler only.

#include "common/sourcelanguage.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QDomElement;

struct PluginBreakpoint {
    enum Action { Log = 0, MessageBox = 1, Command = 2, PrintError = 3 };

    QString location;
    QString condition;
    QString message;
    QString messageVariable;
    QString optErrors;
    SourceLanguage language = LanguageC;
    Action action = Log;
};

struct PluginTracepoint {
    QString condition;
    QString location;
    QStringList variables;
    SourceLanguage language = LanguageC;
};

class PluginDefinition
{
public:
    enum ExtraControlProcess { NoExtraControlProcess = 0, HideFirst = 1, HideLast = 2 };

    PluginDefinition() = default;
    // Reads the definition file at `path` through the current portal.
    explicit PluginDefinition(const QString &path);

    // Reads a definition from the text of its file (what the constructor
    // does with the text it was given).
    static PluginDefinition fromText(const QString &text);

    bool valid = false;
    QString name;
    QString description;
    QStringList environment;
    QStringList preloads;
    QList<PluginBreakpoint> breakpoints;
    QList<PluginTracepoint> tracepoints;
    QList<QPair<QString, QString>> variables;
    ExtraControlProcess extraControlProcess = NoExtraControlProcess;

private:
    void read(const QDomElement &root);
    void readExtraControlProcess(const QDomElement &element);
};
