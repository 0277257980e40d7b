#pragma once

// Text helpers of the message catalogues.

#include <QString>
#include <QStringList>

// The "Switch to OpenMPI Compatibility Mode" remedy: its button text (in the
// "ExceptionHandler" translation context) and the signal the button sends.
extern const char *const openMpiCompatButton;
extern const char *const openMpiCompatSignal;

// `text` translated in the "ExceptionHandler" context.
QString trHandler(const char *text);

// Fills the markers %1 ... %N of an already translated pattern in one pass:
// %K becomes the K-th argument, also where a pattern skips a number, and
// argument text is never scanned for markers again. A marker without an
// argument stays as it is.
QString fillMarkers(const QString &pattern, const QStringList &arguments);
