#include "protocol/replies/pointervalue.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

PointerValue::PointerValue(int location, const QNaturalString &scalar, VariablesResponse *children,
                           const QString &type, const QString &rttiType, int language)
    : Value(scalar, children, type, rttiType, language), m_location(location)
{
}

PointerValue::~PointerValue() = default;

Value *PointerValue::clone() const
{
    return new PointerValue(*this);
}

QString PointerValue::elementName() const
{
    return QStringLiteral("pointer_value");
}

void PointerValue::writeExtraElements(QXmlStreamWriter &writer) const
{
    if (m_location != PointerInvalid && m_location != PointerNotPointer)
        writer.writeTextElement(QStringLiteral("location"), pointerLocationName(m_location));
}

bool PointerValue::readExtraElement(QXmlStreamReader &reader, QString *)
{
    if (reader.name() == QLatin1String("location"))
        m_location = pointerLocationFromName(reader.readElementText());
    return true;
}
