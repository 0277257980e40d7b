#pragma once

// The profiler's response factory plug-in: it claims the reply namespace
// "orq" and makes a new, empty reply of the matching class for each of the
// profiler's reply element names (the factory then lets the reply parse the
// message). The table of names and classes is in the .cpp file; a row
// without a class makes nothing, as an unknown name does.

#include "protocol/replies/responsefactory.h"

#include <QStringList>

class OrqResponseFactoryPlugin : public ResponseFactoryPlugin
{
public:
    OrqResponseFactoryPlugin();

    // A new reply of the class of `name` (exact, case-sensitive), or null.
    Response *createResponse(const QString &name) override;
    // True for exactly "orq".
    bool handlesNamespace(const QString &rns) override;
    void initialise() override;

    // Every reply element name of the profiler, in the order in which
    // createResponse compares them.
    static QStringList responseNames();
};
