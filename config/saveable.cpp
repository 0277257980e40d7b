#include "config/saveable.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>

namespace {

QMap<QString, Saveable *> &bySaveName()
{
    static QMap<QString, Saveable *> registry;
    return registry;
}

QMap<QString, Saveable *> &byAliasName()
{
    static QMap<QString, Saveable *> registry;
    return registry;
}

} // namespace

Saveable::Saveable(const QString &name, int category, bool partial) : Saveable(name, name, category, partial) {}

Saveable::Saveable(const QString &name, const QString &aliasName, int category, bool partial)
    : m_saveName(name.toLower()), m_aliasName(aliasName), m_category(category), m_partial(partial)
{
    bySaveName().insert(m_saveName, this);
    byAliasName().insert(m_aliasName, this);
}

Saveable::~Saveable()
{
    bySaveName().remove(m_saveName);
    byAliasName().remove(m_aliasName);
}

QString Saveable::saveToString()
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(m_saveName);
    save(writer, false);
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

bool Saveable::loadFromString(const QString &text)
{
    // Text that is not well-formed XML counts as an empty document (a
    // failed parse may leave part of the text in the document).
    QDomDocument document;
    if (!document.setContent(text))
        return false;
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != m_saveName)
        return false;
    loadStarting();
    return load(root, false);
}

bool Saveable::loadFromText(const QString &text)
{
    // Nothing is handed to load() for text that does not parse, so the
    // object keeps its state.
    QDomDocument document;
    if (!document.setContent(text))
        return false;
    loadStarting();
    return load(document.documentElement(), false);
}

const QMap<QString, Saveable *> &Saveable::registeredBySaveName()
{
    return bySaveName();
}

const QMap<QString, Saveable *> &Saveable::registeredByAliasName()
{
    return byAliasName();
}

Saveable *Saveable::findBySaveName(const QString &saveName)
{
    return bySaveName().value(saveName, nullptr);
}

Saveable *Saveable::findByAliasName(const QString &aliasName)
{
    return byAliasName().value(aliasName, nullptr);
}
