#include "config/editorconfig.h"

#include "common/productpaths.h"
#include "config/argparser.h"
#include "config/sharedhelpers.h"
#include "editor/colorscheme.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

bool isEditorBlock(const QString &block)
{
    return block == QLatin1String("editor") || block == QLatin1String("fonts");
}

// The colour-scheme warnings are written only in an interactive run.
bool warnsAboutStyleFiles()
{
    const ArgParser *parser = ArgParser::instance();
    return !parser || parser->isInteractive();
}

QString stylesDirectory(const QString &base)
{
    return base + QStringLiteral("/styles/");
}

} // namespace

EditorConfig::EditorConfig(QObject *parent) : QObject(parent)
{
}

EditorConfig::~EditorConfig() = default;

void EditorConfig::setDefaults()
{
    m_blocks.clear();
    dropCachedColourScheme();
}

bool EditorConfig::readConfigValue(const QString &block, const QString &key, const QString &value)
{
    if (!isEditorBlock(block))
        return false;
    m_blocks[block].insert(key, value);
    if (block == QLatin1String("editor") && key == QLatin1String("colour scheme"))
        dropCachedColourScheme();
    return true;
}

void EditorConfig::writeConfig(BlockTable &table) const
{
    for (auto block = m_blocks.constBegin(); block != m_blocks.constEnd(); ++block) {
        Block &target = table[block.key()];
        for (auto entry = block->constBegin(); entry != block->constEnd(); ++entry)
            target.insert(entry.key(), entry.value());
    }
}

void EditorConfig::upgrade(int version)
{
    Q_UNUSED(version);
}

QString EditorConfig::value(const QString &block, const QString &key) const
{
    return m_blocks.value(block).value(key);
}

bool EditorConfig::isLintEnabled() const
{
    const QString text = value(QStringLiteral("editor"), QStringLiteral("lint enabled"));
    if (text.isNull())
        return true;
    const QString lower = text.toLower();
    return lower == QLatin1String("yes") || lower == QLatin1String("true");
}

void EditorConfig::setLintEnabled(bool b)
{
    m_blocks[QStringLiteral("editor")].insert(QStringLiteral("lint enabled"),
                                              b ? QStringLiteral("yes") : QStringLiteral("no"));
    emit editorConfigChanged(QStringLiteral("lint enabled"));
}

bool EditorConfig::flag(const QString &block, const QString &key, bool defaultValue) const
{
    const QString text = value(block, key).trimmed().toLower();
    if (text.isEmpty())
        return defaultValue;
    return text == QLatin1String("yes") || text == QLatin1String("true") || text == QLatin1String("on")
        || text == QLatin1String("1");
}

int EditorConfig::positiveNumber(const QString &block, const QString &key, int defaultValue) const
{
    bool ok = false;
    const int n = value(block, key).trimmed().toInt(&ok);
    return ok && n > 0 ? n : defaultValue;
}

int EditorConfig::tabSize() const
{
    return positiveNumber(QStringLiteral("editor"), QStringLiteral("tab size"), 8);
}

bool EditorConfig::showWhitespace() const
{
    return flag(QStringLiteral("editor"), QStringLiteral("show whitespace"), false);
}

int EditorConfig::fontSize() const
{
    return positiveNumber(QStringLiteral("fonts"), QStringLiteral("size"), 10);
}

QString EditorConfig::fontFamily() const
{
    const QString family = value(QStringLiteral("fonts"), QStringLiteral("family")).trimmed();
    return family.isEmpty() ? fixedWidthFont().family() : family;
}

bool EditorConfig::antialias() const
{
    return flag(QStringLiteral("fonts"), QStringLiteral("antialias"), true);
}

QString EditorConfig::colourScheme() const
{
    return value(QStringLiteral("editor"), QStringLiteral("colour scheme")).trimmed();
}

QString EditorConfig::colourSchemeFile(bool resolve) const
{
    const QString setting = colourScheme();
    if (!resolve || setting.isEmpty())
        return setting;
    const QString resources = ProductPaths::instance()->resourceDirectory();
    const QString fallback = stylesDirectory(resources) + QStringLiteral("default.xml");
    const bool warn = warnsAboutStyleFiles();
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
        directory = stylesDirectory(resources);
    } else {
        directory = stylesDirectory(ProductPaths::instance()->userConfigDirectory());
    }
    if (QFileInfo::exists(directory + name))
        return directory + name;
    if (warn)
        qWarning() << "Editor style file" << name << "not found in" << directory << ". Using fallback.";
    return fallback;
}

const Scrivel::ColorScheme &EditorConfig::loadedColourScheme() const
{
    if (m_colourScheme)
        return *m_colourScheme;
    const QString path = colourSchemeFile(true);
    Scrivel::ColorScheme scheme;
    if (path.isEmpty() || !scheme.load(path)) {
        if (!path.isEmpty() && warnsAboutStyleFiles())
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

QString EditorConfig::externalEditor() const
{
    QString command = value(QStringLiteral("editor"), QStringLiteral("external"));
    static const QRegularExpression variable(QStringLiteral("%([A-Za-z_][A-Za-z0-9_]*)%"));
    QString expanded;
    int last = 0;
    for (auto it = variable.globalMatch(command); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        expanded += command.mid(last, m.capturedStart() - last);
        expanded += QString::fromLocal8Bit(qgetenv(m.captured(1).toLocal8Bit().constData()));
        last = m.capturedEnd();
    }
    expanded += command.mid(last);
    return expanded;
}

void EditorConfig::setFontZoom(int percent)
{
    m_fontZoom = percent;
    emit editorConfigChanged(QStringLiteral("editor"));
}

void EditorConfig::setShowWhitespace(bool on)
{
    m_blocks[QStringLiteral("editor")].insert(QStringLiteral("show whitespace"),
                                              on ? QStringLiteral("yes") : QStringLiteral("no"));
    emit editorConfigChanged(QStringLiteral("editor"));
}

#include "moc_editorconfig.cpp"
