#include "protocol/replies/response.h"

#include "protocol/replies/replyreader.h"

#include <QDomDocument>
#include <QDomElement>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>


Response::Response() = default;

Response::Response(const QString &name)
    : m_name(name)
{
}

Response::Response(const QString &rns, const QString &name)
    : m_name(name), m_rns(rns)
{
}

Response::~Response() = default;

void *Response::exportData() const
{
    return nullptr;
}

bool Response::merge(const Command *, Response *)
{
    return false;
}

bool Response::isComplete() const
{
    return m_targetPath.isNull();
}

void Response::finishReading(const QString &)
{
}

bool Response::readXml(QXmlStreamReader &, QString *)
{
    return false;
}

bool Response::usesStreamReader() const
{
    return false;
}

Response *Response::extract(int, const ProcessSet &, bool *ok)
{
    if (ok)
        *ok = false;
    return nullptr;
}

void Response::writeBody(QXmlStreamWriter &) const
{
}

QDomDocument *Response::toDocument() const
{
    return nullptr;
}

bool Response::fromDocument(QDomElement)
{
    return true;
}

void Response::noteDamage(const QString &problem)
{
    if (problem.isEmpty())
        return;
    if (!m_damage.isEmpty())
        m_damage += QLatin1String("; ");
    m_damage += problem;
}

void Response::setProcess(int rank)
{
    m_processes = ProcessSet(rank);
}

void Response::addProcess(int rank)
{
    m_processes.add(rank);
}

// ------------------------------------------------------------ merge, cancel

void Response::mergeFrom(const Response &other)
{
    if (other.m_count != 0) {
        // Counts that no job reaches come only from damaged replies: the sum
        // stops at the limit of a count, and the reply says so.
        int sum = 0;
        if (__builtin_add_overflow(m_count, other.m_count, &sum)) {
            noteDamage(QStringLiteral("the counts %1 and %2 add up to more than a count can hold")
                           .arg(QString::number(m_count), QString::number(other.m_count)));
            sum = other.m_count > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
        }
        m_count = sum;
        m_path.clear();
        m_processes.clear();
    } else if (!other.m_processes.isEmpty()) {
        m_processes.unite(other.m_processes);
    } else if (!other.m_path.isEmpty()) {
        // A path already listed is not listed twice.
        if (m_path.isEmpty())
            m_path = other.m_path;
        else if (m_path != other.m_path && !m_path.split(QLatin1Char(',')).contains(other.m_path))
            m_path += QLatin1Char(',') + other.m_path;
    }
}

void Response::cancel(const ProcessSet &processes)
{
    if (m_processes.size() != 1) {
        qWarning("Attempt to cancel uncancellable response: %s/%s (%d)", qPrintable(m_name),
                 qPrintable(m_command), m_uid);
    }
    m_processes.subtract(processes);
}

// ------------------------------------------------------------ reading

bool Response::parse(const QString &text)
{
    if (usesStreamReader())
        return parseWithStreamReader(text);
    return parseAsDocument(text);
}

bool Response::parseWithStreamReader(const QString &text)
{
    ReplyReader lent(text);
    return readStreamReply(*this, lent);
}

bool readStreamReply(Response &reply, ReplyReader &lent)
{
    QXmlStreamReader &reader = lent.reader();
    while (!reader.atEnd() && reader.readNext() != QXmlStreamReader::StartElement) {
    }
    if (!reader.isStartElement() || reader.qualifiedName() != QLatin1String("response"))
        return false;
    const QXmlStreamAttributes attributes = reader.attributes();
    if (!attributes.hasAttribute(QLatin1String("name")))
        return false;

    reply.readHeaderAttributes(SaxAttributes(attributes), Response::HeaderRoad::Stream);

    QString errorText;
    const bool ok = reply.readXml(reader, &errorText);
    if (reader.hasError())
        reply.noteDamage(QStringLiteral("unreadable XML: %1 (line %2, column %3)")
                             .arg(reader.errorString())
                             .arg(reader.lineNumber())
                             .arg(reader.columnNumber()));
    reply.setFilled(ok);
    return ok;
}

bool Response::parseAsDocument(const QString &text)
{
    QDomDocument document;
    QString errorMessage;
    int line = 0;
    int column = 0;
    if (!document.setContent(text, false, &errorMessage, &line, &column)) {
        qWarning("Received invalid message: \n%s\n, ignoring.\n\nParse error:%s", qPrintable(text),
                 qPrintable(errorMessage));
        noteDamage(
            QStringLiteral("not well-formed XML: %1 (line %2, column %3)").arg(errorMessage).arg(line).arg(column));
        return false;
    }
    fromDomElement(document.documentElement());
    return true;
}

bool Response::fromDomElement(const QDomElement &element)
{
    const bool ok = fromDocument(element);
    m_empty = !ok;
    if (!ok)
        qWarning("Received invalid message: \n%s", qPrintable(element.ownerDocument().toString(4)));
    SaxAttributes attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes.append(attribute.name(), attribute.value());
    }
    readHeaderAttributes(attributes, HeaderRoad::Document);
    return ok;
}

namespace {

// The header attributes of a <response> start tag, where they lie (null
// when absent; the first of a name counts).
struct HeaderTexts
{
    enum Key { Command, Uid, Tag, Nodes, Path, Name, Rns, More, MergeAllRequired, TargetPath, Target, Count, KeyCount };
    QStringRef texts[KeyCount];

