#pragma once

// Short texts of durations for the run summary, the metric graphs and the
// run-control widget. Numbers use the English number format whatever the
// user's locale; the unit letters are translatable.

#include <QString>

// "1,234.567s": whole seconds grouped, then three digits of milliseconds.
QString formatSecondsWithMillis(qint64 milliseconds);
// "1h 2m 5s": hours and minutes only when not 0; hours are not limited.
QString formatHoursMinutesSeconds(qint64 seconds);
// "1,234.50s" for (1234.5, 2).
QString formatSecondsFixed(double seconds, int precision);
// "1,234s".
QString formatSeconds(qint64 seconds);
