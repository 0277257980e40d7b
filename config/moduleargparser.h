#pragma once
// A subordinate option parser owned by the tool's ArgParser.
#include "config/baseargparser.h"

class ArgParser;

class ModuleArgParser : public BaseArgParser
{
    Q_OBJECT
public:
    // parent: the parser that owns this one (not owned here).
    ModuleArgParser(ArgParser *parent, int mode);
    ~ModuleArgParser() override;

    ArgParser *parentParser() const { return m_parent; }

    // Public so that the owning parser can hand its trailing arguments on.
    int handleTrailingArguments(const QStringList &arguments, QString &errorText) override = 0;

private:
    ArgParser *m_parent;
};
