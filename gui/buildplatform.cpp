/*
 * Joins the parts with single blanks, architecture last: distribution "D", "Linux", "9" and
 * "x86_64" give "D 9 x86_64"; with an empty distribution they give "Linux 9 x86_64".
 */
#include "gui/buildplatform.h"

QString buildPlatformText(const QString &distribution, const QString &osName, const QString &distributionVersion,
                          const QString &architecture, const QString &unknown)
{
    if (osName.isEmpty())
        return unknown;
    QString platform;
    if (!distribution.isEmpty())
        platform += distribution + QLatin1Char(' ');
    if (osName != QLatin1String("Linux") || distribution.isEmpty())
        platform += osName + QLatin1Char(' ');
    if (!distributionVersion.isEmpty())
        platform += distributionVersion + QLatin1Char(' ');
    return platform + architecture;
}
