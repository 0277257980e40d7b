/*
 * Builds the editor's default colour scheme and reads schemes from XML style files. Loading starts
 * from a copy of the default formats, lets readSchemeFile() walk the root element and readStyle()
 * replace one entry for each known style, and takes the result over once the whole file has been
 * read without error. Reading just a scheme's name uses the same function but stops at the root
 * element. The helpers return false with an error text on bad input, while an unknown style or
 * element is skipped and is no error.
 */
#include "editor/colorscheme.h"

#include <QCoreApplication>
#include <QFile>
#include <QXmlStreamReader>

namespace Scrivel {
namespace {

const char *const schemeElement = "style-scheme";

// The style of a name in a style file; "Text" is plain text.
bool styleOfName(const QString &name, TextStyle &style)
{
    // Handled apart because C_TEXT is also what the test below takes as "name not known".
    if (name == QLatin1String("Text")) {
        style = C_TEXT;
        return true;
    }
    style = Constants::styleFromName(name.toLatin1().constData());
    return style != C_TEXT;
}

// Accepts exactly "true" and "false"; "1" or "True" is refused, and value is then left alone.
bool readBool(const QStringRef &text, bool &value)
{
    if (text == QLatin1String("true")) {
        value = true;
        return true;
    }
    if (text == QLatin1String("false")) {
        value = false;
        return true;
    }
    return false;
}

bool readColour(const QXmlStreamAttributes &attributes, const char *name, QColor &colour, QString &error)
{
    const QString attribute = QLatin1String(name);
    // A missing attribute is no error: the colour stays as the caller made it, which is invalid
    // and stands for "not set". An attribute that is present but empty does fail.
    if (!attributes.hasAttribute(attribute))
        return true;
    const QString text = attributes.value(attribute).toString();
    colour = QColor(text);
    if (!colour.isValid()) {
        error = QCoreApplication::translate("Scrivel::ColorScheme", "invalid colour \"%1\"").arg(text);
        return false;
    }
    return true;
}

// One "style" element into the format table.
bool readStyle(QXmlStreamReader &reader, QMap<TextStyle, Format> &formats, QString &error)
{
    // Taken while the reader still stands on the start tag; skipping the element moves it on.
    const QXmlStreamAttributes attributes = reader.attributes();
    const QString name = attributes.value(QLatin1String("name")).toString();
    TextStyle style = C_TEXT;
    if (!styleOfName(name, style)) {
        // Styles of other versions are passed over.
        reader.skipCurrentElement();
        return true;
    }
    // Built from nothing, not from the default entry. A "Keyword" style with just bold="true"
    // therefore ends up bold and without the default keyword colour.
    Format format;
    QColor foreground;
    QColor background;
    if (!readColour(attributes, "foreground", foreground, error) || !readColour(attributes, "background", background, error))
        return false;
    format.setForeground(foreground);
    format.setBackground(background);
    for (const char *flag : {"bold", "italic"}) {
        const QString attribute = QLatin1String(flag);
        if (!attributes.hasAttribute(attribute))
            continue;
        bool value = false;
        if (!readBool(attributes.value(attribute), value)) {
            error = QCoreApplication::translate("Scrivel::ColorScheme", "invalid value \"%1\" of \"%2\"")
                        .arg(attributes.value(attribute).toString(), attribute);
            return false;
        }
        if (attribute == QLatin1String("bold"))
            format.setBold(value);
        else
            format.setItalic(value);
    }
    // Replaces the default entry, or an earlier one of the same name: the last of several wins.
    formats.insert(style, format);
    // Moves on to the end tag, so that the caller's next read finds the following sibling and not
    // a child of this element.
    reader.skipCurrentElement();
    return true;
}

// Reads the file's scheme element: its name and, when formats is given,
// its styles.
bool readSchemeFile(const QString &fileName, QString &displayName, QMap<TextStyle, Format> *formats, QString &error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    QXmlStreamReader reader(&file);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String(schemeElement)) {
        // A malformed or empty file has a reader error to show; a well-formed file with another
        // root element gets the plain text.
        error = reader.hasError() ? reader.errorString()
                                  : QCoreApplication::translate("Scrivel::ColorScheme", "not a style scheme");
        return false;
    }
    displayName = reader.attributes().value(QLatin1String("name")).toString();
    // The name is known here, so the rest of the file is neither read nor checked.
    if (!formats)
        return true;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("style")) {
            if (!readStyle(reader, *formats, error))
                return false;
        } else {
            reader.skipCurrentElement();
        }
    }
    // The loop above ends in the same way at the closing root tag and at a syntax error; this
    // tells them apart.
    if (reader.hasError()) {
        error = QStringLiteral("%1 (line %2)").arg(reader.errorString()).arg(reader.lineNumber());
        return false;
    }
    return true;
}

} // namespace

