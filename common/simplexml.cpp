#include "common/simplexml.h"

#include <QtGlobal>

SimpleXML::SimpleXML(const QString &text, const QString &element)
    : m_text(text)
{
    int start = 0;
    if (!element.isNull()) {
        const int open = text.indexOf(QLatin1Char('<') + element);
        if (open < 0)
            return;
        start = open + element.size() + 1;
    }
    const int close = text.indexOf(QLatin1Char('>'), start);
    if (close < 0) {
        qWarning("SimpleXML: Element \"%s\" has no closing angle bracket: %s",
                 element.toLocal8Bit().constData(), text.toLocal8Bit().constData());
        return;
    }
    m_attributes = text.mid(start, close - start);
    if (m_attributes.isNull())
        m_attributes = QLatin1String("");
    m_valid = true;
}

QString SimpleXML::attribute(const QString &name) const
{
    if (m_attributes.isNull())
        return QString();
    const QString key = QLatin1Char(' ') + name + QLatin1String("=\"");
    const int found = m_attributes.indexOf(key);
    if (found < 0)
        return QString();
    const int begin = found + key.size();
    const int end = m_attributes.indexOf(QLatin1Char('"'), begin);
    if (end < 0) {
        qWarning("SimpleCommand: \"%s\" attribute has no closing double quote.", name.toLocal8Bit().constData());
        return QString();
    }
    QString value = m_attributes.mid(begin, end - begin);
    if (value.isNull())
        value = QLatin1String("");
    return value;
}

QString SimpleXML::parameter(const QString &name) const
{
    const QString key = QLatin1String(" name=\"") + name + QLatin1Char('"');
    const int found = m_text.indexOf(key);
    if (found < 0)
        return QString();
    const int gt = m_text.indexOf(QLatin1Char('>'), found + key.size());
    const int end = gt < 0 ? -1 : m_text.indexOf(QLatin1String("</parameter>"), gt + 1);
    if (end < 0) {
        qWarning("SimpleCommand: \"%s\" parameter has no closing tag.", name.toLocal8Bit().constData());
        return QString();
    }
    QString value = m_text.mid(gt + 1, end - gt - 1);
    if (value.isNull())
        value = QLatin1String("");
    return value;
}
