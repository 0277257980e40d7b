#pragma once

// The backend reply "array definition": the shape of an array variable as an
// ArrayDefinition record.
//
// Document form: <response name="array definition" dimensions="2" depth="0"
// base_type="int" array_type="Fortran" valid="1"><dimensions><dimension
// lb="1" ub="*" distributed="yes"/>...</dimensions></response>. At most 30
// dimensions are read; a count above 30 is written as 30.

#include "protocol/replies/arraydefinition.h"
#include "protocol/replies/response.h"

class ArrayDefinitionResponse : public Response
{
public:
    ArrayDefinitionResponse();
    ~ArrayDefinitionResponse() override;

    ArrayDefinition definition() const { return m_definition; }
    void setDefinition(const ArrayDefinition &definition) { m_definition = definition; }

    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    ArrayDefinition m_definition;
};