// An invalid QColor() in a format means that the style does not set that colour: a link, for
// instance, gives a foreground and no background.
ColorScheme ColorScheme::defaultScheme()
{
    ColorScheme scheme;
    scheme.setDisplayName(QCoreApplication::translate("Scrivel::ColorScheme", "Default"));
    scheme.setFormatFor(C_TEXT, Format(QColor(Qt::black), QColor(Qt::white)));
    scheme.setFormatFor(C_LINK, Format(QColor(Qt::blue), QColor()));
    scheme.setFormatFor(C_SELECTION, Format(QColor(Qt::white), QColor(0x30, 0x8c, 0xc6)));
    scheme.setFormatFor(C_LINE_NUMBER, Format(QColor(0x9f, 0x9d, 0x9a), QColor(0xf4, 0xf4, 0xf4)));
    scheme.setFormatFor(C_SEARCH_RESULT, Format(QColor(), QColor(0xff, 0xef, 0x0b)));
    scheme.setFormatFor(C_CURRENT_LINE, Format(QColor(), QColor(0xee, 0xf1, 0xf7)));
    scheme.setFormatFor(C_NUMBER, Format(QColor(0x00, 0x00, 0x80), QColor()));
    scheme.setFormatFor(C_STRING, Format(QColor(0x00, 0x80, 0x00), QColor()));
    scheme.setFormatFor(C_TYPE, Format(QColor(0x80, 0x00, 0x80), QColor()));
    scheme.setFormatFor(C_FUNCTION, Format(QColor(0x00, 0x67, 0x7c), QColor()));
    scheme.setFormatFor(C_KEYWORD, Format(QColor(0x80, 0x80, 0x00), QColor()));
    scheme.setFormatFor(C_PREPROCESSOR, Format(QColor(0x00, 0x00, 0x80), QColor()));
    scheme.setFormatFor(C_COMMENT, Format(QColor(0x00, 0x80, 0x00), QColor()));
    scheme.setFormatFor(C_DOXYGEN_COMMENT, Format(QColor(0x00, 0x00, 0x80), QColor()));
    scheme.setFormatFor(C_WARNING, Format(QColor(0xc0, 0x80, 0x00), QColor()));
    scheme.setFormatFor(C_ERROR, Format(QColor(Qt::red), QColor()));
    // The profiler's colour of a line that holds all the time shown: warm,
    // apart from the selection's and the current line's colours, so that a
    // busy line never looks chosen.
    scheme.setFormatFor(C_PROFILER_HIGHLIGHT, Format(QColor(), QColor(0xff, 0xc8, 0x80)));
    // Sixteen region colours that stay apart from one another.
    static const QRgb regions[16] = {
        qRgb(31, 119, 180), qRgb(255, 127, 14), qRgb(44, 160, 44), qRgb(214, 39, 40),
        qRgb(148, 103, 189), qRgb(140, 86, 75), qRgb(227, 119, 194), qRgb(127, 127, 127),
        qRgb(188, 189, 34), qRgb(23, 190, 207), qRgb(174, 199, 232), qRgb(255, 187, 120),
        qRgb(152, 223, 138), qRgb(255, 152, 150), qRgb(197, 176, 213), qRgb(196, 156, 148),
    };
    // Relies on the region styles having consecutive values from C_REGION_0 on.
    for (int n = 0; n < 16; ++n)
        scheme.setFormatFor(TextStyle(C_REGION_0 + n), Format(QColor(regions[n]), QColor()));
    return scheme;
}

void ColorScheme::clear()
{
    // The error text of the last load() is kept.
    m_displayName.clear();
    m_formats.clear();
}

bool ColorScheme::load(const QString &fileName)
{
    QString name;
    // Work is done on local copies, as readSchemeFile() may have replaced some formats before it
    // fails.
    QMap<TextStyle, Format> formats = defaultScheme().m_formats;
    QString error;
    if (!readSchemeFile(fileName, name, &formats, error)) {
        m_errorString = error;
        return false;
    }
    // Comes from the file even when it names none; the name is then empty and not "Default".
    m_displayName = name;
    m_formats = formats;
    m_errorString.clear();
    return true;
}

QString ColorScheme::readNameOfScheme(const QString &fileName)
{
    QString name;
    QString error;
    // The reason for a failure is dropped. A file damaged after its root tag still yields its name
    // here, although load() refuses it.
    if (!readSchemeFile(fileName, name, nullptr, error))
        return QString();
    return name;
}

} // namespace Scrivel
