#pragma once

#include <QMap>
#include <QObject>

class ObjectLookup;

// Base of every service object a portal creates: it can reach the table of
// the portal that made it and so find its sibling objects by id.
class ObjectLooker : public QObject
{
    Q_OBJECT
public:
    explicit ObjectLooker(QObject *parent = nullptr);

    ObjectLookup *objectLookup() const { return m_objectLookup; }
    void setObjectLookup(ObjectLookup *lookup) { m_objectLookup = lookup; }

private:
    ObjectLookup *m_objectLookup = nullptr; // not owned
};

// A portal's table from object id to object. Ids start at 0, rise with every
// add() and are never reused. The table owns the objects it holds.
class ObjectLookup : public QObject
{
    Q_OBJECT
public:
    ObjectLookup();
    ~ObjectLookup() override;

    // Registers the object under the next id and returns it; -1 when that id
    // is somehow taken already (the id is used up all the same).
    int add(ObjectLooker *object);
    // The object under id, or null.
    QObject *object(int id) const;
    // Removes the entry and hands its object to the caller; null when none.
    QObject *take(int id);

private:
    QMap<int, QObject *> m_objects;
    int m_nextId = 0;
};
