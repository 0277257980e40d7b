#pragma once

// The backend reply "pointer details": what the memory debugger knows about
// one pointer value of one process: the pointer as text, where it points,
// the size and start address of its block, the memory kind, and the stacks
// at which the block was allocated and freed. Never merged.
//
// Document form: one "parameter" element per field ("size" and "address"
// typed "unsigned int", "pointer", "location" and "memkind" typed
// "QString", "allocated-stack" and "deallocated-stack" typed "stack" and
// holding a nested stack reply). Size, pointer, location and memkind are
// required; the address and the stacks are optional.

#include "protocol/replies/pointerlocation.h"
#include "protocol/replies/response.h"

#include <QString>

#include <memory>

class StackResponse;

class PointerDetailsResponse : public Response
{
public:
    PointerDetailsResponse();
    ~PointerDetailsResponse() override;

    // The stacks stay owned by the reply; null when not given.
    StackResponse *allocatedStack() const { return m_allocatedStack.get(); }
    StackResponse *deallocatedStack() const { return m_deallocatedStack.get(); }
    const QString &pointer() const { return m_pointer; }
    PointerLocation location() const { return m_location; }
    quint64 size() const { return m_size; }
    quint64 address() const { return m_address; }
    const QString &memoryKind() const { return m_memoryKind; }

    // All seven at once (screenshot mode); the stacks pass to the reply.
    void setDetails(const QString &pointer, PointerLocation location, quint64 size,
                    std::unique_ptr<StackResponse> allocatedStack, std::unique_ptr<StackResponse> deallocatedStack,
                    quint64 address, const QString &memoryKind);

    bool fromDocument(QDomElement element) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    std::unique_ptr<StackResponse> m_allocatedStack;
    std::unique_ptr<StackResponse> m_deallocatedStack;
    QString m_pointer;
    PointerLocation m_location = PointerInvalid;
    quint64 m_size = 0;
    quint64 m_address = 0;
    QString m_memoryKind;
};
