#pragma once

// What an evaluated expression looked like, children included, kept as a
// small tree of named value texts so that the logbook and the offline logs
// can show it after the session has gone. Registered with the meta-type
// system as "VariableOfflineMap".

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>

class Variable;

class VariableOfflineMap
{
public:
    // False, changing nothing, when the name is taken.
    bool insert(const QString &name, const VariableOfflineMap &child);
    bool contains(const QString &name) const;
    bool isEmpty() const { return m_entries.isEmpty(); }

    // One line: entries separated by ","; an entry with entries of its own
    // as "{name: ...}", any other as "name=text". {s: a=1,b=2}, x=5.
    QString toString() const;

    QString text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    const QList<QPair<QString, VariableOfflineMap>> &entries() const { return m_entries; }

private:
    QString m_text;
    QList<QPair<QString, VariableOfflineMap>> m_entries;
};

Q_DECLARE_METATYPE(VariableOfflineMap)

// The depth to which the evaluation logging records an expression.
constexpr int variableOfflineMapDepth = 10;

// Records the variable under its name in `parent` (ignored when the name
// is taken): its children down to `depth` further levels, and as its text
// that of the last of its distinct values in natural order.
void buildVariableOfflineMap(VariableOfflineMap &parent, const Variable &entry, int depth);

// Registers the type under "VariableOfflineMap"; safe to call repeatedly.
int registerVariableOfflineMapType();
