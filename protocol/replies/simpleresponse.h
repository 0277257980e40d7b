#pragma once

// A cheap look at a reply before it is parsed in full: the attributes of
// the first <response> start tag, found by plain string search (SimpleXML).
// The reply name and namespace are kept once found, since the factory and
// the message intake ask for them more than once.

#include "common/simplexml.h"

class SimpleResponse : public SimpleXML
{
public:
    explicit SimpleResponse(const QString &text);

    // The "name" attribute; null when missing (sought again next time).
    QString name() const;
    // The "rns" attribute; null when missing (sought again next time).
    QString responseNamespace() const;
    // The "targetpath" attribute, or null when it is missing: a reply routed
    // between backend nodes.
    QString targetPath() const { return attribute(QStringLiteral("targetpath")); }
    bool hasTargetPath() const { return !targetPath().isNull(); }

private:
    mutable QString m_name;
    mutable QString m_namespace;
};
