#pragma once

// "modules": the Fortran modules of the debugged program and the level of
// module support, in the document form as the parameters "modules"
// (QStringList) and "support level" (int), both required. Not merged.

#include "protocol/replies/response.h"

#include <QStringList>

class ModulesResponse : public Response
{
public:
    explicit ModulesResponse(int supportLevel);
    ~ModulesResponse() override;

    QStringList modules() const { return m_modules; }
    int supportLevel() const { return m_supportLevel; }
    void setModules(const QStringList &modules) { m_modules = modules; }

    QDomDocument *toDocument() const override;
    bool fromDocument(QDomElement element) override;

private:
    int m_supportLevel = 0;
    QStringList m_modules;
};
