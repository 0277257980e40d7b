#pragma once

// "module info": the procedures and variables of one Fortran module, in
// the document form as the QStringList parameters "module procs" and
// "module vars", both required. Not merged.

#include "protocol/replies/response.h"

#include <QStringList>

class ModuleInfoResponse : public Response
{
public:
    ModuleInfoResponse();
    ~ModuleInfoResponse() override;

    QStringList procedures() const { return m_procedures; }
    QStringList variables() const { return m_variables; }
    void setProcedures(const QStringList &procedures) { m_procedures = procedures; }
    void setVariables(const QStringList &variables) { m_variables = variables; }

    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    QStringList m_procedures;
    QStringList m_variables;
};
