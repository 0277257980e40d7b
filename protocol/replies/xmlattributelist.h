#pragma once
// An element's attributes read without QXmlStreamReader: each name and
// value a reference into text its reader keeps while the list is used. It
// answers what the readers of items ask of QXmlStreamAttributes (a pass
// over all of them, a value by name), so that one reading serves both.

#include <QLatin1String>
#include <QStringRef>
#include <QVarLengthArray>

class XmlAttributeRef
{
public:
    XmlAttributeRef() = default;
    XmlAttributeRef(const QStringRef &name, const QStringRef &value) : m_name(name), m_value(value) {}

    QStringRef qualifiedName() const { return m_name; }
    // The lists hold no prefixed names: the local name is the whole name.
    QStringRef name() const { return m_name; }
    QStringRef value() const { return m_value; }

private:
    QStringRef m_name;
    QStringRef m_value;
};

class XmlAttributeList
{
public:
    using const_iterator = const XmlAttributeRef *;

    void clear() { m_entries.clear(); }
    void append(const QStringRef &name, const QStringRef &value) { m_entries.append(XmlAttributeRef(name, value)); }
    int size() const { return m_entries.size(); }
    const_iterator begin() const { return m_entries.constData(); }
    const_iterator end() const { return m_entries.constData() + m_entries.size(); }

    // As QXmlStreamAttributes::value() and hasAttribute() by qualified name:
    // a null reference for an attribute that is not there.
    QStringRef value(QLatin1String name) const
    {
        for (const XmlAttributeRef &entry : m_entries) {
            if (entry.qualifiedName() == name)
                return entry.value();
        }
        return QStringRef();
    }
    bool hasAttribute(QLatin1String name) const
    {
        for (const XmlAttributeRef &entry : m_entries) {
            if (entry.qualifiedName() == name)
                return true;
        }
        return false;
    }

private:
    QVarLengthArray<XmlAttributeRef, 16> m_entries;
};
