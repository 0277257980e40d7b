#include "common/sourcelanguage.h"

#include <QCoreApplication>

namespace {

struct LanguageWords {
    const char *name;
    const char *displayName;
};

const LanguageWords kLanguages[] = {
    { "auto", QT_TRANSLATE_NOOP("QCoreApplication", "Auto") },
    { "c", QT_TRANSLATE_NOOP("QCoreApplication", "C") },
    { "c++", QT_TRANSLATE_NOOP("QCoreApplication", "C++") },
    { "fortran", QT_TRANSLATE_NOOP("QCoreApplication", "Fortran") },
    { "upc", QT_TRANSLATE_NOOP("QCoreApplication", "UPC") },
    { "python", QT_TRANSLATE_NOOP("QCoreApplication", "Python") },
    { "unknown", QT_TRANSLATE_NOOP("QCoreApplication", "Unknown") },
};

constexpr int kLanguageCount = int(sizeof(kLanguages) / sizeof(kLanguages[0]));

bool validLanguage(int language)
{
    return language >= 0 && language < kLanguageCount;
}

} // namespace

QString languageName(int language)
{
    if (!validLanguage(language))
        return QString(QLatin1String(""));
    return QLatin1String(kLanguages[language].name);
}

SourceLanguage languageFromName(const QString &name)
{
    const QString word = name.toLower();
    if (word.isEmpty())
        return LanguageAuto;
    for (int i = 0; i < kLanguageCount; ++i) {
        if (word == QLatin1String(kLanguages[i].name))
            return SourceLanguage(i);
    }
    return LanguageUnknown;
}

QString languageDisplayName(int language)
{
    if (!validLanguage(language))
        return QString(QLatin1String(""));
    return QCoreApplication::translate("QCoreApplication", kLanguages[language].displayName);
}

SourceLanguage languageFromDisplayName(const QString &displayName)
{
    for (int i = 0; i < kLanguageCount; ++i) {
        if (displayName == languageDisplayName(i))
            return SourceLanguage(i);
    }
    return LanguageUnknown;
}

bool isPythonFile(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".py"), Qt::CaseSensitive);
}
