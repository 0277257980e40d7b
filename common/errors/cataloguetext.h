#pragma once

// Text helpers of the message catalogues.

#include <QString>
#include <QStringList>

// Fills the markers %1 ... %N of an already translated pattern in one pass:
// %K becomes the K-th argument, also where a pattern skips a number, and
// argument text is never scanned for markers again. A marker without an
// argument stays as it is.
QString fillMarkers(const QString &pattern, const QStringList &arguments);
