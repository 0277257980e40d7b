#pragma once

// The document form of replies built from <parameter name=".." type="..">
// elements: writing one parameter, and reading the parameters of a
// <response> element through a table of (name, type) -> reader.

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace ReplyParameters {

// A new document holding <response name="replyName"/>; the root is set.
QDomDocument *newReplyDocument(const QString &replyName, QDomElement *root);

// Appends <parameter name type>text</parameter> to `parent`.
QDomElement appendParameter(QDomDocument &document, QDomElement &parent, const QString &name,
                            const QString &type, const QString &text);

// One recognised parameter: the reader gets the parameter element and
// answers false to end the reading with a failure.
struct Field
{
    const char *name;
    const char *type;
    std::function<bool(const QDomElement &)> read;
    bool required = false;
};

// Checks the tag and the name attribute, then visits the <parameter>
// children in order, handing each whose name and type match a field to its
// reader; others are passed over. True when no reader failed and every
// required field was read.
bool readParameters(const QDomElement &element, const QString &replyName, const std::vector<Field> &fields);

// A QStringList parameter: one <item index=".." type="QString"> per
// entry, counted from 0.
QDomElement appendStringList(QDomDocument &document, QDomElement &parent, const QString &name,
                             const QStringList &list);
// The texts of the parameter's <item> children in ascending "index" order
// (a later item of the same index replaces the earlier text); false when an
// index is no number.
bool readStringList(const QDomElement &parameter, QStringList *list);

// A base-10 "int" value; false (and *value 0) when the text is no number.
bool readInt(const QString &text, int *value);

} // namespace ReplyParameters
