#include "config/editorconfig.h"

#include "common/productpaths.h"
#include "common/textexpansion.h"
#include "config/argparser.h"
#include "config/editorfontcatalogue.h"
#include "config/sharedhelpers.h"
#include "editor/colorscheme.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>

namespace {

const QString editorConfigEditorBlock = QStringLiteral("editor");
const QString editorConfigFontsBlock = QStringLiteral("fonts");

// The warnings of the code viewer's settings are written only in an
// interactive run.
bool editorConfigWarns()
{
    const ArgParser *parser = ArgParser::instance();
    return !parser || parser->isInteractive();
}

QString editorStylesDirectoryBelow(const QString &base)
{
    return base + QStringLiteral("/styles/");
}

// Bools in configuration files: true when the lower-cased text is "yes" or
// "true".
bool editorConfigBool(const QString &text)
{
    const QString lower = text.toLower();
    return lower == QLatin1String("yes") || lower == QLatin1String("true");
}

QString editorConfigYesNo(bool on)
{
    return on ? QStringLiteral("yes") : QStringLiteral("no");
}

// Decimal; a text that is not a number gives 0.
int editorConfigInt(const QString &text)
{
    return text.toInt(nullptr, 10);
}

// The families the default-font rule prefers; the one nearest the end wins.
const QStringList &editorPreferredFontFamilies()
{
    static const QStringList families{QStringLiteral("Bitstream Terminal"), QStringLiteral("Monospace"),
                                      QStringLiteral("Typewriter"),         QStringLiteral("FreeMono"),
                                      QStringLiteral("Lucidatypewriter"),   QStringLiteral("LucidaTypewriter"),
                                      QStringLiteral("Consolas"),           QStringLiteral("Lucida Console"),
                                      QStringLiteral("Courier New")};
    return families;
}

int editorFontScore(const EditorFontFacts &facts)
{
    int score = facts.fixedPitch ? 512 : 0;
    if (facts.smoothlyScalable)
        score += 128;
    else if (facts.scalable)
        score += 64;
    if (facts.smoothTenPointsInEveryStyle)
        score += 256;
    if (facts.boldStyle)
        score += 32;
    if (facts.italicStyle)
        score += 16;
    return score;
}

} // namespace

EditorConfig::EditorConfig(QObject *parent) : QObject(parent)
{
}

EditorConfig::~EditorConfig() = default;

const EditorFontCatalogue &EditorConfig::fontCatalogue() const
{
    return m_fontCatalogue ? *m_fontCatalogue : EditorFontCatalogue::system();
}

void EditorConfig::setDefaults()
{
    m_keptEntries.clear();
    m_tabSize = 8;
    m_lintEnabled = true;
    m_externalEditor.clear();
    m_fontZoom = 100;
    m_showWhitespace = false;
    m_useFakeVim = false;
    m_colourSchemeFile = QStringLiteral(":default.xml");
    dropCachedColourScheme();
    m_fontSize = 10;
    chooseDefaultFontFamily();
    m_antiAliasCodeViewer = true;
}

bool EditorConfig::readConfigValue(const QString &block, const QString &key, const QString &value)
{
    if (block == editorConfigEditorBlock) {
        if (key == QLatin1String("tab size"))
            m_tabSize = editorConfigInt(value);
        else if (key == QLatin1String("external"))
            m_externalEditor = value;
        else if (key == QLatin1String("lint enabled"))
            m_lintEnabled = editorConfigBool(value);
        else if (key == QLatin1String("show whitespace"))
            m_showWhitespace = editorConfigBool(value);
        else if (key == QLatin1String("use fake vim"))
            m_useFakeVim = editorConfigBool(value);
        else if (key == QLatin1String("colour scheme")) {
            m_colourSchemeFile = value;
            dropCachedColourScheme();
        } else {
            m_keptEntries[block].insert(key, value);
            emit unrecognised(block, key, value);
        }
        return true;
    }
    if (block == editorConfigFontsBlock) {
        if (key == QLatin1String("family"))
            m_fontFamily = value;
        else if (key == QLatin1String("size"))
            m_fontSize = editorConfigInt(value);
        else if (key == QLatin1String("antialias"))
            m_antiAliasCodeViewer = editorConfigBool(value);
        else {
            m_keptEntries[block].insert(key, value);
            emit unrecognised(block, key, value);
        }
        return true;
    }
    return false;
}

