#pragma once

// The row header (vertical) or column header (horizontal) of the cell table:
// every section has one size, the section count is 64-bit, hidden sections
// are kept as ranges, and several label lines (one per array dimension
// folded onto the axis, innermost first) show a name and index labels.

#include "libs/util-gui/hiddenrangetree.h"

#include <QVector>
#include <QWidget>

class MDATable;

class MDATableHeader : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(Qt::Orientation orientation READ orientation WRITE setOrientation)
    Q_PROPERTY(qint64 count READ count WRITE setCount)
    Q_PROPERTY(int offset READ offset WRITE setOffset)

public:
    struct HeaderLine
    {
        QString name;
        qint64 min = 0;
        qint64 max = 0;
        qint64 span = 0;
    };

    MDATableHeader(MDATable *table, QWidget *parent, const char *name);
    MDATableHeader(qint64 count, MDATable *table, QWidget *parent, const char *name);
    ~MDATableHeader() override;

    void setOrientation(Qt::Orientation orientation);
    Qt::Orientation orientation() const { return m_orientation; }
    void setCount(qint64 count);
    qint64 count() const { return m_count; }
    int offset() const { return m_offset; }
    int fixedExtent() const { return m_fixedExtent; }

    void setSectionSize(int size);
    int sectionSize() const { return m_sectionSize; }

    void setLines(int lines);
    int lineCount() const { return m_lines.size(); }
    const HeaderLine &line(int i) const { return m_lines.at(i); }
    void setLineNameAndBounds(int line, const QString &name, qint64 min, qint64 max);

    qint64 sectionAt(int pos) const;
    int sectionPos(qint64 section) const;
    int totalSize() const;

    bool isSectionHidden(qint64 s) const { return m_hidden.isHidden(s); }
    bool isRangeHidden(qint64 first, qint64 last) const { return m_hidden.isRangeHidden(first, last); }
    void hideSection(qint64 s);
    void hideSections(qint64 from, qint64 to);
    void showSection(qint64 s);
    void showSections(qint64 from, qint64 to);
    // Drops every hidden range and sets the count without a layout pass.
    void reset();
    const HiddenRangeTree &hiddenRanges() const { return m_hidden; }

    QSize sizeHint() const override;

signals:
    void sectionSizeChanged();
    void clicked(int section);
    void pressed(int section);
    void released(int section);
    void fixedExtentChanged(int newSize);

public slots:
    void setOffset(int pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void init(qint64 count, const char *name);
    void recalcLayout();
    void damageFrom(qint64 section);
    int length() const;
    int bandStart(int line) const;
    int bandThickness() const;
    QRect nameRect(int line) const;
    QRect labelRect(int line, qint64 first, qint64 last) const;
    void drawSection(QPainter &painter, const QRect &rect, const QString &text, qint64 first, qint64 last,
                     bool isName);

    MDATable *m_table = nullptr;
    int m_sectionSize = 20;
    QVector<HeaderLine> m_lines;
    bool m_ready = false;
    int m_fixedExtent = 0;
    int m_nameWidth = 0;
    int m_lineHeight = 0;
    qint64 m_count = 0;
    int m_offset = 0;
    Qt::Orientation m_orientation = Qt::Horizontal;
    HiddenRangeTree m_hidden;
};
