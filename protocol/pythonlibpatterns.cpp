#include "protocol/pythonlibpatterns.h"

#include "common/envswitches.h"

#include <QStringList>

namespace {

const QString versionPart = QStringLiteral("[0-9\\.\\-]*");
const QString librarySuffix = QStringLiteral("\\.so");

QRegExp pattern(const QString &text)
{
    return QRegExp(text, Qt::CaseSensitive, QRegExp::RegExp);
}

} // namespace

QList<QRegExp> pythonCustomLibraryRegexes()
{
    QList<QRegExp> patterns;
    const QString value = envString(envSwitchName("PYTHON_CUSTOM_LIBRARY_REGEXES"));
    if (!value.isEmpty()) {
        // Empty parts are kept: an empty pattern matches every name.
        for (const QString &part : value.split(QLatin1Char(':')))
            patterns.append(pattern(part));
    }
    return patterns;
}

QList<QRegExp> pythonInterpreterLibraryRegexes()
{
    QList<QRegExp> patterns = pythonCustomLibraryRegexes();
    patterns.append(pattern(QLatin1String("libc") + versionPart + librarySuffix));
    patterns.append(pattern(QLatin1String("libpthread") + versionPart + librarySuffix));
    patterns.append(pattern(QLatin1String("libpython") + versionPart + QLatin1String("[dmu]{0,3}")
                            + librarySuffix));
    patterns.append(pattern(QLatin1String("corvethpythondebugging") + versionPart
                            + QLatin1String("(_tracerefs)?") + librarySuffix));
    return patterns;
}

QList<QRegExp> pythonSystemLibraryRegexes()
{
    QList<QRegExp> patterns = pythonCustomLibraryRegexes();
    patterns.append(pattern(QStringLiteral("ld-linux.*.so")));
    static const char *const names[] = {"libc",       "libdl",   "libexpat", "libm",
                                        "libpthread", "libutil", "libz",     "linux-vdso"};
    for (const char *name : names)
        patterns.append(pattern(QLatin1String(name) + versionPart + librarySuffix));
    patterns.append(pattern(QLatin1String("libpython") + versionPart + QLatin1String("[dmu]{0,3}")
                            + librarySuffix));
    return patterns;
}

bool matchesLibraryRegexes(const QString &name, const QList<QRegExp> &patterns)
{
    if (name.isEmpty())
        return true;
    // Local copies: a QRegExp keeps match state, and the process-wide lists
    // may be asked from several threads.
    const QRegExp sharedLibraryEnding(QStringLiteral("\\.so[0-9\\.]*$"));
    const bool sharedLibrary = name.indexOf(sharedLibraryEnding) != -1;
    for (QRegExp p : patterns) {
        if (name.indexOf(p) != -1)
            return true;
        if (!sharedLibrary)
            return true;
    }
    return false;
}

bool isPythonInterpreterLibrary(const QString &name)
{
    static const QList<QRegExp> patterns = pythonInterpreterLibraryRegexes();
    return matchesLibraryRegexes(name, patterns);
}

bool isPythonSystemLibrary(const QString &name)
{
    static const QList<QRegExp> patterns = pythonSystemLibraryRegexes();
    return matchesLibraryRegexes(name, patterns);
}