    // The key of an attribute name, or KeyCount for a name that is not
    // one; told apart by length first, since most names of a start tag are
    // not header names.
    static Key keyOf(const QStringRef &name)
    {
        auto is = [&name](const char *text) { return name == QLatin1String(text); };
        switch (name.size()) {
        case 3:
            return is("uid") ? Uid : is("tag") ? Tag : is("rns") ? Rns : KeyCount;
        case 4:
            return is("path") ? Path : is("name") ? Name : is("more") ? More : KeyCount;
        case 5:
            return is("nodes") ? Nodes : is("count") ? Count : KeyCount;
        case 6:
            return is("target") ? Target : KeyCount;
        case 7:
            return is("command") ? Command : KeyCount;
        case 10:
            return is("targetpath") ? TargetPath : KeyCount;
        case 16:
            return is("mergeAllRequired") ? MergeAllRequired : KeyCount;
        default:
            return KeyCount;
        }
    }

    explicit HeaderTexts(const SaxAttributes &attributes)
    {
        for (int i = 0; i < attributes.count(); ++i) {
            const Key key = keyOf(attributes.qNameRef(i));
            if (key != KeyCount && texts[key].isNull())
                texts[key] = attributes.valueRef(i);
        }
    }
    const QStringRef &operator[](Key key) const { return texts[key]; }
};

} // namespace

void Response::readHeaderAttributes(const SaxAttributes &attributes, HeaderRoad road)
{
    // One pass over the attributes; numbers and yes/no words are read where
    // they lie, and only the texts that are kept become strings.
    const HeaderTexts header(attributes);
    using Key = HeaderTexts;
    if (road == HeaderRoad::Sax || !header[Key::Command].isNull())
        m_command = header[Key::Command].toString();
    if (const QStringRef &uid = header[Key::Uid]; !uid.isNull())
        readUid(uid);
    if (const QStringRef &tag = header[Key::Tag]; !tag.isNull())
        m_tag = tag.toInt(nullptr, 10);
    const QStringRef &nodes = header[Key::Nodes];
    const bool hasNodes = !nodes.isNull();
    if (hasNodes)
        m_processes = ProcessSet(nodes.toString());
    if (const QStringRef &path = header[Key::Path]; !path.isNull() && !(road == HeaderRoad::Document && hasNodes))
        m_path = path.toString();
    if (const QStringRef &name = header[Key::Name]; !name.isNull()) {
        // A reply's name is mostly the one it was made with: keep that text.
        if (name != m_name)
            m_name = name.toString();
    }
    const QStringRef &rns = header[Key::Rns];
    if (road == HeaderRoad::Stream)
        m_rns = rns.toString();
    else if (road == HeaderRoad::Document)
        m_rns = rns.isNull() ? QString(QLatin1String("")) : rns.toString();
    if (const QStringRef &more = header[Key::More]; !more.isNull())
        m_more = more == QLatin1String("yes");
    if (road != HeaderRoad::Sax) {
        if (const QStringRef &all = header[Key::MergeAllRequired]; !all.isNull())
            m_mergeAllRequired = all == QLatin1String("yes");
    }
    if (const QStringRef &targetPath = header[Key::TargetPath]; !targetPath.isNull())
        m_targetPath = targetPath.toString();
    if (const QStringRef &target = header[Key::Target]; !target.isNull())
        m_target = target.toString();
    if (const QStringRef &count = header[Key::Count]; !count.isNull())
        m_count = count.toInt(nullptr, 10);
}

// A uid that is not a number reads as 0; either that or a negative uid
// answers no command.
void Response::readUid(const QStringRef &text)
{
    bool ok = false;
    m_uid = text.toInt(&ok, 10);
    if (!ok)
        noteDamage(QStringLiteral("uid \"%1\" is not a number").arg(text.left(40).toString()));
    else if (m_uid < 0)
        noteDamage(QStringLiteral("uid %1 is negative").arg(m_uid));
}

// ------------------------------------------------------------ writing

void Response::forEachHeaderAttribute(const std::function<void(const QString &, const QString &)> &write) const
{
    if (!m_command.isEmpty())
        write(QStringLiteral("command"), m_command);
    if (m_uid >= 0)
        write(QStringLiteral("uid"), QString::number(m_uid));
    if (m_tag != 0)
        write(QStringLiteral("tag"), QString::number(m_tag));
    if (m_processes.isEmpty()) {
        if (!m_path.isEmpty())
            write(QStringLiteral("path"), m_path);
    } else {
        write(QStringLiteral("nodes"), m_processes.toString());
    }
    if (m_more)
        write(QStringLiteral("more"), QStringLiteral("yes"));
    if (m_mergeAllRequired)
        write(QStringLiteral("mergeAllRequired"), QStringLiteral("yes"));
    if (!m_targetPath.isNull())
        write(QStringLiteral("targetpath"), m_targetPath);
    if (!m_target.isNull())
        write(QStringLiteral("target"), m_target);
    if (m_count != 0)
        write(QStringLiteral("count"), QString::number(m_count));
}

void Response::setHeaderAttributes(QDomElement &root) const
{
    forEachHeaderAttribute([&root](const QString &name, const QString &value) { root.setAttribute(name, value); });
}

QString Response::toString() const
{
    if (QDomDocument *document = toDocument()) {
        QDomElement root = document->documentElement();
        setHeaderAttributes(root);
        const QString text = document->toString(1);
        delete document;
        return text;
    }

    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartElement(QStringLiteral("response"));
    writer.writeAttribute(QStringLiteral("name"), m_name);
    if (!m_rns.isEmpty())
        writer.writeAttribute(QStringLiteral("rns"), m_rns);
    forEachHeaderAttribute([&writer](const QString &name, const QString &value) { writer.writeAttribute(name, value); });
    writeBody(writer);
    writer.writeEndElement();
    text += QLatin1Char('\n');
    return text;
}
