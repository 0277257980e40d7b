#pragma once

// What the Torsamp views share: the glyph record that their models put in
// the display role of a glyph cell (a sample count, the largest count of the
// same table and that table's display name), and the colour of a table in
// the code viewer's colour scheme.

#include "profiler/data/metricvalue.h"

#include <QColor>
#include <QMetaType>
#include <QString>

class EditorConfig;

struct TorsampGlyphData
{
    TorsampGlyphData() = default;
    TorsampGlyphData(const MetricValue &value, const MetricValue &maximum, const QString &tableDisplayName)
        : value(value), maximum(maximum), tableDisplayName(tableDisplayName)
    {
    }

    // A record carries data only when both numbers are defined.
    bool hasData() const { return !value.isUndefined() && !maximum.isUndefined(); }

    MetricValue value;
    MetricValue maximum;
    QString tableDisplayName;
};

Q_DECLARE_METATYPE(TorsampGlyphData)

// A sample count as every Torsamp view writes it: whole counts whole (an
// integer, or a double without a fraction), others with that many
// decimals; no group separators, so that copied tables stay one cell per
// value ("88920", "2242.5").
QString torsampCountText(const MetricValue &value, int decimals);

// Registers "TorsampGlyphData"; safe to call repeatedly.
void registerTorsampGlyphDataMetaType();

// The colour of a table: the style of its event when the name is one of the
// six known events and the scheme has a valid foreground for it, else the
// region style of its index (0 to 15), else the palette's highlight colour.
QColor torsampColour(int tableIndex, const QString &tableName, EditorConfig *config);
