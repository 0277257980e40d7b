#pragma once

// Numbers as short texts for the views: byte counts with decimal prefixes
// ("1.23 MB") and back, and metric units scaled to a prefix that brings a
// value into a readable range ("1536 B" is shown as 1.5 KiB).

#include <QString>
#include <QtGlobal>

class MetricValue;

// The count with a decimal prefix and "B": three digits below the leading
// group take part (the rest is dropped, not rounded), two decimals once a
// prefix is used; a count that would read 1000.00 of one prefix reads 1.00
// of the next. 0 gives "0 B", 1234567 "1.23 MB".
QString formatSiBytes(quint64 bytes);

// Reads a text of formatSiBytes' form back ("1.50 MB" gives 1500000), so
// that such cells can be ordered. 0 for any other text: not two parts
// separated by one blank, a unit that does not end in "B" or starts with
// none of the prefix letters, a number that does not read or is negative.
// Counts beyond the 64-bit range give the largest count.
quint64 parseSiBytes(const QString &text);

// Chooses the prefix for a value of a metric whose unit is `unit` ("B",
// "bytes/seconds", "kW", "samples", "%") and returns the unit text to show;
// *scale (when given) receives the factor by which the caller divides its
// numbers. `decimalPrefixes` writes even bytes with kB and MB; otherwise
// bytes take binary prefixes (KiB) and every other unit decimal ones.
// Values below 1 keep their unit unless it is "second" or "seconds".
QString autoScaleUnit(const QString &unit, const MetricValue &value, bool decimalPrefixes, double *scale);