void EditorConfig::writeConfig(BlockTable &table) const
{
    Block &editor = table[editorConfigEditorBlock];
    editor.insert(QStringLiteral("tab size"), QString::number(m_tabSize));
    editor.insert(QStringLiteral("lint enabled"), editorConfigYesNo(m_lintEnabled));
    editor.insert(QStringLiteral("external"), m_externalEditor);
    editor.insert(QStringLiteral("show whitespace"), editorConfigYesNo(m_showWhitespace));
    editor.insert(QStringLiteral("colour scheme"), m_colourSchemeFile);
    Block &fonts = table[editorConfigFontsBlock];
    fonts.insert(QStringLiteral("size"), QString::number(m_fontSize));
    fonts.insert(QStringLiteral("family"), m_fontFamily);
    fonts.insert(QStringLiteral("antialias"), editorConfigYesNo(m_antiAliasCodeViewer));
    writeKeptConfigEntries(m_keptEntries, table, [](const QString &) { return true; });
}

void EditorConfig::upgrade(int version)
{
    // Fonts can be judged only in a GUI application; a console run keeps the
    // stored font as it is.
    const bool fontsKnown = qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
    if (version >= 1 && fontsKnown) {
        if (!isUsableFont(m_fontFamily) || !fontCatalogue().families().contains(m_fontFamily)) {
            chooseDefaultFontFamily();
            m_fontSize = 10;
        }
    }
    if (version <= 0 && fontsKnown && (m_fontFamily == QLatin1String("fixed") || m_fontFamily == QLatin1String("Fixed")))
        chooseDefaultFontFamily();
    if (version <= 17) {
        const QString program = m_externalEditor.section(QLatin1Char('/'), -1);
        if (program == QLatin1String("xdg-open"))
            m_externalEditor.clear();
    }
}

bool EditorConfig::isUsableFont(const QString &family) const
{
    return !family.isEmpty() && fontCatalogue().isUsable(family, m_fontSize);
}

void EditorConfig::chooseDefaultFontFamily()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    const EditorFontCatalogue &catalogue = fontCatalogue();
    const QStringList families = catalogue.families();
    const QStringList &preferred = editorPreferredFontFamilies();
    QString choice;
    int best = 0;
    for (const QString &family : families) {
        const int position = preferred.indexOf(family);
        const int score = position >= 0 && isUsableFont(family) ? 768 + position : 0;
        if (score > best) {
            best = score;
            choice = family;
        }
    }
    if (choice.isEmpty()) {
        best = 0;
        for (const QString &family : families) {
            const int score = editorFontScore(catalogue.facts(family));
            if (score > best && isUsableFont(family)) {
                best = score;
                choice = family;
            }
        }
    }
    if (choice.isEmpty()) {
        if (editorConfigWarns())
            qWarning("Can't find a suitable fixed width font for the code viewer.");
        // Qt marks it obsolete without a replacement that names the same
        // family on every platform; it is what the editor fell back on.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        choice = QFont().lastResortFamily();
        QT_WARNING_POP
    }
    m_fontFamily = choice;
}

QString EditorConfig::externalEditor(bool expand) const
{
    return expand ? expandEnvironmentVariables(m_externalEditor) : m_externalEditor;
}

