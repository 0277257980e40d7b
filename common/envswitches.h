#pragma once

// Environment switches.
//
// A switch is named by a suffix X and exists as three environment variables,
// KYR_X, ORQ_X and MORVANE_X. envSwitchName() chooses the one to read: KYR_X
// when it is present (with any value, empty included), else ORQ_X when
// present, else MORVANE_X. The readers below then take that full variable
// name, e.g.
//
//     if (envIsEnabled(envSwitchName("NO_SPLASH"))) ...
//
// Lookups go through the C run-time environment every time; nothing is
// cached, so changes made with sc_setenv/sc_unsetenv are seen at once.

#include <QByteArray>
#include <QString>

// The variable to read for the switch with the given suffix (three-prefix rule).
QByteArray envSwitchName(const char *suffix);
inline QByteArray envSwitchName(const QByteArray &suffix) { return envSwitchName(suffix.constData()); }
inline QByteArray envSwitchName(const QString &suffix) { return envSwitchName(suffix.toLatin1().constData()); }

// True for "no", "off", "disable", "disabled" and "0" (ASCII case folding).
bool isNegativeSwitchWord(const char *value);

// Readers; each takes the full variable name.
bool envIsSet(const char *name);
bool envIsEnabled(const char *name);
bool envFlag(const char *name, bool defaultValue);
int envInt(const char *name, int defaultValue);
QString envString(const char *name);
QString envStringOr(const char *name, const QString &defaultValue);
QString envPath(const char *name);
QString envPathOr(const char *name, const QString &defaultValue);
QString envAutoYesNo(const char *name);
// Whether the switch with the given suffix is enabled (envIsEnabled of
// envSwitchName).
inline bool envSwitchEnabled(const char *suffix) { return envIsEnabled(envSwitchName(suffix)); }
// Debug switches: true when the variable is present (any value) or when one
// of MORVANE_DEBUG, ORQ_DEBUG, KYR_DEBUG is present.
bool debugEnabled(const char *name);

inline bool envIsSet(const QByteArray &name) { return envIsSet(name.constData()); }
inline bool envIsEnabled(const QByteArray &name) { return envIsEnabled(name.constData()); }
inline bool envFlag(const QByteArray &name, bool defaultValue) { return envFlag(name.constData(), defaultValue); }
inline int envInt(const QByteArray &name, int defaultValue) { return envInt(name.constData(), defaultValue); }
inline QString envString(const QByteArray &name) { return envString(name.constData()); }
inline QString envStringOr(const QByteArray &name, const QString &defaultValue) { return envStringOr(name.constData(), defaultValue); }
inline QString envPath(const QByteArray &name) { return envPath(name.constData()); }
inline QString envPathOr(const QByteArray &name, const QString &defaultValue) { return envPathOr(name.constData(), defaultValue); }
inline QString envAutoYesNo(const QByteArray &name) { return envAutoYesNo(name.constData()); }
inline bool debugEnabled(const QByteArray &name) { return debugEnabled(name.constData()); }

// True when the switch KYR_FEATURE_FLAGS, split at commas (empty parts
// dropped, blanks kept), has a part equal to the flag (case-sensitive).
bool hasFeatureFlag(const QString &flag);

// Process-wide count of changes made to our own environment.
void markEnvironmentChanged();
int environmentChangeCount();

// Process-wide environment-dirty flag, initially true.
void setEnvironmentDirty();
void clearEnvironmentDirty();
void setEnvironmentDirtyIf(bool condition);
bool takeEnvironmentDirty();
