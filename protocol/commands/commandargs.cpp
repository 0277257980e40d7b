/*
 * Turns argument values into XML parameter elements and reads such elements back into QVariants.
 * Writing and reading both choose a branch by comparing the same type text, so that text is the
 * contract between them: a spelling changed on one side stops matching on the other. Writing
 * appends finished elements to a parent node, while reading assigns its result to a QVariant
 * passed by reference. Both sides call themselves for the entries of maps and lists, so nested
 * values follow the same rules as top-level ones.
 */
#include "protocol/commands/commandargs.h"

#include "common/position.h"
#include "protocol/commands/command.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomElement>

namespace {

// Lends tr() the translation context "Command", so texts are looked up under that name and not
// under the name of this helper.
class CommandTexts
{
    Q_DECLARE_TR_FUNCTIONS(Command)
};

// The type texts of the number lists as the backend knows them; Qt's own
// names for these types differ ("QList<uint>", "QList<qlonglong>" ...).
QString wireTypeName(const QVariant &value)
{
    // The comparison is on type ids, so it does not depend on how Qt spells the names. An invalid
    // value has no type name, and the resulting text matches none of the branches in toString.
    const int type = value.userType();
    if (type == qMetaTypeId<QList<uint>>())
        return QStringLiteral("QList<unsigned>");
    if (type == qMetaTypeId<QList<qlonglong>>())
        return QStringLiteral("QList<long long>");
    if (type == qMetaTypeId<QList<qulonglong>>())
        return QStringLiteral("QList<unsigned long long>");
    return QString::fromLatin1(value.typeName());
}

QDomElement newParameter(QDomDocument &document, const QString &name, const QString &type)
{
    QDomElement parameter = document.createElement(QStringLiteral("parameter"));
    parameter.setAttribute(QStringLiteral("name"), name);
    parameter.setAttribute(QStringLiteral("type"), type);
    return parameter;
}

// Text goes in as a text node, so QDom escapes characters such as "<" when the document is saved.
void appendItem(QDomDocument &document, QDomElement &parent, const QString &text)
{
    QDomElement item = document.createElement(QStringLiteral("item"));
    item.appendChild(document.createTextNode(text));
    parent.appendChild(item);
}

// T must be the element type of the list held in value. It also selects the QString::number
// overload: 4294967295 is printed as such for uint, but would come out as -1 if handled as int.
template <typename T>
void appendNumberItems(QDomDocument &document, QDomElement &parameter, const QVariant &value)
{
    const QList<T> list = value.value<QList<T>>();
    for (const T &number : list)
        appendItem(document, parameter, QString::number(number));
}

// Takes every child element as one item, whatever its tag. The callers pass Qt number parsers that
// give 0 for unreadable text, so items "7", "x", "9" become 7, 0, 9 and the later items keep their
// positions.
template <typename T, typename Read>
QList<T> readNumberItems(const QDomElement &element, Read read)
{
    QList<T> list;
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        list.append(T(read(child.text())));
    return list;
}

} // namespace

void registerCommandArgumentTypes()
{
    // The initializer of a function-local static runs once, and concurrent first callers wait for
    // it, so repeated calls cost only a check.
    static const bool done = [] {
        qRegisterMetaType<GpuThreadIdx>("GpuThreadIdx");
        qRegisterMetaType<DimensionMap>("DimensionMap");
        qRegisterMetaType<QList<int>>();
        qRegisterMetaType<QList<uint>>();
        qRegisterMetaType<QList<qlonglong>>();
        qRegisterMetaType<QList<qulonglong>>();
        registerPositionMetaTypes();
        return true;
    }();
    Q_UNUSED(done);
}

