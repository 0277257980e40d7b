#include "config/editorconfig.h"

namespace {

bool isEditorBlock(const QString &block)
{
    return block == QLatin1String("editor") || block == QLatin1String("fonts");
}

} // namespace

EditorConfig::EditorConfig(QObject *parent) : QObject(parent)
{
}

void EditorConfig::setDefaults()
{
    m_blocks.clear();
}

bool EditorConfig::readConfigValue(const QString &block, const QString &key, const QString &value)
{
    if (!isEditorBlock(block))
        return false;
    m_blocks[block].insert(key, value);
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

#include "moc_editorconfig.cpp"
