#pragma once

// A cheap look at a message before it is parsed in full: the attributes of
// the first <command> start tag, found by plain string search (SimpleXML).
// A command that names a source path was sent from one backend node to
// another and has no business at the front end.

#include "common/simplexml.h"

class SimpleCommand : public SimpleXML
{
public:
    explicit SimpleCommand(const QString &text);

    // The "sourcepath" attribute, or null when it is missing.
    QString sourcePath() const { return attribute(QStringLiteral("sourcepath")); }
    bool hasSourcePath() const { return !sourcePath().isNull(); }
};
