#include "config/orqconfig.h"

#include <QStringList>

OrqConfig::OrqConfig(QObject *parent) : QObject(parent)
{
}

void OrqConfig::setDefaults()
{
    m_blocks.clear();
}

bool OrqConfig::isViewBlock(const QString &block)
{
    static const QStringList blocks{QStringLiteral("orq parallel stack view"), QStringLiteral("orq postprocessing"),
                                    QStringLiteral("orq editor"), QStringLiteral("orq time glyphs"),
                                    QStringLiteral("orq torsamp table")};
    return blocks.contains(block);
}

bool OrqConfig::isSamplingBlock(const QString &block)
{
    static const QStringList blocks{QStringLiteral("orq metrics"), QStringLiteral("configurable metrics"),
                                    QStringLiteral("gpu profiling"), QStringLiteral("torsamp configuration")};
    return blocks.contains(block);
}

bool OrqConfig::readConfigValue(const QString &block, const QString &key, const QString &value)
{
    if (!isViewBlock(block) && !isSamplingBlock(block))
        return false;
    m_blocks[block].insert(key, value);
    return true;
}

void OrqConfig::writeBlocks(BlockTable &table, bool viewBlocks) const
{
    for (auto block = m_blocks.constBegin(); block != m_blocks.constEnd(); ++block) {
        if (isViewBlock(block.key()) != viewBlocks)
            continue;
        Block &target = table[block.key()];
        for (auto entry = block->constBegin(); entry != block->constEnd(); ++entry)
            target.insert(entry.key(), entry.value());
    }
}

void OrqConfig::writeViewSettings(BlockTable &table) const
{
    writeBlocks(table, true);
}

void OrqConfig::writeSamplingSettings(BlockTable &table) const
{
    writeBlocks(table, false);
}

void OrqConfig::upgrade(int version)
{
    Q_UNUSED(version);
}

QString OrqConfig::value(const QString &block, const QString &key) const
{
    return m_blocks.value(block).value(key);
}

#include "moc_orqconfig.cpp"
