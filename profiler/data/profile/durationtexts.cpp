// Duration texts in the English number format.

#include "profiler/data/profile/durationtexts.h"

#include <QCoreApplication>
#include <QLocale>

namespace {

QLocale englishNumbers()
{
    QLocale locale(QLocale::English, QLocale::AnyCountry);
    return locale;
}

// Free functions have no tr(), so the translation context is named explicitly; the minute and hour
// letters below use the same one.
QString secondsLetter()
{
    return QCoreApplication::translate("DurationTexts", "s", "character indicating 'seconds'");
}

} // namespace

QString formatSecondsWithMillis(qint64 milliseconds)
{
    const qint64 remainder = milliseconds % 1000;
    // Padded to three digits, or 7 ms would read as seven tenths: 1234007 gives remainder 7, then
    // "007", and the result "1,234.007s".
    QString millis = QString::number(remainder);
    if (remainder < 10)
        millis.prepend(QStringLiteral("00"));
    else if (remainder < 100)
        millis.prepend(QLatin1Char('0'));
    return englishNumbers().toString(milliseconds / 1000) + QLatin1Char('.') + millis + secondsLetter();
}

// Splits by remainder and division: 3725 gives 5 seconds, 125 / 60 = 2 minutes and 1 hour. The
// seconds part is never dropped, so 0 gives "0s" and 3600 gives "1h 0s".
QString formatHoursMinutesSeconds(qint64 seconds)
{
    const QString secondsPart = QString::number(seconds % 60) + secondsLetter();
    const qint64 minutes = (seconds % 3600) / 60;
    // The space belongs to the unit text, so leaving out a zero part leaves no gap: 3605 becomes
    // "1h 5s".
    const QString minutesPart = minutes == 0 ? QString()
                                             : QString::number(minutes)
                                                   + QCoreApplication::translate("DurationTexts", "m ",
                                                                                 "character indicating 'minutes'");
    const qint64 hours = seconds / 3600;
    const QString hoursPart =
        hours == 0 ? QString()
                   : QString::number(hours)
                         + QCoreApplication::translate("DurationTexts", "h ", "character indicating 'hours'");
    return QStringLiteral("%0%1%2").arg(hoursPart, minutesPart, secondsPart);
}

QString formatSecondsFixed(double seconds, int precision)
{
    // Format 'f' rules out exponents and writes exactly the requested number of decimals,
    // including trailing zeros.
    return englishNumbers().toString(seconds, 'f', precision) + secondsLetter();
}

QString formatSeconds(qint64 seconds)
{
    return englishNumbers().toString(seconds) + secondsLetter();
}
