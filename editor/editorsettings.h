#pragma once

// The settings a text widget is configured with: fonts and colour scheme,
// fixed display values, tabs, and the shared highlighter settings with the
// file-type database that picks a syntax definition for a file name.

#include "editor/colorscheme.h"

#include <QFont>
#include <QString>

#include <memory>

namespace KSyntaxHighlighting {
class Repository;
}

namespace Scrivel {

class FontSettings
{
public:
    bool antialias = true;
    int fontSize = 10;
    // Percent of fontSize.
    int fontZoom = 100;
    QString family;
    // The colour scheme the text is drawn in: plain text, the current line
    // and search results take its colours where it gives them; an empty
    // scheme leaves the highlighter theme's own.
    ColorScheme colourScheme;

    // The font the text is drawn in, zoom applied (never below 1 point).
    QFont font() const;
    bool operator==(const FontSettings &o) const;
    bool operator!=(const FontSettings &o) const { return !(*this == o); }
};

class DisplaySettings
{
public:
    bool displayLineNumbers = true;
    bool textWrapping = false;
    bool showWrapColumn = false;
    int wrapColumn = 80;
    bool visualizeWhitespace = false;
    bool displayFoldingMarkers = true;
    bool highlightCurrentLine = true;
    bool highlightBlocks = false;
    bool animateMatchingParentheses = false;
    bool markTextChanges = false;
    bool autoFoldFirstComment = false;
    bool centerCursorOnScroll = false;
};

class TabSettings
{
public:
    int tabSize = 8;
    int indentSize = 4;
    bool spacesForTabs = false;
};

// Where the syntax definitions come from. The definitions directory is
// searched before the definitions installed on the system.
class HighlighterSettings
{
public:
    HighlighterSettings() = default;
    void setDefinitionFilesPath(const QString &path) { m_definitionFilesPath = path; }
    QString definitionFilesPath() const { return m_definitionFilesPath; }
    // The directory of the definitions installed on the system, used when
    // no definitions directory was given or it does not exist.
    void guessFallbackDefinitionFilesPath();
    QString fallbackDefinitionFilesPath() const { return m_fallbackDefinitionFilesPath; }
    void setAlertWhenNoDefinition(bool on) { m_alertWhenNoDefinition = on; }
    bool alertWhenNoDefinition() const { return m_alertWhenNoDefinition; }

private:
    QString m_definitionFilesPath;
    QString m_fallbackDefinitionFilesPath;
    bool m_alertWhenNoDefinition = false;
};

// The file-type database: the process-wide repository of syntax
// definitions and themes.
class MimeDatabase
{
public:
    MimeDatabase();
    ~MimeDatabase();
    MimeDatabase(const MimeDatabase &) = delete;
    MimeDatabase &operator=(const MimeDatabase &) = delete;

    KSyntaxHighlighting::Repository *repository() const { return m_repository.get(); }

private:
    std::unique_ptr<KSyntaxHighlighting::Repository> m_repository;
};

// Loads the definitions of the settings' directory into the database.
void initSyntaxHighlighter(MimeDatabase *database, const HighlighterSettings &settings);

} // namespace Scrivel
