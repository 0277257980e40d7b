#pragma once

// The text of one cell of the cell table. The table owns the items placed
// in it; takeItem hands one back.

#include "libs/util-gui/kyrutilgui_global.h"

#include <QSize>
#include <QString>

class MDATable;
class QPainter;
class QPalette;
class QRect;

class KYR_UTIL_GUI_EXPORT MDATableItem
{
public:
    static int RTTI;

    explicit MDATableItem(MDATable *table);
    MDATableItem(MDATable *table, const QString &text);
    MDATableItem(const MDATableItem &other) = default;
    MDATableItem &operator=(const MDATableItem &other) = default;
    virtual ~MDATableItem();

    virtual QString text() const;
    virtual void setText(const QString &text);
    // Right-aligned for numbers, left-aligned otherwise; both centred vertically.
    virtual int alignment() const;
    virtual QString key() const;
    virtual QSize sizeHint() const;
    virtual void setRow(qint64 row);
    virtual void setCol(qint64 col);
    virtual void paint(QPainter *painter, const QPalette &palette, const QRect &cr, bool selected);
    virtual void setEnabled(bool enabled);
    virtual int rtti() const;

    qint64 row() const { return m_row; }
    qint64 col() const { return m_col; }
    bool isEnabled() const { return m_enabled; }
    MDATable *table() const { return m_table; }

private:
    friend class MDATable;
    void setTable(MDATable *table) { m_table = table; }

    QString m_text;
    MDATable *m_table = nullptr;
    bool m_enabled = true;
    qint64 m_row = -1;
    qint64 m_col = -1;
};
