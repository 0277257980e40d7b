#pragma once

// Plain container types that cross a portal under names of their own. Their
// stream forms are Qt's own: a map is its 32-bit count followed by its
// entries from the last key to the first, a pair its two members in order.

#include <QMap>
#include <QMetaType>
#include <QPair>
#include <QString>

// A flag and a text.
typedef QPair<bool, QString> BoolQStringQPair;
// Text to text.
typedef QMap<QString, QString> StringMap;
// Host name to whether the host is enabled (the node map of a launch).
typedef QMap<QString, bool> HostInfoMap;
