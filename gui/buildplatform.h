#pragma once

#include <QString>

// The "Build Platform" of the version information: the distribution's name,
// the operating system's name where it adds something (not "Linux" under a
// named distribution), the distribution's version and the architecture, each
// left out when empty. An empty operating system name gives `unknown`.
QString buildPlatformText(const QString &distribution, const QString &osName, const QString &distributionVersion,
                          const QString &architecture, const QString &unknown);
