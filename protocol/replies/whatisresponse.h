#pragma once

// "whatis": the type text the debugger reports for an expression. Document
// form: <response name="whatis"><parameter name="type" type="QString">int
// *</parameter></response>, the parameter only when the type is known.

#include "protocol/replies/response.h"

class WhatisResponse : public Response
{
public:
    WhatisResponse();
    ~WhatisResponse() override;

    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }

    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    QString m_type;
};
