#pragma once

// SAX attributes built from name and value pairs, as a reply's start tag
// would give them.

#include "protocol/replies/saxhandler.h"

#include <QList>
#include <QPair>
#include <QString>

inline SaxAttributes saxAttributes(const QList<QPair<QString, QString>> &pairs)
{
    SaxAttributes result;
    for (const auto &pair : pairs)
        result.append(pair.first, pair.second);
    return result;
}
