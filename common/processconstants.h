#pragma once

// How the process-wide constant texts are defined: each is a namespace-scope
// object built by its own dynamic initialiser before main, from an ASCII
// literal of known length converted as Latin-1. Nothing changes them after
// main has begun, so they are read from any thread without locks.

#include <QLatin1String>
#include <QString>

#define CORVETH_CONSTANT_TEXT(name, literal) \
    const QString name = QString(QLatin1String(literal, int(sizeof(literal)) - 1))
