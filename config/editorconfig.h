#pragma once

// The code viewer's settings, shared by the debugger and the profiler: tab
// width, static checking, the external editor, the font (family, size,
// zoom, anti-aliasing), visible whitespace, vi-style editing and the colour
// scheme. The configuration creates one as its child, offers it the
// entries of the blocks "editor" and "fonts" while a file is read, lets it
// write them back, and routes its change and unknown-entry signals.
//
// Every slot stores its value and announces its notice every time; reading
// a file announces nothing. The font zoom lives in memory only, and "use
// fake vim" is read but never written.

#include <QMap>
#include <QObject>
#include <QString>

#include <memory>

class EditorFontCatalogue;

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
    // False when the block is neither "editor" nor "fonts"; a key these
    // blocks do not know goes to unrecognised, is kept as read and written
    // back (a later version's setting survives this one), and the answer is
    // true.
    bool readConfigValue(const QString &block, const QString &key, const QString &value);
    // Sets the stored keys of both blocks in the table (nothing removed).
    void writeConfig(BlockTable &table) const;
    // Upgrade after reading a file of that version.
    void upgrade(int version);

    int tabSize() const { return m_tabSize; }
    bool isLintEnabled() const { return m_lintEnabled; }
    // With expand, every %NAME% replaced by that environment variable and
    // blanks trimmed at both ends; without, the setting as stored.
    QString externalEditor(bool expand = false) const;
    // Percent.
    int fontZoom() const { return m_fontZoom; }
    bool showWhitespace() const { return m_showWhitespace; }
    bool useFakeVim() const { return m_useFakeVim; }
    // The colour-scheme setting when resolve is false or the setting is
    // empty; else the style file to load: "/..." is an absolute path,
    // ":name" a file of the installation's "styles" directory and any other
    // name a file of the user's "styles" directory (".xml" added when
    // missing); a missing file gives the installation's
    // "styles/default.xml", with a warning.
    QString colourSchemeFile(bool resolve = false) const;
    int fontSize() const { return m_fontSize; }
    QString fontFamily() const { return m_fontFamily; }
    bool antiAliasCodeViewer() const { return m_antiAliasCodeViewer; }

    // The schemes that can be chosen: setting value (":name.xml" for the
    // installation's, "name.xml" for the user's) to the style file's path.
    QMap<QString, QString> availableColourSchemes() const;
    // The scheme to use, loaded on first use and kept until the setting is
    // set or read again or the defaults are restored. An empty setting
    // gives the built-in scheme; a file that cannot be loaded gives it too,
    // with a warning.
    const Scrivel::ColorScheme &colourScheme() const;
    // "Morvane Classic": the editor's default scheme with search results on
    // yellow, styles 14, 19 and 43 in bold and 23 and 26 in dark grey.
    static Scrivel::ColorScheme builtInColourScheme();

    // The family draws "0", "a" and "A" at the current font size.
    bool isUsableFont(const QString &family) const;
    // The default-font rule (GUI applications only): sets the family,
    // without a notice.
    void chooseDefaultFontFamily();
    // The fonts the rule and the upgrade look at; null (the default) for
    // Qt's font database. Not owned.
    void setFontCatalogue(const EditorFontCatalogue *catalogue) { m_fontCatalogue = catalogue; }

public slots:
    void setTabSize(int size);
    void setLintEnabled(bool b);
    void setExternalEditor(const QString &command);
    void setFontZoom(int percent);
    void setShowWhitespace(bool on);
    void setUseFakeVim(bool on);
    void setColourSchemeFile(const QString &setting);
    void setFontSize(int size);
    void setFontFamily(const QString &family);
    void setAntiAliasCodeViewer(bool on);

signals:
    void editorConfigChanged();
    void editorConfigChanged(QString block);
    void unrecognised(QString block, QString key, QString value);

private:
    const EditorFontCatalogue &fontCatalogue() const;
    void dropCachedColourScheme();

    int m_tabSize = 0;
    bool m_lintEnabled = false;
    QString m_externalEditor;
    int m_fontZoom = 0;
    bool m_showWhitespace = false;
    bool m_useFakeVim = false;
    QString m_colourSchemeFile;
    mutable std::unique_ptr<Scrivel::ColorScheme> m_colourScheme;
    int m_fontSize = 0;
    QString m_fontFamily;
    bool m_antiAliasCodeViewer = false;
    const EditorFontCatalogue *m_fontCatalogue = nullptr;
    // Keys of the two blocks this version does not know, as read.
    BlockTable m_keptEntries;
};
