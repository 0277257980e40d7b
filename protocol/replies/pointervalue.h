#pragma once

// The value of a pointer: a Value that also says where the pointer points.
// Written as <pointer_value>, with a "location" child (the location's wire
// name) unless the location is "invalid" or "not pointer".

#include "protocol/replies/value.h"

class PointerValue : public Value
{
public:
    PointerValue() = default;
    PointerValue(int location, const QNaturalString &scalar, VariablesResponse *children, const QString &type,
                 const QString &rttiType, int language);
    PointerValue(const PointerValue &other) = default;
    ~PointerValue() override;

    Value *clone() const override;
    void writeExtraElements(QXmlStreamWriter &writer) const override;
    bool readExtraElement(QXmlStreamReader &reader, QString *errorText) override;
    int pointerLocation() const override { return m_location; }
    QString elementName() const override;

    void setLocation(int location) { m_location = location; }

private:
    int m_location = PointerInvalid;
};
