/*
 * Keeps the named surfaces in an ordered map and caches the box around the visible ones. A change
 * of the set only raises a flag; the next request for the box, which drawing also makes, walks the
 * entries and lowers it again.
 */
#include "debugger/gui/arrays/graph/surfaceset.h"

#include "debugger/gui/arrays/graph/primitivesink.h"

QString SurfaceSet::surfaceName(int id)
{
    return QStringLiteral("surface ") + QString::number(id);
}

void SurfaceSet::insert(const QString &name, std::unique_ptr<DataSurface> surface)
{
    m_dirty = true;
    // Creates the entry when the name is new. For a known name the assignment below deletes the
    // old surface, and an entry that was hidden shows again.
    SurfaceEntry &entry = m_entries[name];
    entry.visible = true;
    entry.surface = std::move(surface);
}

void SurfaceSet::remove(const QString &name)
{
    m_dirty = true;
    m_entries.erase(name);
}

void SurfaceSet::setVisible(const QString &name, bool visible)
{
    m_dirty = true;
    const auto it = m_entries.find(name);
    if (it != m_entries.end())
        it->second.visible = visible;
}

BBox SurfaceSet::boundingBox()
{
    if (m_dirty) {
        m_box = BBox();
        for (const auto &named : m_entries) {
            if (named.second.visible && named.second.surface)
                m_box.unite(named.second.surface->bounds());
        }
        m_dirty = false;
    }
    return m_box;
}

const DataSurface *SurfaceSet::surface(const QString &name) const
{
    const auto it = m_entries.find(name);
    return it == m_entries.end() ? nullptr : it->second.surface.get();
}

bool SurfaceSet::isVisible(const QString &name) const
{
    const auto it = m_entries.find(name);
    return it != m_entries.end() && it->second.visible;
}

void SurfaceSet::render(RenderType type, float base, bool useColour)
{
    ImmediateModeSink sink;
    render(type, base, useColour, sink);
}

void SurfaceSet::render(RenderType type, float base, bool useColour, PrimitiveSink &sink)
{
    if (m_entries.empty())
        return;
    // The returned box is not used here; the call leaves the set clean, so isDirty() is false
    // after a frame that had entries to look at.
    boundingBox();
    for (const auto &named : m_entries) {
        if (named.second.visible && named.second.surface)
            named.second.surface->render(type, base, useColour, sink);
    }
}