// Tests run from specific to general, and their order matters. The list types come first, then
// whatever Qt can turn into text, then the containers that have no text form. Each branch that
// writes appends one parameter element to parent and returns; a value that gets past them all is
// either skipped with a warning or ends the program.
void Command::toString(const QVariant &value, const QString &name, QDomDocument &document, QDomNode &parent)
{
    const QString type = wireTypeName(value);

    // Must precede the general text branch: Qt converts a string list of exactly one element to a
    // plain string, so such a list would lose its item element there.
    if (type == QLatin1String("QStringList")) {
        QDomElement parameter = newParameter(document, name, type);
        const QStringList list = value.toStringList();
        for (const QString &text : list)
            appendItem(document, parameter, text);
        parent.appendChild(parameter);
        return;
    }
    if (type == QLatin1String("QList<int>") || type == QLatin1String("QList<unsigned>")
        || type == QLatin1String("QList<long long>") || type == QLatin1String("QList<unsigned long long>")) {
        QDomElement parameter = newParameter(document, name, type);
        // The type text selects the matching C++ element type. For example, a QList<uint> holding
        // 7 and 9 arrives here as "QList<unsigned>" and yields two items with the texts 7 and 9.
        if (type == QLatin1String("QList<int>"))
            appendNumberItems<int>(document, parameter, value);
        else if (type == QLatin1String("QList<unsigned>"))
            appendNumberItems<uint>(document, parameter, value);
        else if (type == QLatin1String("QList<long long>"))
            appendNumberItems<qlonglong>(document, parameter, value);
        else
            appendNumberItems<qulonglong>(document, parameter, value);
        parent.appendChild(parameter);
        return;
    }
    if (type == QLatin1String("QList<Position>")) {
        QDomElement parameter = newParameter(document, name, type);
        const QList<Position> positions = value.value<QList<Position>>();
        // Only function, file and line are written; anything else a Position holds does not reach
        // the XML.
        for (const Position &position : positions) {
            QDomElement item = document.createElement(QStringLiteral("item"));
            item.setAttribute(QStringLiteral("function"), position.function);
            item.setAttribute(QStringLiteral("file"), position.file.filePath());
            item.setAttribute(QStringLiteral("line"), QString::number(position.line));
            parameter.appendChild(item);
        }
        parent.appendChild(parameter);
        return;
    }
    // Handles the scalars: int 5 becomes "5" and bool becomes "true" or "false", the words the
    // reader compares with. A null result means that Qt has no text for the value, which sends it
    // on to the branches below.
    const QString text = value.toString();
    // A null QString also gives null text, so its type is tested as well; without that it would
    // fall through to the fatal error at the end. It is written as an element without a text node.
    if (!text.isNull() || type == QLatin1String("QString")) {
        QDomElement parameter = newParameter(document, name, type);
        if (!text.isEmpty())
            parameter.appendChild(document.createTextNode(text));
        parent.appendChild(parameter);
        return;
    }
    if (type == QLatin1String("DimensionMap")) {
        QDomElement parameter = newParameter(document, name, type);
        const DimensionMap map = value.value<DimensionMap>();
        // QMap iterates in key order, so equal maps produce their dimension elements in the same
        // order.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            const GpuThreadIdx &index = it.value();
            QDomElement dimension = document.createElement(QStringLiteral("dimension"));
            dimension.setAttribute(QStringLiteral("name"), it.key());
            dimension.setAttribute(QStringLiteral("bx"), QString::number(index.blockX()));
            dimension.setAttribute(QStringLiteral("by"), QString::number(index.blockY()));
            dimension.setAttribute(QStringLiteral("bz"), QString::number(index.blockZ()));
            dimension.setAttribute(QStringLiteral("tx"), QString::number(index.threadX()));
            dimension.setAttribute(QStringLiteral("ty"), QString::number(index.threadY()));
            dimension.setAttribute(QStringLiteral("tz"), QString::number(index.threadZ()));
            parameter.appendChild(dimension);
        }
        parent.appendChild(parameter);
        return;
    }
    if (type == QLatin1String("QVariantMap")) {
        QDomElement parameter = newParameter(document, name, type);
        const QVariantMap map = value.toMap();
        // The new element becomes the parent for the nested call and the key becomes the entry's
        // name. An entry without a valid value is left out by that call, while the rest of the map
        // is still written.
        for (auto it = map.constBegin(); it != map.constEnd(); ++it)
            toString(it.value(), it.key(), document, parameter);
        parent.appendChild(parameter);
        return;
    }
    if (type == QLatin1String("QVariantList")) {
        QDomElement parameter = newParameter(document, name, type);
        const QVariantList list = value.toList();
        for (const QVariant &item : list)
            toString(item, QString(QLatin1String("")), document, parameter);
        parent.appendChild(parameter);
        return;
    }
    if (!value.isValid()) {
        // Only a command read back from a recording carries a value without
        // any type (its type had no decoding); it is left out rather than
        // ending the program over recorded data.
        qWarning("Command::toString: argument %s of command %s has no value, not written",
                 qPrintable(name), qPrintable(m_name));
        return;
    }
    // Reached by a valid value that has no text form and no branch of its own, such as a
    // QList<double>. qFatal ends the program, so a new argument type needs a branch here before a
    // command may carry it. The three-argument arg() substitutes in one pass, so a "%2" inside a
    // name is not replaced again.
    qFatal("%s", qPrintable(CommandTexts::tr("Command::toString: unrecognized type \"%1\"\n"
                                             "Context: Command is %2 and attribute is %3")
                                .arg(type, m_name, name)));
}

