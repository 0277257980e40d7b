/*
 * Fills, streams and resets the records kept for variables. A drag copies an item's settings into
 * VariableDragSettings, which the two stream operators write and read back field by field in the
 * same order. VariableItemData turns a statistics answer into an equal and a compared count, and
 * keeps a value summary together with the sparkline drawn from it.
 */
#include "debugger/gui/variables/variableviewsettings.h"

#include "debugger/gui/variables/variableitem.h"
#include "protocol/replies/statisticsresponse.h"

#include <QDataStream>

#include <algorithm>

bool VariableViewSettings::isDefault() const
{
    return m_overrideLanguage == 0 && m_overrideType.isEmpty() && m_vector == 0 && m_viewMode == ViewModeDefault;
}

VariableDragSettings::VariableDragSettings(const VariableItem &item) : m_expression(item.expression(0))
{
    // An item without its own override type is carried as an empty string, which isDefault()
    // counts as no override.
    setOverrideType(item.hasOverrideType() ? item.overrideType() : QString());
    setOverrideLanguage(item.overrideLanguage());
    setViewMode(item.viewMode());
    setVector(item.vector());
}

QDataStream &operator<<(QDataStream &stream, const VariableDragSettings &settings)
{
    // The casts fix each number at 32 bits in the stream. The order must stay that of operator>>,
    // since no field is tagged.
    stream << settings.expression() << settings.overrideType() << qint32(settings.overrideLanguage())
           << qint32(settings.viewMode()) << qint32(settings.vector());
    return stream;
}

QDataStream &operator>>(QDataStream &stream, VariableDragSettings &settings)
{
    QString expression;
    QString type;
    qint32 language = 0;
    qint32 mode = ViewModeDefault;
    qint32 vector = 0;
    stream >> expression >> type >> language >> mode >> vector;
    settings.setExpression(expression);
    settings.setOverrideType(type);
    settings.setOverrideLanguage(language);
    settings.setViewMode(mode);
    settings.setVector(vector);
    return stream;
}

void VariableItemData::setStatistics(const StatisticsResponse &statistics)
{
    const int matching = statistics.equalBaseline();
    // A negative count would wrap to a huge number in the unsigned field, so it is stored as 0.
    m_equalCount = unsigned(std::max(matching, 0));
    // With 3 matching out of 10 values and 2 errors, 8 are compared. With 9 errors only 1 value
    // would remain, so the 3 matching ones are used and the equal count never exceeds the compared
    // count.
    if (matching <= 0)
        m_comparedCount = 0;
    else
        m_comparedCount = unsigned(std::max(matching, statistics.count() - statistics.errors()));
}

void VariableItemData::setValueSummary(const ValueSummary &summary)
{
    m_summary = summary;
    m_sparkline = m_summary.hasRangeData() ? VariableSparkline(m_summary) : VariableSparkline();
}

QString VariableItemData::rangeText() const
{
    if (m_summary.hasRangeData() && m_summary.isRange())
        return m_summary.text();
    return QString();
}

void VariableItemData::clear()
{
    // Only the comparison results are dropped; the across-threads and children-requested flags
    // keep their values.
    m_equalCount = 0;
    m_comparedCount = 0;
    m_summary = ValueSummary();
    m_sparkline = VariableSparkline();
}
