/*
 * Claims the reply namespace "orq" by exact match, while creation yields null for whatever name is
 * asked, so a caller must expect null.
 */
#include "protocol/replies/orqresponsefactoryplugin.h"

OrqResponseFactoryPlugin::OrqResponseFactoryPlugin() = default;

Response *OrqResponseFactoryPlugin::createResponse(const QString &name)
{
    Q_UNUSED(name);
    return nullptr;
}

bool OrqResponseFactoryPlugin::handlesNamespace(const QString &rns)
{
    return rns == QLatin1String("orq");
}

void OrqResponseFactoryPlugin::initialise() {}
