#include "profiler/data/profile/sourcelinescache.h"

#include <QVariant>

namespace {

qint64 encodedPositionOf(const QVariant &value)
{
    if (value.userType() == QMetaType::LongLong)
        return value.toLongLong();
    bool ok = false;
    const qint64 position = value.toLongLong(&ok);
    return ok ? position : 0;
}

} // namespace

SourceLinesCache::SourceLinesCache(const QStringList &files, const QVariantList &encodedPositions,
                                   const QStringList &lineTexts)
    : m_valid(true)
{
    m_files.assign(files);
    const int count = qMin(encodedPositions.size(), lineTexts.size());
    m_lines.reserve(count);
    for (int i = 0; i < count; ++i)
        m_lines.insert(encodedPositionOf(encodedPositions.at(i)), lineTexts.at(i));
}

QString SourceLinesCache::lineText(const QString &file, int line) const
{
    if (!m_valid)
        return QObject::tr("Reading source files, please wait...");
    const qint64 position = m_files.identifierOf(file, line > 0 ? line : 1);
    if (position == -1)
        return QObject::tr("Cache of source file lines needs regenerating: %0 not found.").arg(file);
    if (line <= 0)
        return QObject::tr("invalid line number");
    return m_lines.value(position);
}

void SourceLinesCache::clear()
{
    m_valid = false;
    m_files.assign(QStringList());
    m_lines.clear();
}

SourceLinesCacheReceiver::SourceLinesCacheReceiver(QObject *parent) : QObject(parent)
{
}

SourceLinesCacheReceiver::~SourceLinesCacheReceiver() = default;

#include "moc_sourcelinescache.cpp"
