#include "profiler/gui/orqpreloads.h"

OrqPreloads::OrqPreloads(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("OrqPreloads"));
}

QObject *OrqPreloads::create(QObject *parent)
{
    return new OrqPreloads(parent);
}

bool OrqPreloads::isReady()
{
    return true;
}

void OrqPreloads::update() {}
