/*
 * Writes and reads replies made of typed "parameter" elements in a QDomDocument.
 * newReplyDocument() makes the root, appendParameter() and appendStringList() add to it, and
 * readParameters() goes the other way, handing each parameter it recognises to the reader of its
 * field. readStringList() and readInt() decode single values, and no state is kept between calls.
 */
#include "protocol/replies/replyparameters.h"

#include <QMap>

namespace ReplyParameters {

// The caller owns the document. The element put in *root is a handle to the same node, so what is
// appended to it shows up in the document.
QDomDocument *newReplyDocument(const QString &replyName, QDomElement *root)
{
    auto *document = new QDomDocument;
    QDomElement element = document->createElement(QStringLiteral("response"));
    element.setAttribute(QStringLiteral("name"), replyName);
    document->appendChild(element);
    if (root)
        *root = element;
    return document;
}

QDomElement appendParameter(QDomDocument &document, QDomElement &parent, const QString &name,
                            const QString &type, const QString &text)
{
    QDomElement parameter = document.createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), name);
    parameter.setAttribute(QStringLiteral("type"), type);
    // A null text adds no text node, which appendStringList() relies on to get a parameter holding
    // only items.
    if (!text.isNull())
        parameter.appendChild(document.createTextNode(text));
    parent.appendChild(parameter);
    return parameter;
}

bool readParameters(const QDomElement &element, const QString &replyName, const std::vector<Field> &fields)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != replyName)
        return false;
    std::vector<bool> seen(fields.size(), false);
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.tagName() != QLatin1String("parameter"))
            continue;
        const QString name = child.attribute(QStringLiteral("name"));
        const QString type = child.attribute(QStringLiteral("type"));
        for (size_t i = 0; i < fields.size(); ++i) {
            // Name and type must both match; a known name with another type is passed over like an
            // unknown parameter, and then counts as missing.
            if (name != QLatin1String(fields[i].name) || type != QLatin1String(fields[i].type))
                continue;
            // Readers run in document order, so a failure here or a missing required field leaves
            // the values read before it in place. A parameter that occurs twice is read twice.
            if (!fields[i].read(child))
                return false;
            seen[i] = true;
            break;
        }
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].required && !seen[i])
            return false;
    }
    return true;
}

QDomElement appendStringList(QDomDocument &document, QDomElement &parent, const QString &name,
                             const QStringList &list)
{
    QDomElement parameter = appendParameter(document, parent, name, QStringLiteral("QStringList"), QString());
    for (int i = 0; i < list.size(); ++i) {
        QDomElement item = document.createElement(QStringLiteral("item"));
        item.setAttribute(QStringLiteral("index"), i);
        item.setAttribute(QStringLiteral("type"), QStringLiteral("QString"));
        item.appendChild(document.createTextNode(list.at(i)));
        parameter.appendChild(item);
    }
    return parameter;
}

bool readStringList(const QDomElement &parameter, QStringList *list)
{
    // The map puts items in the order of their index, not of the document: indexes 2, 0 give the
    // item at 0 first, and the gap at 1 is closed. Of two items with one index the later wins.
    QMap<int, QString> byIndex;
    for (QDomElement item = parameter.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        bool ok = false;
        const int index = item.attribute(QStringLiteral("index")).toInt(&ok, 10);
        // Returns before *list is assigned, so a bad index leaves the caller's list unchanged.
        if (!ok)
            return false;
        byIndex.insert(index, item.text());
    }
    *list = byIndex.values();
    return true;
}

// On failure *value is overwritten with 0, so a caller that wants to keep a default must read into
// a separate variable.
bool readInt(const QString &text, int *value)
{
    bool ok = false;
    *value = text.toInt(&ok, 10);
    return ok;
}

} // namespace ReplyParameters
