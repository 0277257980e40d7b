#pragma once

#include <QString>

// Reads the start tag, its attributes and the "parameter" elements of one
// XML message without an XML parser. Problems are reported as Qt warnings;
// nothing is decoded (entities stay as written).
class SimpleXML
{
public:
    SimpleXML() = default;
    // Reads the start tag of `element`, or of the first element when
    // `element` is null. "<" + element also matches a longer name that
    // begins with it.
    SimpleXML(const QString &text, const QString &element);

    bool isValid() const { return m_valid; }
    // The value of a double-quoted attribute of the start tag, or null.
    QString attribute(const QString &name) const;
    // The content of the first <parameter name="..."> with that name in the
    // whole text, or null.
    QString parameter(const QString &name) const;

private:
    bool m_valid = false;
    QString m_text;
    QString m_attributes;
};
