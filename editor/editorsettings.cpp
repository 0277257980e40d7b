/*
 * Turns the font settings into a QFont, compares them, and feeds the definitions directory into
 * the syntax repository that MimeDatabase owns.
 */
#include "editor/editorsettings.h"

#include <KSyntaxHighlighting/Repository>

#include <QDir>
#include <QStandardPaths>

namespace Scrivel {

QFont FontSettings::font() const
{
    QFont f(family.isEmpty() ? QStringLiteral("Monospace") : family);
    f.setStyleHint(QFont::TypeWriter);
    // A size of 10 at zoom 150 gives 15 points; a zoom of 0 or less counts as 1 percent, and the
    // result is raised to at least 1 point.
    const double points = fontSize * qMax(fontZoom, 1) / 100.0;
    f.setPointSizeF(qMax(points, 1.0));
    f.setStyleStrategy(antialias ? QFont::PreferAntialias : QFont::NoAntialias);
    return f;
}

bool FontSettings::operator==(const FontSettings &o) const
{
    return antialias == o.antialias && fontSize == o.fontSize && fontZoom == o.fontZoom && family == o.family
        && colourScheme == o.colourScheme;
}

void HighlighterSettings::guessFallbackDefinitionFilesPath()
{
    const QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                 QStringLiteral("org.kde.syntax-highlighting/syntax"),
                                                 QStandardPaths::LocateDirectory);
    m_fallbackDefinitionFilesPath = found;
}

MimeDatabase::MimeDatabase() : m_repository(std::make_unique<KSyntaxHighlighting::Repository>()) {}

MimeDatabase::~MimeDatabase() = default;

void initSyntaxHighlighter(MimeDatabase *database, const HighlighterSettings &settings)
{
    if (!database)
        return;
    const QString dir = settings.definitionFilesPath();
    // A directory holding "syntax/" (or being one) adds its definitions to
    // the built-in ones.
    if (!dir.isEmpty() && QDir(dir).exists()) {
        QDir d(dir);
        // The repository looks for a "syntax" directory below each search path, so for
        // ".../data/syntax" the parent ".../data" is what has to be added.
        if (d.dirName() == QLatin1String("syntax"))
            d.cdUp();
        database->repository()->addCustomSearchPath(d.absolutePath());
    }
}

} // namespace Scrivel
