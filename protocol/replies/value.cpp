/*
 * Copies, merges, reads and writes one value together with the processes or threads that share it.
 * readXml() and writeXml() handle the common elements and leave the rest to virtual hooks, so that
 * a subclass adds its own element name and extra children without repeating the loop. The map of
 * pointer locations is made on demand: while it is null, pointerLocation() speaks for all members,
 * and once it exists ranksForLocation() goes by the map alone. merge() fills in that map before it
 * unites the members.
 */
#include "protocol/replies/value.h"

#include "common/sourcelanguage.h"
#include "protocol/replies/saxhandler.h"
#include "protocol/replies/variable.h"
#include "protocol/replies/variablesresponse.h"

#include <QCoreApplication>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Gives the free-standing error texts the translation context "Value", since Value itself has no
// tr().
class ValueReplyTexts
{
    Q_DECLARE_TR_FUNCTIONS(Value)
};

// The text of an element that is present: empty, never null, when the
// element holds nothing (a null type means none was reported).
QString valueReportedText(const QString &text)
{
    return text.isNull() ? QString(QLatin1String("")) : text;
}

} // namespace

Value::Value() = default;

Value::Value(const QNaturalString &scalar, VariablesResponse *children, const QString &type,
             const QString &rttiType, int language)
    : m_scalar(scalar), m_type(type), m_rttiType(rttiType), m_language(language), m_children(children)
{
}

Value::Value(const Value &other)
    : m_scalar(other.m_scalar),
      m_type(other.m_type),
      m_rttiType(other.m_rttiType),
      m_language(other.m_language),
      m_ranks(other.m_ranks),
      m_threads(other.m_threads),
      m_count(other.m_count)
{
    // Copying the pointer would only raise the reference count, and a change to the children
    // through one value would then show in the other.
    if (other.m_children)
        m_children = new VariablesResponse(*other.m_children);
    if (other.m_locationRanks)
        m_locationRanks = std::make_unique<LocationRanks>(*other.m_locationRanks);
}

// Defined here because the header only declares VariablesResponse, and dropping the last reference
// to the children needs the complete type.
Value::~Value() = default;

// A subclass with data of its own has to override this; otherwise the clone is a plain Value and
// loses that data.
Value *Value::clone() const
{
    return new Value(*this);
}

void Value::writeExtraElements(QXmlStreamWriter &) const
{
}

bool Value::readExtraElement(QXmlStreamReader &, QString *)
{
    // Returning true without moving the reader tells readXml() that the element was not read, and
    // it then skips it.
    return true;
}

int Value::pointerLocation() const
{
    return PointerNotPointer;
}

QString Value::elementName() const
{
    return QStringLiteral("value");
}

void Value::setChildren(VariablesResponse *children)
{
    m_children = children;
}

LocationRanks &Value::locationMap()
{
    if (!m_locationRanks)
        m_locationRanks = std::make_unique<LocationRanks>();
    return *m_locationRanks;
}

bool Value::isTruncated() const
{
    if (m_children)
        return m_children->isTruncated();
    return m_scalar.text().endsWith(QLatin1String("..."));
}

bool Value::isPointerAnywhere() const
{
    // A pointer that is out of scope here does not count by itself, but the map may still hold a
    // real pointer location from merged values.
    const int own = pointerLocation();
    if (own != PointerNotPointer && own != PointerNotInScope)
        return true;
    return m_locationRanks && m_locationRanks->hasPointer();
}

ProcessSet Value::ranksForLocation(int location)
{
    // For a pointer the first query creates the map, with all current members under the value's
    // own location; this is why the method is not const.
    if (!m_locationRanks && pointerLocation() != PointerNotPointer)
        locationMap().add(pointerLocation(), members());
    if (m_locationRanks)
        return m_locationRanks->ranks(location);
    // Without a map the value is no pointer, so all its members belong to PointerNotPointer and
    // none to another location.
    return location == PointerNotPointer ? members() : ProcessSet();
}

// ------------------------------------------------------------ merging

bool Value::merge(const Value &other)
{
    // This must come before the sets are united, because it may enter members() under this value's
    // own location. With heap on ranks 0-1 here and another location on rank 2 there, uniting
    // first would record heap for 0-2.
    mergeLocations(other);
    if (other.m_ranks.isEmpty())
        m_threads.unite(other.m_threads);
    else
        m_ranks.unite(other.m_ranks);
    m_count += other.m_count;
    return true;
}

void Value::mergeLocations(const Value &other)
{
    // The first merge records where this value's own members point; later merges find the map and
    // only add to it.
    if (!m_locationRanks) {
        locationMap();
        if (pointerLocation() != PointerNotPointer)
            m_locationRanks->add(pointerLocation(), members());
    }
    if (other.pointerLocation() == PointerNotPointer)
        return;
    // A map in the other value already splits its members by location, perhaps from earlier
    // merges; without one its single location holds for all of them.
    if (other.m_locationRanks)
        m_locationRanks->addAll(*other.m_locationRanks);
    else
        m_locationRanks->add(other.pointerLocation(), other.members());
}

// ------------------------------------------------------------ reading

