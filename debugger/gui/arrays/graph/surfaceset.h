#pragma once

// The named data surfaces of one 3-D view, each shown or hidden, and the
// cached bounding box of the visible ones. Names are "surface <id>" and
// ordered as texts, so "surface 10" comes before "surface 2" both in the
// box and in drawing.

#include "debugger/gui/arrays/graph/bbox.h"
#include "debugger/gui/arrays/graph/datasurface.h"
#include "debugger/gui/arrays/graph/rendertype.h"

#include <QString>

#include <map>
#include <memory>

class PrimitiveSink;

class SurfaceSet
{
    Q_DISABLE_COPY(SurfaceSet)

public:
    SurfaceSet() = default;

    // "surface <id>", the name the graph gives the surface of an id.
    static QString surfaceName(int id);

    // Adds a visible entry owning `surface`, replacing (and deleting) any
    // entry of that name.
    void insert(const QString &name, std::unique_ptr<DataSurface> surface);
    // Deletes the entry of that name and its surface, if any.
    void remove(const QString &name);
    // Shows or hides the entry of that name, if any.
    void setVisible(const QString &name, bool visible);
    // Each of the three marks the set changed, even when no entry matched.

    // The box of the visible surfaces, recomputed when the set changed;
    // empty when none is visible.
    BBox boundingBox();
    // Entries, visible or not.
    int count() const { return int(m_entries.size()); }
    bool isDirty() const { return m_dirty; }
    const DataSurface *surface(const QString &name) const;
    bool isVisible(const QString &name) const;

    // Draws every visible surface in name order in the current OpenGL
    // context (DataSurface::render).
    void render(RenderType type, float base, bool useColour);
    void render(RenderType type, float base, bool useColour, PrimitiveSink &sink);

private:
    struct SurfaceEntry
    {
        bool visible = true;
        std::unique_ptr<DataSurface> surface;
    };

    std::map<QString, SurfaceEntry> m_entries;
    BBox m_box;
    bool m_dirty = true;
};
