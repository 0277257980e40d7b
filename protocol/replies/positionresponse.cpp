#include "protocol/replies/positionresponse.h"

#include "common/envswitches.h"
#include "libs/util/pathstring.h"
#include "protocol/replies/responsecreators.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamWriter>

KYR_REGISTER_RESPONSE("position", PositionResponse)

PositionResponse::PositionResponse() = default;

PositionResponse::PositionResponse(const QString &file, int line, const QString &function)
    : m_file(file), m_line(line), m_function(function), m_isFunction(!function.isEmpty())
{
}

PositionResponse::~PositionResponse() = default;

qint64 PositionResponse::parseAddress(const QString &text)
{
    QStringRef digits(&text);
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = digits.mid(2);
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    return ok ? qint64(value) : 0;
}

QString PositionResponse::addressText(qint64 address)
{
    return QLatin1String("0x") + QString::number(quint64(address), 16);
}

QString PositionResponse::description() const
{
    QString function = m_function;
    if (function == QLatin1String("??"))
        function.clear();

    QString text = function.isEmpty() ? addressText(m_address) : function;
    if (!m_file.isEmpty())
        text += QLatin1String(" (") + PathString::fileNameOf(m_file) + QLatin1Char(':') + QString::number(m_line)
                + QLatin1Char(')');
    if (!m_object.isEmpty())
        text += tr(" from ") + m_object;
    return text;
}

bool PositionResponse::isDmallocFrame() const
{
    if (m_function.startsWith(QLatin1String("dmalloc")) || m_function.startsWith(QLatin1String("_dmalloc")))
        return true;
    const QString fileName = PathString::fileNameOf(m_file);
    return fileName == QLatin1String("malloc.c") || fileName == QLatin1String("dmallocc.cc");
}

bool PositionResponse::isSkippedDmallocFrame() const
{
    if (envIsEnabled(envSwitchName("ALLOW_DMALLOC_DEBUGGING")))
        return false;
    return isDmallocFrame();
}

void PositionResponse::readAttributes(const QString &, const SaxAttributes &attributes)
{
    // One pass over the attributes where the reader holds them, the first
    // of a name counting. Texts are kept empty rather than null when the
    // attribute is missing; numbers that do not read are 0.
    enum Key { File, Line, Function, Object, IsFunction, Address, KeyCount };
    QStringRef values[KeyCount];
    bool seen[KeyCount] = {};
    for (int i = 0; i < attributes.count(); ++i) {
        const QStringRef name = attributes.qNameRef(i);
        Key key = KeyCount;
        if (xmlNameIs(name, "file"))
            key = File;
        else if (xmlNameIs(name, "line"))
            key = Line;
        else if (xmlNameIs(name, "function"))
            key = Function;
        else if (xmlNameIs(name, "object"))
            key = Object;
        else if (xmlNameIs(name, "is_function"))
            key = IsFunction;
        else if (xmlNameIs(name, "address"))
            key = Address;
        if (key == KeyCount || seen[key])
            continue;
        seen[key] = true;
        values[key] = attributes.valueRef(i);
    }
    auto text = [&values](Key key) {
        const QString value = values[key].toString();
        return value.isNull() ? QString(QLatin1String("")) : value;
    };
    m_file = text(File);
    m_line = xmlDecimalInt(values[Line]);
    m_function = text(Function);
    m_object = text(Object);
    m_isFunction = xmlDecimalInt(values[IsFunction]) != 0;
    if (seen[Address])
        m_address = parseAddress(text(Address));
}

void PositionResponse::writeBody(QXmlStreamWriter &writer) const
{
    if (m_address != -1)
        writer.writeAttribute(QStringLiteral("address"), addressText(m_address));
    writer.writeAttribute(QStringLiteral("file"), m_file);
    writer.writeAttribute(QStringLiteral("line"), QString::number(m_line));
    writer.writeAttribute(QStringLiteral("is_function"), m_isFunction ? QStringLiteral("1") : QStringLiteral("0"));
    writer.writeAttribute(QStringLiteral("function"), m_function);
    writer.writeAttribute(QStringLiteral("object"), m_object);
}

QDomDocument *PositionResponse::toDocument() const
{
    auto *document = new QDomDocument;
    QDomElement root = document->createElement(QStringLiteral("response"));
    root.setAttribute(QStringLiteral("name"), QStringLiteral("position"));
    if (m_address != -1)
        root.setAttribute(QStringLiteral("address"), addressText(m_address));
    root.setAttribute(QStringLiteral("file"), m_file);
    root.setAttribute(QStringLiteral("line"), QString::number(m_line));
    root.setAttribute(QStringLiteral("is_function"), m_isFunction ? QStringLiteral("1") : QStringLiteral("0"));
    root.setAttribute(QStringLiteral("function"), m_function);
    root.setAttribute(QStringLiteral("object"), m_object);
    document->appendChild(root);
    return document;
}

bool PositionResponse::fromDocument(QDomElement element)
{
    if (element.tagName() != QLatin1String("response")
        || element.attribute(QStringLiteral("name")) != QLatin1String("position"))
        return false;

    m_file = element.attribute(QStringLiteral("file"));
    bool lineOk = false;
    m_line = element.attribute(QStringLiteral("line")).toInt(&lineOk, 10);
    m_function = element.attribute(QStringLiteral("function"));
    m_object = element.attribute(QStringLiteral("object"));
    if (element.hasAttribute(QStringLiteral("address")))
        m_address = parseAddress(element.attribute(QStringLiteral("address")));
    bool functionOk = false;
    const int isFunction = element.attribute(QStringLiteral("is_function")).toInt(&functionOk, 10);
    m_isFunction = functionOk && isFunction != 0;
    return element.hasAttribute(QStringLiteral("file")) && lineOk;
}
