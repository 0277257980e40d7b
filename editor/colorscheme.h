#pragma once

// A colour scheme of the editor: a display name and a format for each text
// style it defines. Schemes are plain values.
//
// Style files are XML:
//
//   <style-scheme version="1.0" name="Dark">
//     <style name="Text" foreground="#e0e0e0" background="#202020"/>
//     <style name="Comment" foreground="#808080" italic="true"/>
//     <style name="Keyword" bold="true"/>
//   </style-scheme>
//
// Style names are those of Constants::styleFromName (and "Text" for plain
// text); colours are anything QColor reads ("#rrggbb", "#aarrggbb", SVG
// colour names); "bold" and "italic" are "true" or "false". A loaded file
// starts from the default scheme, so styles it does not name keep their
// default formats.

#include "editor/format.h"
#include "editor/textstyles.h"

#include <QMap>
#include <QString>

namespace Scrivel {

class ColorScheme
{
public:
    // An empty scheme: no display name, no styles.
    ColorScheme() = default;

    // The editor's default scheme: plain text, the marks of the editor and
    // sixteen distinct region colours (C_REGION_0 to C_REGION_15).
    static ColorScheme defaultScheme();

    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &name) { m_displayName = name; }

    bool isEmpty() const { return m_formats.isEmpty(); }
    bool contains(TextStyle style) const { return m_formats.contains(style); }
    // The style's format; a default Format (invalid colours) when the
    // scheme does not define it.
    Format formatFor(TextStyle style) const { return m_formats.value(style); }
    void setFormatFor(TextStyle style, const Format &format) { m_formats.insert(style, format); }
    void clear();

    // Reads a style file: the default scheme, then the file's name and
    // styles. False, with the scheme unchanged, when the file cannot be
    // opened or is not a well-formed style file; errorString() says why.
    bool load(const QString &fileName);
    QString errorString() const { return m_errorString; }

    // The display name stored in a style file; empty when the file cannot
    // be read or names none.
    static QString readNameOfScheme(const QString &fileName);

    bool operator==(const ColorScheme &other) const
    {
        return m_displayName == other.m_displayName && m_formats == other.m_formats;
    }
    bool operator!=(const ColorScheme &other) const { return !(*this == other); }

private:
    QString m_displayName;
    QMap<TextStyle, Format> m_formats;
    QString m_errorString;
};

} // namespace Scrivel
