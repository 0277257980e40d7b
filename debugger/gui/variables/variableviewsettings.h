#pragma once

// The records a variable model keeps beside its tree of variables:
// VariableViewSettings, what the user chose for one item (override type and
// language, view mode, vector length), kept under the item's settings key
// across refreshes; VariableDragSettings, the same with the item's
// expression, as drag data carries it; VariableItemData, the comparison
// results of one row (how many processes share its value, its range and
// sparkline) and whether its children were asked for.

#include "debugger/gui/variables/variablesparkline.h"
#include "debugger/gui/variables/variableviewmode.h"
#include "protocol/replies/valuesummary.h"

#include <QPixmap>
#include <QString>

class QDataStream;
class StatisticsResponse;
class VariableItem;

class VariableViewSettings
{
public:
    VariableViewSettings() = default;

    // No override language or type, no vector and the default view mode.
    bool isDefault() const;

    QString overrideType() const { return m_overrideType; }
    void setOverrideType(const QString &type) { m_overrideType = type; }
    int overrideLanguage() const { return m_overrideLanguage; }
    void setOverrideLanguage(int language) { m_overrideLanguage = language; }
    int viewMode() const { return m_viewMode; }
    void setViewMode(int mode) { m_viewMode = mode; }
    int vector() const { return m_vector; }
    void setVector(int length) { m_vector = length; }

private:
    QString m_overrideType;
    int m_overrideLanguage = 0;
    int m_viewMode = ViewModeDefault;
    int m_vector = 0;
};

class VariableDragSettings : public VariableViewSettings
{
public:
    VariableDragSettings() = default;
    // The item's plain expression, its own override type, view mode and
    // vector, and its override language inherited from its ancestors.
    explicit VariableDragSettings(const VariableItem &item);

    QString expression() const { return m_expression; }
    void setExpression(const QString &expression) { m_expression = expression; }

private:
    QString m_expression;
};

// Stream form: expression, override type (strings), then override language,
// view mode and vector length (32-bit each).
QDataStream &operator<<(QDataStream &stream, const VariableDragSettings &settings);
QDataStream &operator>>(QDataStream &stream, VariableDragSettings &settings);

class VariableItemData
{
public:
    VariableItemData() = default;

    // Equal = the values matching the baseline; compared = 0 when none
    // matched, else the larger of that and the values that were no errors.
    void setStatistics(const StatisticsResponse &statistics);
    // Redraws the sparkline: a drawn one when some bucket holds numbers,
    // else the empty one.
    void setValueSummary(const ValueSummary &summary);
    // The summary's "from %1 to %2" when it holds numbers and its texts
    // differ, else "".
    QString rangeText() const;
    void clear();

    unsigned equalCount() const { return m_equalCount; }
    unsigned comparedCount() const { return m_comparedCount; }
    ValueSummary valueSummary() const { return m_summary; }
    QPixmap sparkline() const { return m_sparkline; }
    bool acrossThreads() const { return m_acrossThreads; }
    void setAcrossThreads(bool on) { m_acrossThreads = on; }
    bool childrenRequested() const { return m_childrenRequested; }
    void setChildrenRequested(bool on) { m_childrenRequested = on; }

private:
    unsigned m_equalCount = 0;
    unsigned m_comparedCount = 0;
    ValueSummary m_summary;
    QPixmap m_sparkline = VariableSparkline();
    bool m_acrossThreads = false;
    bool m_childrenRequested = false;
};