// The reverse of toString, driven by the "type" attribute alone. A type without a branch leaves
// value as it was, so a fresh QVariant stays invalid, and toString later skips it with a warning.
void Command::parameterFromDom(QVariant &value, const QDomElement &element)
{
    const QString type = element.attribute(QStringLiteral("type"));
    // Holds the joined text of all descendants, so it is of use only to the scalar branches; the
    // container branches walk the child elements instead.
    const QString text = element.text();

    if (type == QLatin1String("int")) {
        // Base 10 is fixed, so "010" reads as 10 and not as octal. Text that is no number or is
        // out of range gives 0, with no error reported.
        value = text.toInt(nullptr, 10);
    } else if (type == QLatin1String("uint")) {
        value = text.toUInt(nullptr, 10);
    } else if (type == QLatin1String("qlonglong")) {
        value = text.toLongLong(nullptr, 10);
    } else if (type == QLatin1String("qulonglong")) {
        value = text.toULongLong(nullptr, 10);
    } else if (type == QLatin1String("double")) {
        value = text.toDouble();
    } else if (type == QLatin1String("bool")) {
        // Only the exact lower-case word counts; any other text, "TRUE" and "1" included, reads as
        // false.
        value = (text == QLatin1String("true"));
    } else if (type == QLatin1String("QString")) {
        value = text;
    } else if (type == QLatin1String("QStringList")) {
        QStringList list;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            list.append(child.text());
        value = list;
    } else if (type == QLatin1String("QByteArray")) {
        value = text.toLatin1();
    } else if (type == QLatin1String("QList<int>")) {
        // fromValue keeps the exact list type in the QVariant, which wireTypeName needs to find
        // the same type text when the value is written again.
        value = QVariant::fromValue(readNumberItems<int>(element, [](const QString &t) { return t.toInt(nullptr, 10); }));
    } else if (type == QLatin1String("QList<unsigned>")) {
        value = QVariant::fromValue(readNumberItems<uint>(element, [](const QString &t) { return t.toUInt(nullptr, 10); }));
    } else if (type == QLatin1String("QList<long long>")) {
        value = QVariant::fromValue(
            readNumberItems<qlonglong>(element, [](const QString &t) { return t.toLongLong(nullptr, 10); }));
    } else if (type == QLatin1String("QList<unsigned long long>")) {
        value = QVariant::fromValue(
            readNumberItems<qulonglong>(element, [](const QString &t) { return t.toULongLong(nullptr, 10); }));
    } else if (type == QLatin1String("QList<Position>")) {
        QList<Position> positions;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            // A missing or unreadable line attribute gives 0. The last two Position arguments have
            // no attribute in the XML, so each position read gets the same fixed values for them.
            const int line = child.attribute(QStringLiteral("line")).toInt(nullptr, 10);
            positions.append(Position(child.attribute(QStringLiteral("function")),
                                      child.attribute(QStringLiteral("file")), line, -1, 0));
        }
        value = QVariant::fromValue(positions);
    } else if (type == QLatin1String("DimensionMap")) {
        DimensionMap map;
        // insert() replaces an existing key, so of two dimensions with one name the later wins.
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            map.insert(child.attribute(QStringLiteral("name")), GpuThreadIdx::fromDomElement(child));
        value = QVariant::fromValue(map);
    } else if (type == QLatin1String("QVariantMap")) {
        QVariantMap map;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            // operator[] creates the entry before it is decoded, so a name whose type has no
            // branch still appears in the map, with an invalid value.
            QVariant &entry = map[child.attribute(QStringLiteral("name"))];
            parameterFromDom(entry, child);
        }
        value = map;
    } else if (type == QLatin1String("QVariantList")) {
        QVariantList list;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            QVariant item;
            parameterFromDom(item, child);
            // Appended even when its type could not be decoded, so the items after it keep their
            // index.
            list.append(item);
        }
        value = list;
    }
}

// Passes the six coordinates as separate decimal strings, under the same short names that toString
// uses for the attributes of a dimension element.
void GpuThreadIdx::addToCommand(Command &command) const
{
    command.setArgument(QStringLiteral("bx"), QString::number(m_blockX));
    command.setArgument(QStringLiteral("by"), QString::number(m_blockY));
    command.setArgument(QStringLiteral("bz"), QString::number(m_blockZ));
    command.setArgument(QStringLiteral("tx"), QString::number(m_threadX));
    command.setArgument(QStringLiteral("ty"), QString::number(m_threadY));
    command.setArgument(QStringLiteral("tz"), QString::number(m_threadZ));
}
