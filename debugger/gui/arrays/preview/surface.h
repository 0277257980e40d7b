#pragma once

// A planar polygon of a preview shape, in its owner's local coordinates:
// filled with its colour, outlined with the owner's pen, and labelled in
// its middle with the largest font (20 down to 12 points, then wrapped
// anywhere down to 3 points) that fits inside it.

#include <QColor>
#include <QMatrix4x4>
#include <QRect>
#include <QRectF>
#include <QString>
#include <QVector3D>

#include <vector>

class QFont;
class QPaintDevice;
class QPainter;
class QPolygonF;

namespace MDAPreview {

class Surface
{
    Q_DISABLE_COPY(Surface)

public:
    explicit Surface(const QColor &fillColor);
    virtual ~Surface();

    void addPoint(const QVector3D &corner) { m_corners.push_back(corner); }
    void clear() { m_corners.clear(); }
    const std::vector<QVector3D> &corners() const { return m_corners; }

    void paint(QPainter *painter, const QRect &viewport, const QMatrix4x4 &projection, const QMatrix4x4 &model,
               bool fill);
    // Null when the surface has no corners.
    virtual QRectF boundingRect(const QRect &viewport, const QMatrix4x4 &projection,
                                const QMatrix4x4 &model) const;

    void setFillColor(const QColor &color) { m_fillColor = color; }
    QColor fillColor() const { return m_fillColor; }
    void setLabel(const QString &label) { m_label = label; }
    QString label() const { return m_label; }
    void setLabelColor(const QColor &color) { m_labelColor = color; }
    QColor labelColor() const { return m_labelColor; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    // The text box inside the projected polygon and the font, flags and
    // rectangle the label is drawn with (what paint draws).
    struct LabelFit
    {
        QRect box;
        QRect measured;
        int pointSize = 0;
        int flags = 0;
    };
    static LabelFit fitLabel(const QPolygonF &polygon, const QFont &font, QPaintDevice *device,
                             const QString &label);

private:
    std::vector<QVector3D> m_corners;
    QColor m_labelColor = Qt::black;
    QColor m_fillColor;
    QString m_label;
    bool m_visible = true;
};

} // namespace MDAPreview
