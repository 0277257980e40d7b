#pragma once

// The code viewer's settings, shared by the debugger and the profiler, as
// the configuration holds them: the entries of the blocks "editor" and
// "fonts" of the user configuration file. The configuration creates one as
// its child, offers it every entry of those blocks while a file is read,
// lets it write them back, and routes its change and unknown-entry signals.
//
// The entries of its blocks are kept as read and written back unchanged;
// the typed settings the code views read are views of those entries, with
// their defaults where an entry is missing. The font zoom lives in memory
// only.

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

namespace Scrivel {
class ColorScheme;
}

class EditorConfig : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(EditorConfig)

public:
    typedef QMap<QString, QString> Block;
    typedef QMap<QString, Block> BlockTable;

    explicit EditorConfig(QObject *parent = nullptr);
    ~EditorConfig() override;

    // Back to the defaults; emits nothing.
    void setDefaults();
    // True when the block is "editor" or "fonts" (the entry is kept);
    // false for any other block.
    bool readConfigValue(const QString &block, const QString &key, const QString &value);
    // Sets the kept entries of both blocks in the table (nothing removed).
    void writeConfig(BlockTable &table) const;
    // Upgrade after reading a file of that version.
    void upgrade(int version);

    // One kept entry; a null text when there is none.
    QString value(const QString &block, const QString &key) const;

    // "editor" / "lint enabled": whether static code checks run
    // automatically. True unless the kept entry reads as no ("yes" or
    // "true" in any letter case are true).
    bool isLintEnabled() const;

    // "editor" / "tab size": default 8; an entry that is not a number
    // above 0 reads as the default.
    int tabSize() const;
    // "editor" / "show whitespace": default off.
    bool showWhitespace() const;
    // "fonts" / "size": default 10, likewise.
    int fontSize() const;
    // "fonts" / "family": default the program's fixed-width family.
    QString fontFamily() const;
    // "fonts" / "antialias": default on.
    bool antialias() const;
    // Percent; 100 unless set. Not written to the file.
    int fontZoom() const { return m_fontZoom; }
    // "editor" / "colour scheme": the name of the code viewer's colour
    // scheme; empty for the built-in one.
    QString colourScheme() const;
    // The style file of the colour-scheme setting: with resolve false, or
    // for an empty setting, the setting itself. Else "/..." is an absolute
    // path, ":name" a file of the installation's "styles" directory and any
    // other name a file of the user's "styles" directory (".xml" added when
    // missing); a file that does not exist gives the installation's
    // "styles/default.xml", with a warning.
    QString colourSchemeFile(bool resolve) const;
    // The colour scheme of the code viewer, loaded from the style file on
    // first use and kept until the setting is read again or the defaults
    // are restored. An empty setting gives the built-in scheme; a file that
    // cannot be loaded gives it too, with the warning "Error in editor style
    // file ".
    const Scrivel::ColorScheme &loadedColourScheme() const;
    // "Morvane Classic": the editor's default scheme with search results on
    // yellow, types, functions and declarations in bold and comments in
    // dark grey.
    static Scrivel::ColorScheme builtInColourScheme();
    // "editor" / "external": the external editor command, with every
    // %NAME% replaced by the value of that environment variable.
    QString externalEditor() const;

public slots:
    // Keeps the entry as "yes" or "no" and announces "lint enabled", every
    // time.
    void setLintEnabled(bool b);
    // Store the value and announce "editor", on which every code editor
    // re-reads its settings.
    void setFontZoom(int percent);
    void setShowWhitespace(bool on);

signals:
    void editorConfigChanged();
    void editorConfigChanged(QString block);
    void unrecognised(QString block, QString key, QString value);

private:
    bool flag(const QString &block, const QString &key, bool defaultValue) const;
    int positiveNumber(const QString &block, const QString &key, int defaultValue) const;

    void dropCachedColourScheme();

    BlockTable m_blocks;
    int m_fontZoom = 100;
    mutable std::unique_ptr<Scrivel::ColorScheme> m_colourScheme;
};