bool Value::readXml(QXmlStreamReader &reader, QString *errorText)
{
    // The attributes belong to the current start element, so they are taken before the loop moves
    // the reader on.
    const QXmlStreamAttributes attributes = reader.attributes();
    if (attributes.hasAttribute(QLatin1String("ranks")))
        m_ranks = ProcessSet(attributes.value(QLatin1String("ranks")).toString());
    if (attributes.hasAttribute(QLatin1String("threads")))
        m_threads = ProcessSet(attributes.value(QLatin1String("threads")).toString());
    if (attributes.hasAttribute(QLatin1String("count")))
        m_count = attributes.value(QLatin1String("count")).toInt(nullptr, 10);

    while (xmlNextChildElement(reader)) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("scalar")) {
            m_scalar = reader.readElementText();
        } else if (name == QLatin1String("type")) {
            m_type = valueReportedText(reader.readElementText());
        } else if (name == QLatin1String("rttiType")) {
            m_rttiType = valueReportedText(reader.readElementText());
        } else if (name == QLatin1String("language")) {
            m_language = languageFromName(reader.readElementText());
        } else if (name == QLatin1String("variable")) {
            if (!m_children)
                m_children = new VariablesResponse;
            // The unique_ptr frees a half-read variable when readXml() fails; only a complete one
            // is handed to the list.
            auto variable = std::make_unique<Variable>();
            if (!variable->readXml(reader, errorText))
                return false;
            m_children->appendVariable(variable.release());
        } else if (name == QLatin1String("pointer_location_ranks")) {
            // readLocationRanks() adds to this map without testing it, so it has to exist first. A
            // repeated element starts again from an empty map.
            m_locationRanks = std::make_unique<LocationRanks>();
            if (!readLocationRanks(reader, errorText))
                return false;
        } else {
            // A copy, because `name` refers to the reader's current token and the hook may move
            // the reader before the comparison below.
            const QString element = name.toString();
            if (!readExtraElement(reader, errorText))
                return false;
            // An element the hook did not read is passed over whole.
            if (reader.isStartElement() && reader.name() == element && !xmlSkipToEndElement(reader))
                return false;
        }
    }
    // A reader error, including one met inside readElementText(), does not stop the branches
    // above, so it is turned into a failure here.
    return !reader.hasError();
}

bool Value::readLocationRanks(QXmlStreamReader &reader, QString *errorText)
{
    while (xmlNextChildElement(reader)) {
        // Unknown elements are skipped whole, whereas a missing location or an unreadable rank set
        // fails the entire value.
        if (reader.name() != QLatin1String("location_ranks")) {
            if (!xmlSkipToEndElement(reader))
                return false;
            continue;
        }
        const QXmlStreamAttributes attributes = reader.attributes();
        if (!attributes.hasAttribute(QLatin1String("location"))) {
            if (errorText)
                *errorText = ValueReplyTexts::tr("Missing '%1' attribute in '%2' element.")
                                 .arg(QStringLiteral("location"), QStringLiteral("location_ranks"));
            return false;
        }
        const PointerLocation location = pointerLocationFromName(attributes.value(QLatin1String("location")).toString());
        const QString text = reader.readElementText();
        ProcessSet ranks;
        if (!ranks.parseString(text)) {
            if (errorText)
                *errorText = ValueReplyTexts::tr("Failed to parse ProcessSet '%1' in '%2' element")
                                 .arg(text, QStringLiteral("location_ranks"));
            return false;
        }
        m_locationRanks->add(location, ranks);
    }
    return !reader.hasError();
}

// ------------------------------------------------------------ writing

void Value::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(elementName());
    // Attributes have to be written before the first child element. Empty sets and a zero count
    // are left out, which matches the defaults a new Value has when they are absent on reading.
    if (!m_ranks.isEmpty())
        writer.writeAttribute(QStringLiteral("ranks"), m_ranks.toString());
    if (!m_threads.isEmpty())
        writer.writeAttribute(QStringLiteral("threads"), m_threads.toString());
    if (m_count != 0)
        writer.writeAttribute(QStringLiteral("count"), QString::number(m_count));
    // Tests for null rather than empty: a type reported as empty is written as an empty element,
    // and valueReportedText() keeps it distinct from an unreported one when it is read back.
    if (!m_type.isNull())
        writer.writeTextElement(QStringLiteral("type"), m_type);
    if (!m_rttiType.isNull())
        writer.writeTextElement(QStringLiteral("rttiType"), m_rttiType);
    if (m_language != 0)
        writer.writeTextElement(QStringLiteral("language"), languageName(m_language));
    if (!m_scalar.text().isEmpty())
        writer.writeTextElement(QStringLiteral("scalar"), m_scalar.text());
    if (m_locationRanks) {
        writer.writeStartElement(QStringLiteral("pointer_location_ranks"));
        const LocationRanks::Map &map = m_locationRanks->map();
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            writer.writeStartElement(QStringLiteral("location_ranks"));
            writer.writeAttribute(QStringLiteral("location"), pointerLocationName(it.key()));
            writer.writeCharacters(it.value().toString());
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    // The children stand directly inside the value element without a wrapper, which is why
    // readXml() collects them one by one.
    if (m_children)
        m_children->writeVariables(writer);
    writeExtraElements(writer);
    writer.writeEndElement();
}
