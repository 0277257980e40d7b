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

    // The document form, written so that the reply's name comes first and
    // no attribute holds a raw ">": the factory finds a reply's name in its
    // start tag without parsing it, and base types such as
    // "std::vector<int>" would otherwise end that tag early.
    QString toString() const override;
    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    ArrayDefinition m_definition;
};
