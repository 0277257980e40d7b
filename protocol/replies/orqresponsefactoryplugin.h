#pragma once

// The profiler's response factory plug-in: it claims the reply namespace
// "orq". The profiler's reply classes come with the profiler responses;
// until then no reply of the namespace is made.

#include "protocol/replies/responsefactory.h"

class OrqResponseFactoryPlugin : public ResponseFactoryPlugin
{
public:
    OrqResponseFactoryPlugin();

    Response *createResponse(const QString &name) override;
    bool handlesNamespace(const QString &rns) override;
    void initialise() override;
};
