/*
 * Builds a tree of named entries from a variable and its values and writes it as one line of text.
 * buildVariableOfflineMap and addOfflineChildren call each other, one level deeper each time,
 * until the depth is spent.
 */
#include "gui/variableofflinemap.h"

#include "protocol/replies/value.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"

#include <QStringList>

bool VariableOfflineMap::insert(const QString &name, const VariableOfflineMap &child)
{
    // The first entry of a name stays; a later one is refused.
    if (contains(name))
        return false;
    m_entries.append(qMakePair(name, child));
    return true;
}

bool VariableOfflineMap::contains(const QString &name) const
{
    for (const auto &entry : m_entries) {
        if (entry.first == name)
            return true;
    }
    return false;
}

QString VariableOfflineMap::toString() const
{
    QStringList parts;
    for (const auto &entry : m_entries) {
        const VariableOfflineMap &child = entry.second;
        // A leaf gives "x=5", an entry with children "{p: a=1,b=2}", without its own text.
        if (child.isEmpty())
            parts << entry.first + QLatin1Char('=') + child.m_text;
        else
            parts << QLatin1Char('{') + entry.first + QLatin1String(": ") + child.toString() + QLatin1Char('}');
    }
    return parts.join(QLatin1Char(','));
}

namespace {

// The child entries of a value, each one level further down; none once the
// depth is spent, at every level.
void addOfflineChildren(VariableOfflineMap &map, const Value &value, int depth)
{
    // At depth 0 the variable itself is still entered, but without children.
    if (!value.hasChildren() || depth <= 0)
        return;
    for (const Variable *child : value.children()->values())
        buildVariableOfflineMap(map, *child, depth - 1);
}

} // namespace

void buildVariableOfflineMap(VariableOfflineMap &parent, const Variable &entry, int depth)
{
    // Children of all aggregates and values gather in one map, so those sharing a name appear
    // once.
    VariableOfflineMap map;
    for (const auto &aggregate : entry.aggregates())
        addOfflineChildren(map, *aggregate, depth);
    for (const auto &distinct : entry.values()) {
        addOfflineChildren(map, *distinct.second, depth);
        map.setText(distinct.second->text());
    }
    // Comes last because insert stores a copy.
    parent.insert(entry.name(), map);
}

int registerVariableOfflineMapType()
{
    // Registration lets the type travel by name, for instance through queued signals.
    return qRegisterMetaType<VariableOfflineMap>("VariableOfflineMap");
}
