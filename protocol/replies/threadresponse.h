#pragma once

// One thread of a process as the backend reports it (the nested reply
// "thread" of a "threads" reply): its numbers, flags and architecture, its
// call stack (a nested reply "stack") and, for a GPU thread, its GPU threads
// part (the element "gputhreads"), which then takes the place of the stack.
// The thread owns its stack and its GPU threads part.

#include "protocol/replies/gputhreadsresponse.h"
#include "protocol/replies/response.h"
#include "protocol/replies/stackresponse.h"

#include <QString>

class ThreadResponse : public Response
{
public:
    ThreadResponse();
    ThreadResponse(const ThreadResponse &) = delete;
    ThreadResponse &operator=(const ThreadResponse &) = delete;
    ~ThreadResponse() override;

    // The debugger's global thread number (GPU threads from 10000 up).
    int gid() const { return m_gid; }
    // The thread's number within the process.
    int id() const { return m_id; }
    int displayId() const { return m_displayId; }
    int modelId() const { return m_modelId; }
    // "cuda" and "rocm" mark GPU threads.
    const QString &architecture() const { return m_architecture; }
    // Null when the reply carried none.
    const QString &extra() const { return m_extra; }
    bool atBreakpoint() const { return m_atBreakpoint; }
    bool isOmpControl() const { return m_isOmpControl; }
    bool isSystem() const { return m_isSystem; }
    // The GPU threads part, or null; the thread keeps ownership.
    GpuThreadsResponse *gpuThreads() const { return m_gpuThreads; }

    // Sets the thread's own stack (the thread takes ownership).
    void setStack(StackResponse *stack);
    // The stack to show: the own stack, or for a GPU thread the stack of
    // the current range (null when the part is inactive or no range is
    // current). The thread keeps ownership.
    StackResponse *stack() const;

    // "gputhreads": a new GPU threads part replacing the earlier one.
    SaxHandler *getNestedStruct(const QString &elementName) override;
    // "stack": the thread's stack; anything else is not kept.
    void nestedResponse(const QString &name, std::unique_ptr<Response> child) override;
    // Reads the reply element "response" named "thread" only.
    void readAttributes(const QString &elementName, const SaxAttributes &attributes) override;
    void writeBody(QXmlStreamWriter &writer) const override;

private:
    int m_gid = -1;
    int m_id = -1;
    bool m_atBreakpoint = false;
    bool m_isOmpControl = false;
    bool m_isSystem = false;
    QString m_architecture;
    int m_modelId = -1;
    int m_displayId = -1;
    QString m_extra;
    StackResponse *m_stack = nullptr;
    GpuThreadsResponse *m_gpuThreads = nullptr;
};
