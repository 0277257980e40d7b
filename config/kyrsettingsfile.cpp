#include "config/kyrsettingsfile.h"

#include "config/configfiledescriptor.h"
#include "config/kyrconfig.h"
#include "config/saveable.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

const QString olderFormStart = QStringLiteral("<KyrSettingsFile>");

QString translated(const char *text)
{
    return QCoreApplication::translate("KyrSettingsFile", text);
}

// Where a reader of the text stops: its line, column and open element
// with the reader's reason. The document reader that load() uses gives no
// open element; the stream reader does, and stops at the same faults.
QString whereReadingStopped(const QString &text, const QString &reason, int line, int column)
{
    QXmlStreamReader reader(text);
    QStringList open;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        if (reader.isStartElement())
            open << reader.name().toString();
        else if (reader.isEndElement() && !open.isEmpty())
            open.removeLast();
    }
    QString why = reason;
    if (reader.hasError()) {
        why = reader.errorString();
        line = int(reader.lineNumber());
        column = int(reader.columnNumber());
    }
    if (open.isEmpty())
        return translated("Reading stopped at line %1, column %2: %3").arg(line).arg(column).arg(why);
    return translated("Reading stopped at line %1, column %2, in the element <%3>: %4")
        .arg(line)
        .arg(column)
        .arg(open.last(), why);
}

// Tells every registered object that a load of its category (partial
// objects only for a partial load, the one named when a name is given) is
// starting.
void announceLoad(int category, const QString &name, bool partial)
{
    // A copy: an object may register or remove objects as it prepares.
    const QMap<QString, Saveable *> objects = Saveable::registeredBySaveName();
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        if (!name.isEmpty() && it.key() != name)
            continue;
        Saveable *object = Saveable::findBySaveName(it.key());
        if (object && object->category() == category && (!partial || object->isPartial()))
            object->loadStarting();
    }
}

// The older form: one child per object named by its alias name, holding a
// document of its own as text. Two passes, category 0 and then category 1;
// each pass stops at the first child that is not an element. Malformed
// content is passed over.
void loadOlderForm(const QString &text)
{
    QDomDocument document;
    if (!document.setContent(text))
        return;
    const QDomElement root = document.documentElement();
    for (int pass = 0; pass < 2; ++pass) {
        announceLoad(pass, QString(), false);
        for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
            if (!node.isElement())
                break;
            const QDomElement child = node.toElement();
            Saveable *object = Saveable::findByAliasName(child.tagName());
            if (!object || object->category() != pass)
                continue;
            QDomDocument inner;
            if (!inner.setContent(child.text()))
                continue;
            object->load(inner.documentElement(), false);
        }
    }
}

} // namespace

namespace KyrSettingsFile {

QString save(bool partial)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("session"));
    // A copy: an object's save may not change the registry under the loop.
    const QMap<QString, Saveable *> objects = Saveable::registeredBySaveName();
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        Saveable *object = it.value();
        if (partial && !object->isPartial())
            continue;
        writer.writeStartElement(it.key());
        object->save(writer, partial);
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return text;
}

bool load(const QString &text, int category, const QString &name, bool partial)
{
    if (text.startsWith(olderFormStart)) {
        loadOlderForm(text);
        return true;
    }
    // Text that is not well-formed XML counts as an empty document (a
    // failed parse may leave part of the text in the document).
    QDomDocument document;
    if (!document.setContent(text))
        return false;
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName() != QLatin1String("session"))
        return false;
    announceLoad(category, name, partial);
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (!node.isElement())
            continue;
        const QDomElement element = node.toElement();
        if (!name.isEmpty() && element.tagName() != name)
            continue;
        // Looked up afresh for every element: a load may register or remove
        // objects.
        Saveable *object = Saveable::findBySaveName(element.tagName());
        if (!object || object->category() != category)
            continue;
        if (partial && !object->isPartial())
            continue;
        object->load(element, partial);
    }
    return true;
}

QString problem(const QString &text)
{
    if (text.startsWith(olderFormStart))
        return QString();
    if (text.trimmed().isEmpty())
        return translated("The file is empty.");
    QDomDocument document;
    QString reason;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, &reason, &line, &column))
        return whereReadingStopped(text, reason, line, column);
    const QString root = document.documentElement().tagName();
    if (root != QLatin1String("session"))
        return translated("It is not a session file: its root element is <%1>, not <session>.").arg(root);
    return QString();
}

} // namespace KyrSettingsFile

// The configuration's element of a session document (written by
// KyrConfig::save in the session form of the configuration files): one
// element per section, blanks in names written as "-".
bool KyrConfig::load(const QDomElement &element, bool)
{
    ConfigFileDescriptor descriptor(SessionConfigCategory, QStringLiteral("session file"));
    const auto blanks = [](QString name) { return name.replace(QLatin1Char('-'), QLatin1Char(' ')); };
    for (QDomElement sectionElement = element.firstChildElement(); !sectionElement.isNull();
         sectionElement = sectionElement.nextSiblingElement()) {
        const QString section = blanks(sectionElement.tagName());
        // An empty section is still a section of the file.
        ConfigSection &entries = descriptor.sections[section];
        if (section == QLatin1String("template variables")) {
            for (QDomElement variable = sectionElement.firstChildElement(); !variable.isNull();
                 variable = variable.nextSiblingElement()) {
                const QDomElement name = variable.firstChildElement(QStringLiteral("name"));
                if (name.isNull())
                    continue; // malformed: passed over
                const QDomElement value = name.nextSiblingElement(QStringLiteral("value"));
                entries.insert(name.text(), value.text());
            }
        } else {
            for (QDomElement entry = sectionElement.firstChildElement(); !entry.isNull();
                 entry = entry.nextSiblingElement())
                entries.insert(blanks(entry.tagName()).toLower(), entry.text());
        }
    }
    applyConfigFile(descriptor);
    return true;
}
