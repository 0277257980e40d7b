#pragma once

// The backend reply "memory devices": the memory kinds the debugged job can
// allocate from, one <memtype> element each (see memorytype.h). Replies of
// all processes merge into one set.

#include "protocol/replies/memorytype.h"
#include "protocol/replies/response.h"

#include <QSet>

class MemoryTypesResponse : public Response
{
public:
    MemoryTypesResponse();
    ~MemoryTypesResponse() override;

    const QSet<MemoryType> &memoryTypes() const { return m_types; }
    void addMemoryType(const MemoryType &type) { m_types.insert(type); }

    // Unites the sets; always true.
    bool merge(const Command *command, Response *other) override;
    bool readXml(QXmlStreamReader &reader, QString *errorText) override;
    bool usesStreamReader() const override;
    // In kind and device order, so that the text does not depend on the
    // set's order.
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    QSet<MemoryType> m_types;
};
