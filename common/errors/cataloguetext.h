#pragma once

// Text helpers of the message catalogues.

#include <QString>
#include <QStringList>

// Fills the markers %1 ... %N of an already translated pattern in one pass:
// %K becomes the K-th argument, also where a pattern skips a number, and
// argument text is never scanned for markers again. A marker without an
// argument stays as it is.
QString fillMarkers(const QString &pattern, const QStringList &arguments);

// Outside text (a backend or task message) made safe to show as rich text:
// paragraphs, line breaks, bold, code and teletype elements and links to
// relative help pages are kept, without their other attributes and with
// every element closed; any other markup and every stray "<", ">" or "&"
// is escaped, so that it is shown as written. The character references
// &lt; &gt; &amp; &quot; &apos; and numeric ones are kept.
QString limitedRichText(const QString &text);