QString EditorConfig::colourSchemeFile(bool resolve) const
{
    const QString setting = m_colourSchemeFile;
    if (!resolve || setting.isEmpty())
        return setting;
    const QString resources = ProductPaths::instance()->resourceDirectory();
    const QString fallback = editorStylesDirectoryBelow(resources) + QStringLiteral("default.xml");
    const bool warn = editorConfigWarns();
    if (setting.startsWith(QLatin1Char('/'))) {
        if (QFileInfo::exists(setting))
            return setting;
        if (warn)
            qWarning() << "Editor style file" << setting << "does not exist on the local filesystem. Using fallback.";
        return fallback;
    }
    QString name = setting;
    if (!name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
        name += QStringLiteral(".xml");
    QString directory;
    if (name.startsWith(QLatin1Char(':'))) {
        name.remove(0, 1);
        directory = editorStylesDirectoryBelow(resources);
    } else {
        directory = editorStylesDirectoryBelow(ProductPaths::instance()->userConfigDirectory());
    }
    if (QFileInfo::exists(directory + name))
        return directory + name;
    if (warn)
        qWarning() << "Editor style file" << name << "not found in" << directory << ". Using fallback.";
    return fallback;
}

QMap<QString, QString> EditorConfig::availableColourSchemes() const
{
    QMap<QString, QString> schemes;
    auto addFrom = [&schemes](const QString &directory, const QString &prefix) {
        const QDir dir(directory);
        if (!dir.exists())
            return;
        const QStringList names = dir.entryList(QDir::Files | QDir::Readable, QDir::Name);
        for (const QString &name : names) {
            if (name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive))
                schemes.insert(prefix + name, directory + name);
        }
    };
    addFrom(editorStylesDirectoryBelow(ProductPaths::instance()->resourceDirectory()), QStringLiteral(":"));
    addFrom(editorStylesDirectoryBelow(ProductPaths::instance()->userConfigDirectory()), QString());
    return schemes;
}

const Scrivel::ColorScheme &EditorConfig::colourScheme() const
{
    if (m_colourScheme)
        return *m_colourScheme;
    const QString path = colourSchemeFile(true);
    Scrivel::ColorScheme scheme;
    if (path.isEmpty()) {
        scheme = builtInColourScheme();
    } else if (!scheme.load(path)) {
        if (editorConfigWarns())
            qWarning() << "Error in editor style file" << path << ". Falling back to Kyr-classic.";
        scheme = builtInColourScheme();
    }
    m_colourScheme = std::make_unique<Scrivel::ColorScheme>(scheme);
    return *m_colourScheme;
}

Scrivel::ColorScheme EditorConfig::builtInColourScheme()
{
    Scrivel::ColorScheme scheme = Scrivel::ColorScheme::defaultScheme();
    scheme.setDisplayName(tr("Morvane Classic"));
    Scrivel::Format searchResult;
    searchResult.setBackground(QColor(Qt::yellow));
    scheme.setFormatFor(Scrivel::TextStyle(4), searchResult);
    Scrivel::Format bold;
    bold.setBold(true);
    for (int style : {14, 19, 43})
        scheme.setFormatFor(Scrivel::TextStyle(style), bold);
    Scrivel::Format grey;
    grey.setForeground(QColor(96, 96, 96));
    for (int style : {23, 26})
        scheme.setFormatFor(Scrivel::TextStyle(style), grey);
    return scheme;
}

void EditorConfig::dropCachedColourScheme()
{
    m_colourScheme.reset();
}

void EditorConfig::setTabSize(int size)
{
    m_tabSize = size;
    emit editorConfigChanged(editorConfigEditorBlock);
}

void EditorConfig::setLintEnabled(bool b)
{
    m_lintEnabled = b;
    emit editorConfigChanged(QStringLiteral("lint enabled"));
}

void EditorConfig::setExternalEditor(const QString &command)
{
    m_externalEditor = command;
}

void EditorConfig::setFontZoom(int percent)
{
    m_fontZoom = percent;
    emit editorConfigChanged(editorConfigEditorBlock);
}

void EditorConfig::setShowWhitespace(bool on)
{
    m_showWhitespace = on;
    emit editorConfigChanged(editorConfigEditorBlock);
}

void EditorConfig::setUseFakeVim(bool on)
{
    m_useFakeVim = on;
    emit editorConfigChanged(editorConfigEditorBlock);
}

void EditorConfig::setColourSchemeFile(const QString &setting)
{
    m_colourSchemeFile = setting;
    dropCachedColourScheme();
    emit editorConfigChanged();
}

void EditorConfig::setFontSize(int size)
{
    m_fontSize = size;
    emit editorConfigChanged(editorConfigEditorBlock);
}

void EditorConfig::setFontFamily(const QString &family)
{
    m_fontFamily = family;
    emit editorConfigChanged(editorConfigEditorBlock);
}

void EditorConfig::setAntiAliasCodeViewer(bool on)
{
    m_antiAliasCodeViewer = on;
    emit editorConfigChanged();
}

#include "moc_editorconfig.cpp"
