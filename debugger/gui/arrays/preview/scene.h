#pragma once

// One drawing of the layout preview: a tree of preview shapes rooted in the
// scene itself, with, per axis, the extent, start and caption of the
// distributed dimension and of the array dimension mapped to it. Every
// setExtents and setLabels rebuilds the shapes at once; setStarts only
// stores. The preview widget owns the scenes and sets extents, then starts,
// then captions.

#include "debugger/gui/arrays/preview/shape.h"

#include <QObject>
#include <QRectF>
#include <QString>

namespace MDAPreview {

class Scene : public QObject, public Shape
{
    Q_OBJECT

public:
    ~Scene() override;

    // Extents are counts of ranks (distributed) and of values per block
    // (array) along each axis; they are 64-bit like the array request.
    void setExtents(qint64 distributedX, qint64 distributedY, qint64 distributedZ, qint64 arrayX, qint64 arrayY,
                    qint64 arrayZ);
    void setStarts(qint64 distributedX, qint64 distributedY, qint64 distributedZ, qint64 arrayX, qint64 arrayY,
                   qint64 arrayZ);
    void setLabels(const QString &distributedX, const QString &distributedY, const QString &distributedZ,
                   const QString &arrayX, const QString &arrayY, const QString &arrayZ);

    qint64 distributedExtentX() const { return m_distributedExtentX; }
    qint64 distributedExtentY() const { return m_distributedExtentY; }
    qint64 distributedExtentZ() const { return m_distributedExtentZ; }
    qint64 arrayExtentX() const { return m_arrayExtentX; }
    qint64 arrayExtentY() const { return m_arrayExtentY; }
    qint64 arrayExtentZ() const { return m_arrayExtentZ; }
    qint64 distributedStartX() const { return m_distributedStartX; }
    qint64 distributedStartY() const { return m_distributedStartY; }
    qint64 distributedStartZ() const { return m_distributedStartZ; }
    qint64 arrayStartX() const { return m_arrayStartX; }
    qint64 arrayStartY() const { return m_arrayStartY; }
    qint64 arrayStartZ() const { return m_arrayStartZ; }
    QString distributedLabelX() const { return m_distributedLabelX; }
    QString distributedLabelY() const { return m_distributedLabelY; }
    QString distributedLabelZ() const { return m_distributedLabelZ; }
    QString arrayLabelX() const { return m_arrayLabelX; }
    QString arrayLabelY() const { return m_arrayLabelY; }
    QString arrayLabelZ() const { return m_arrayLabelZ; }
    // The scene view turns only three-dimensional scenes.
    bool is3D() const { return m_is3D; }

    // Whether the extents suit this kind of scene; a failed check is logged.
    virtual bool isValid() const = 0;
    virtual void rebuild() = 0;
    // The scene coordinates the view shows.
    virtual QRectF viewRect() const;
    virtual double nearPlane() const;
    virtual double farPlane() const;

protected:
    explicit Scene(bool is3D);
    // All X and Y extents at least 1.
    bool hasPlanarExtents() const;

private:
    qint64 m_distributedExtentX = 0;
    qint64 m_distributedExtentY = 0;
    qint64 m_distributedExtentZ = 0;
    qint64 m_arrayExtentX = 0;
    qint64 m_arrayExtentY = 0;
    qint64 m_arrayExtentZ = 0;
    qint64 m_distributedStartX = 0;
    qint64 m_distributedStartY = 0;
    qint64 m_distributedStartZ = 0;
    qint64 m_arrayStartX = 0;
    qint64 m_arrayStartY = 0;
    qint64 m_arrayStartZ = 0;
    QString m_distributedLabelX;
    QString m_distributedLabelY;
    QString m_distributedLabelZ;
    QString m_arrayLabelX;
    QString m_arrayLabelY;
    QString m_arrayLabelZ;
    const bool m_is3D = false;
};

} // namespace MDAPreview
